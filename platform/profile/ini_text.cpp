#include "platform/profile/ini_text.h"

#include "platform/text/ansi_case.h"
#include "platform/text/blanks.h"

namespace korv::ini {
namespace {

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

void Classify(std::string_view text, Line& line) {
  std::string_view body = TrimBlanks(text.substr(line.begin, line.end - line.begin), kSpacesAndTabs);
  if (body.empty()) {
    line.kind = LineKind::Blank;
  } else if (body.front() == ';') {
    line.kind = LineKind::Comment;
  } else if (body.front() == '[') {
    line.kind = LineKind::Section;
    std::string_view name = body.substr(1);
    size_t close = name.find(']');
    if (close != std::string_view::npos) name = name.substr(0, close);
    line.name = TrimBlanks(name, kSpacesAndTabs);
  } else if (size_t eq = body.find('='); eq != std::string_view::npos) {
    line.name = TrimBlanks(body.substr(0, eq), kSpacesAndTabs);
    line.value = Unquote(TrimBlanks(body.substr(eq + 1), kSpacesAndTabs));
    // "=value" names no key: nothing can look it up.
    line.kind = line.name.empty() ? LineKind::Other : LineKind::Key;
  } else {
    line.kind = LineKind::Other;
  }
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) { return EqualsNoCase(a, b); }

namespace {

// One past the line end of the line that starts at `pos` (CR LF, a lone LF
// or a lone CR), or the end of the text; *end is where the line end starts.
size_t NextLine(std::string_view text, size_t pos, size_t* end) {
  // CR LF, a lone LF or a lone CR ends a line, as the settings files' own
  // scanner reads them: a file whose line feeds were lost is not one line.
  const size_t at = text.find_first_of("\r\n", pos);
  if (at == std::string_view::npos) return *end = text.size();
  *end = at;
  const bool crLf = text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
  return at + (crLf ? 2 : 1);
}

}  // namespace

std::vector<Line> ScanLines(std::string_view text) {
  // The lines are counted first, so the list takes the room they need and
  // no more: a file of short lines costs a line record each.
  size_t count = 0;
  for (size_t pos = 0, end = 0; pos < text.size(); pos = NextLine(text, pos, &end)) ++count;
  std::vector<Line> lines;
  lines.reserve(count);
  size_t pos = 0;
  while (pos < text.size()) {
    Line line;
    line.begin = pos;
    line.next = NextLine(text, pos, &line.end);
    Classify(text, line);
    lines.push_back(line);
    pos = line.next;
  }
  return lines;
}

long FindSection(const std::vector<Line>& lines, std::string_view section) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].kind == LineKind::Section && SameName(lines[i].name, section)) return static_cast<long>(i);
  return -1;
}

size_t SectionEnd(const std::vector<Line>& lines, size_t header) {
  size_t i = header + 1;
  while (i < lines.size() && lines[i].kind != LineKind::Section) ++i;
  return i;
}

const Line* FindKey(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  const long header = FindSection(lines, section);
  if (header < 0) return nullptr;
  const size_t end = SectionEnd(lines, static_cast<size_t>(header));
  for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i)
    if (lines[i].kind == LineKind::Key && SameName(lines[i].name, key)) return &lines[i];
  return nullptr;
}

}  // namespace korv::ini
