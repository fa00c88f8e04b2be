#pragma once
// Which lines of a tape the server sends to a machine: every line but the
// comment lines, and the lines starting "-" before the first line sent.
#include <filesystem>
#include <string_view>

namespace korv {

// A comment line is not sent: "*" at its start, except "*!" and "*"".
bool IsCommentLine(std::string_view line);

// True when the file at `path` holds a line the server would send with
// anything on it but blanks: false for an empty file, one of blank lines
// or comments only, and one that cannot be read.
bool HoldsTapeLine(const std::filesystem::path& path);

}  // namespace korv
