#pragma once
// The line scanner behind the private-profile functions. A settings file is
// kept as its exact bytes; each line is classified (section header, key line,
// comment, blank, other) with offsets into those bytes, so a write can splice
// one line in or out and leave every other byte of the file as it was.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korv::ini {

enum class LineKind { Blank, Comment, Section, Key, Other };

struct Line {
  LineKind kind = LineKind::Other;
  size_t begin = 0;    // first byte of the line
  size_t end = 0;      // one past the last byte before the line end
  size_t next = 0;     // one past the line end (CR LF, LF or CR), or end of text
  std::string_view name;   // section or key name, blanks trimmed
  std::string_view value;  // key value, blanks trimmed, surrounding quotes removed
};

// Splits `text` into lines; lines end with CR LF, LF or a lone CR, the last
// one may have no line end. The views point into `text`.
std::vector<Line> ScanLines(std::string_view text);

// ASCII case-insensitive equality, as section and key names are compared.
bool SameName(std::string_view a, std::string_view b);

// Index of the header line of the first section named `section`, or -1.
long FindSection(const std::vector<Line>& lines, std::string_view section);

// One past the last line of the section whose header is at `header`.
size_t SectionEnd(const std::vector<Line>& lines, size_t header);

// The first key line named `key` in the first section named `section`, or
// none.
const Line* FindKey(const std::vector<Line>& lines, std::string_view section, std::string_view key);

}  // namespace korv::ini
