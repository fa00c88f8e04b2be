#pragma once
// Case in one place, with two rules. The code page's: ASCII letters and the
// accented letters of Windows-1252, for texts typed and shown (settings'
// sections and keys, resource names, list items). The C runtime's "A" to
// "Z" alone (below) for the names of files, folders, queues, jobs,
// components and groups, wherever they are matched or stored. Every
// case-insensitive match goes through these, so all of one kind agree on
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

// The order of every sorted list (list boxes, combo boxes, the forms' lists,
// a listing sorted as such a list would): letters without regard to case,
// punctuation before digits before letters, and the code page's upper half
// after all of them ("[..]" and "[-c-]" come before file names). <0, 0 or >0.
int CompareListOrder(std::string_view a, std::string_view b);

// The C runtime's case in its "C" locale: only "a" to "z" and "A" to "Z"
// change. For texts whose written form is documented that way (tape paths
// and words, recent-file entries, list lines shown in lower case), so an
// accented letter reaches the file or the machine as it was typed; and for
// every name of a file, a folder, a queue or a job, matched or stored: a
// host names its files in UTF-8, whose bytes the code page's rule would
// turn into other letters (the "\xC3" of "\xC3\xBC", u with diaeresis,
// into "\xE3") or take for each other.
char UpperAsciiChar(char c);
char LowerAsciiChar(char c);
std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);
// Whether the texts are equal but for the case of "A" to "Z".
bool EqualsAsciiNoCase(std::string_view a, std::string_view b);

}  // namespace korv
