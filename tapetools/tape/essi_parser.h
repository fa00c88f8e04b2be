#pragma once
// Scanning helpers of the ESSI parser (ParseEssiTape is in tape_loader.h;
// the reading itself is platform/text/essi_reader.h).
#include <string>

namespace korv {

// True when the line's first character is neither "+" nor "-"; an empty
// line is a code line.
bool IsEssiCodeLine(const std::string& line);

// Takes the line's first character, whatever it is, and every following
// character up to the next "+" or "-" off the front of the line.
void GetNextSignedNumber(std::string& line, std::string& number);

}  // namespace korv
