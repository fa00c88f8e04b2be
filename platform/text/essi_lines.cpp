#include "platform/text/essi_lines.h"

#include "platform/text/blanks.h"

namespace korv {

namespace {

constexpr char kBlank = ' ';
// The first character that is not a blank, or '\0' for a line of blanks.
char FirstCharacter(std::string_view line) {
  for (char c : line) {
    if (c != kBlank) return c;
  }
  return '\0';
}

// Whether the line, its blanks left out, is exactly `word`.
bool IsWord(std::string_view line, std::string_view word) {
  std::size_t matched = 0;
  for (char c : line) {
    if (c == kBlank) continue;
    if (matched == word.size() || c != word[matched]) return false;
    ++matched;
  }
  return matched == word.size();
}

}  // namespace

EssiLine ClassifyEssiLine(std::string_view line) {
  const char first = FirstCharacter(line);
  if (first == '\0') return EssiLine::Empty;
  if (first == '*') return EssiLine::Comment;
  if (first == '+' || first == '-') return EssiLine::Move;
  if ((first >= '0' && first <= '9') || first == '/') return EssiLine::Code;
  if (first == '%') return EssiLine::Percent;
  if (first == 'P') return EssiLine::ProgramNumber;
  return EssiLine::Text;
}

TapeFramePart TapeFrame::Next(std::string_view line) {
  const bool percent = !line.empty() && line[0] == '%';
  switch (section_) {
    case Section::Header:
      if (!percent) return TapeFramePart::Header;
      section_ = Section::Body;
      return TapeFramePart::Opening;
    case Section::Body:
      if (!percent) return TapeFramePart::Body;
      section_ = Section::Footer;
      return TapeFramePart::Closing;
    case Section::Footer:
      break;
  }
  return TapeFramePart::Footer;
}

EssiLine EssiLineReader::Next(std::string_view line) {
  const EssiLine kind = ClassifyEssiLine(line);
  part_ = frame_.Next(TrimLeadingBlanks(line));
  // Comment lines are no part of the program: they end no program number.
  if (kind == EssiLine::Comment) return kind;
  if (inProgramText_) {
    if (IsWord(line, kEssiTextEnd)) inProgramText_ = false;
    return EssiLine::ProgramText;
  }
  if (IsWord(line, kEssiProgramStart)) inProgramText_ = true;
  if (IsWord(line, kEssiMarkedTextStart)) inMarkedText_ = true;
  if (IsWord(line, kEssiTextEnd)) inMarkedText_ = false;
  return kind == EssiLine::Text && inMarkedText_ ? EssiLine::MarkedText : kind;
}

}  // namespace korv
