#pragma once
// Case of Windows-1252 text: ASCII letters and the accented letters of the
// code page. Every case-insensitive match of names (host file names, wildcard
// patterns, ini sections and keys, resource names, list items, element
// names, job queue entries) goes through these, so all of them agree on
// which letters are the same.
#include <string>
#include <string_view>

namespace korv {

char UpperAnsiChar(char c);
char LowerAnsiChar(char c);

std::string UpperAnsi(std::string_view text);
std::string LowerAnsi(std::string_view text);

// Whether the texts are equal but for case.
bool EqualsNoCase(std::string_view a, std::string_view b);
// Orders the texts by their upper-cased bytes: <0, 0 or >0.
int CompareNoCase(std::string_view a, std::string_view b);

}  // namespace korv
