#pragma once
// Word scanning shared by the filter and the tape parsers: a word is a
// letter followed by a numeric run, as in G01X12.5.
#include <string>
#include <string_view>

namespace korv {

// True for a one-character text that is a digit, "+", "-" or ".".
bool IsNumericChar(std::string_view c);
bool IsNumericChar(char c);

// Removes every space character; tabs and everything else stay.
void RemoveBlanks(std::string& line);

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

// Takes the next word off the front of the line. A non-numeric first
// character is the letter (its case kept); the numeric run after it gives the
// value (0 when there is none). Returns true only when a letter was taken; a
// line beginning with a numeric character loses that run and gives false.
// The view is moved past the word, never the text copied: a line of millions
// of words costs the same per word as a short one.
bool GetNextAddressWord(std::string_view& line, char& letter, double& value);

}  // namespace korv
