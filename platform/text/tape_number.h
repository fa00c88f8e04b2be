#pragma once
// A number on a tape as every tape tool reads it: the tape viewer's
// word-address and ESSI readers, the design program's ESSI import and the
// filter all turn a tape's digits into a value here, so that one tape never
// means two things.
#include <string_view>

namespace korv {

// Largest number taken from a tape. A tape's coordinates are sums of its
// numbers, so no coordinate, however many incremental moves add up, gets
// anywhere near the end of a double's range.
inline constexpr double kLargestTapeNumber = 1e12;

// The decimal number the text begins with: an optional sign, digits with an
// optional decimal point, an optional exponent. Text that does not begin
// with a number gives 0 (as do "inf", "nan" and hexadecimal forms); a number
// beyond +-kLargestTapeNumber (one too large for a double too) gives that
// limit.
double LeadingNumber(std::string_view text);

}  // namespace korv
