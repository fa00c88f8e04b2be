#pragma once
// A shop's large word-address tape for the tape tools' benchmarks: the
// cutting program of square parts with a rounded corner, 100 mm each, 50
// to a row, until the tape holds `parts` of them (40,000 parts make about
// 10 MB), with CR LF line ends.
#include <filesystem>
#include <string>

namespace korv::testing {

inline constexpr long kShopTapeParts = 40000;

// `firstLine` opens the tape: "N1 G71" makes it a NUM tape.
std::string MakeWordAddressTape(const char* firstLine, long parts);
bool WriteWordAddressTape(const std::filesystem::path& path, long parts);

// A NUM tape of `moves` straight moves, one "G0 X.. Y.." or "G1 X.. Y.."
// line each: round parts of 40 mm cut as 36 chords each, 60 to a row and 30
// rows to a 3000 x 1500 mm plate, the torch switched on and off around each
// part, and plate after plate laid over the last, each a little aside (2
// million moves make about 42 MB).
inline constexpr long kShopTapeMoves = 2000000;
bool WriteMovesTape(const std::filesystem::path& path, long moves);

}  // namespace korv::testing
