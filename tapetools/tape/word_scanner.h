#pragma once
// Word scanning shared by the filter and the tape parsers: a word is a
// letter followed by a numeric run, as in G01X12.5.
#include <string>
#include <string_view>

// Blanks and numbers are read as every tape tool reads them.
#include "platform/text/blanks.h"
#include "platform/text/tape_number.h"

namespace korv {

// True for a one-character text that is a digit, "+", "-" or ".".
bool IsNumericChar(std::string_view c);
bool IsNumericChar(char c);

// Takes the next word off the front of the line. A non-numeric first
// character is the letter (its case kept); the numeric run after it gives the
// value (0 when there is none). Returns true only when a letter was taken; a
// line beginning with a numeric character loses that run and gives false.
// The view is moved past the word, never the text copied: a line of millions
// of words costs the same per word as a short one.
bool GetNextAddressWord(std::string_view& line, char& letter, double& value);

}  // namespace korv
