#pragma once
// Blanks trimmed off the ends of a text, one rule for every field, line and
// setting the programs read. Which characters are blanks is the reader's to
// say: the files' fixed-width fields are padded with spaces only, where a tab
// is data; settings and lines typed or written by other programs may carry
// tabs, and a line read whole its line end.
#include <string>
#include <string_view>

namespace korv {

inline constexpr std::string_view kSpaces = " ";
inline constexpr std::string_view kSpacesAndTabs = " \t";
inline constexpr std::string_view kWhiteSpace = " \t\r\n";

// The text without the blanks at its start, at its end, or at both. The
// view is into `text`.
std::string_view TrimLeadingBlanks(std::string_view text, std::string_view blanks = kSpaces);
std::string_view TrimTrailingBlanks(std::string_view text, std::string_view blanks = kSpaces);
std::string_view TrimBlanks(std::string_view text, std::string_view blanks = kSpaces);

// Every space of the line taken out, wherever it stands; tabs and everything
// else stay. The tape tools read a tape line so: blanks inside a line mean
// nothing.
void RemoveBlanks(std::string& line);

}  // namespace korv
