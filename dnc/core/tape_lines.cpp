#include "dnc/core/tape_lines.h"

#include <cstdio>

#include "platform/fs/regular_file.h"

namespace korv {

bool IsCommentLine(std::string_view line) {
  return !line.empty() && line[0] == '*' && !(line.size() > 1 && (line[1] == '!' || line[1] == '"'));
}

bool HoldsTapeLine(const std::filesystem::path& path) {
  RegularFileOpen opened = OpenRegularFile(path);
  if (!opened) return false;
  // Read a character at a time: only the head of a line decides whether it
  // is sent, and the first line that is ends the search, so a long tape
  // costs no more than its first lines.
  char start[2] = {};
  size_t length = 0;
  bool filled = false;  // the line so far holds something but blanks
  bool sentBefore = false;  // a line that is sent came before (blank or not)
  bool found = false;
  auto endLine = [&] {
    const std::string_view head(start, length < 2 ? length : 2);
    const bool skipped = IsCommentLine(head) || (!sentBefore && !head.empty() && head[0] == '-');
    if (!skipped) {
      sentBefore = true;
      found = filled;
    }
    length = 0;
    filled = false;
  };
  for (int c; !found && (c = std::getc(opened.file)) != EOF;) {
    if (c == '\n') {
      endLine();
      continue;
    }
    if (length < 2) start[length] = static_cast<char>(c);
    ++length;
    // The two characters of "*"" are not sent.
    const bool marker = length <= 2 && start[0] == '*' && (length == 1 || start[1] == '"');
    if (!marker && c != ' ' && c != '\t' && c != '\r') filled = true;
  }
  if (!found && length > 0) endLine();
  const bool readFailed = std::ferror(opened.file) != 0;
  std::fclose(opened.file);
  return found && !readFailed;
}

}  // namespace korv
