#pragma once
// Scanning helpers of the ESSI parser (ParseEssiTape is in tape_loader.h;
// the reading itself is platform/text/essi_reader.h).
#include <cstddef>
#include <cstdint>
#include <string>

namespace korv {

// What the viewer says after a tape with arcs whose ends lie at distances
// from their centre (as the tape's mode gives it) that differ by more than
// the reader's tolerance: it drew them through both ends.
inline constexpr char kEssiArcDrawnThroughEndsFormat[] =
    "1 arc drawn through both ends: its ends lie more than %g mm apart in their distance from its centre (line %zu). "
    "Check the arc against the part: its tape may give arc centres another way.";
inline constexpr char kEssiArcsDrawnThroughEndsFormat[] =
    "%lld arcs drawn through both ends: their ends lie more than %g mm apart in their distance from the centre "
    "(the first on line %zu). Check the arcs against the part: their tape may give arc centres another way.";
std::string UnevenEssiArcsText(std::int64_t count, std::size_t firstLine);

// True when the line's first character is neither "+" nor "-"; an empty
// line is a code line.
bool IsEssiCodeLine(const std::string& line);

// Takes the line's first character, whatever it is, and every following
// character up to the next "+" or "-" off the front of the line.
void GetNextSignedNumber(std::string& line, std::string& number);

}  // namespace korv
