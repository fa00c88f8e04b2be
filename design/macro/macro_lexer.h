#pragma once
// How the macro lexer cuts lines into tokens: the line is upper-cased
// (ASCII letters only; other bytes pass unchanged), cut at its comment
// (the apostrophe) and stripped of every blank and tab; tokens are
// separated by ",", "=" or "/" outside brackets, and a token is classified
// by its leading letters.
#include <string>
#include <string_view>

#include "design/macro/macro_codes.h"

namespace korv {

void UpperCaseMacroLine(std::string& line);
// Cuts the line at its comment and removes its blanks and tabs.
void StripMacroLine(std::string& line);
// Index of the first separator outside brackets, or -1.
long FindSeparator(std::string_view text);
// True when the text holds at most one bracket group at its top level and
// its brackets balance.
bool BracketsSound(std::string_view text);
// Classifies a token's text (as split off the line) into token: its code,
// raw text, text and reversed flag. 0 for a lexer error (code -1 or -2).
int ClassifyToken(std::string_view tokenText, MacroStatement& token);

}  // namespace korv
