#include "platform/text/tape_dialect.h"

#include "platform/text/blanks.h"

namespace korv {

namespace {

bool IsWordAddressStart(char c) {
  switch (c) {
    case 'G': case 'I': case 'J': case 'M': case 'N': case 'X': case 'Y': case '(':
      return true;
    default:
      return false;
  }
}

bool Holds(std::string_view line, std::string_view code) { return line.find(code) != std::string_view::npos; }

}  // namespace

bool IsTapeCommentLine(std::string_view line) { return !line.empty() && line[0] == '*'; }

bool IsTapeHeaderLine(std::string_view firstLine) { return !firstLine.empty() && firstLine[0] == '-'; }

TapeDialectKind TapeDialectOf(std::string_view line) {
  if (line.empty()) return TapeDialectKind::None;
  const char first = line[0];
  if (IsWordAddressStart(first)) {
    if (Holds(line, "G29")) return TapeDialectKind::BystronicWordAddress;
    if (Holds(line, "G59")) return TapeDialectKind::FarleyWordAddress;
    if (Holds(line, "G21") || Holds(line, "G71")) return TapeDialectKind::NumWordAddress;
    return TapeDialectKind::None;
  }
  if (first == '+' || first == '-' || first == 'P') return TapeDialectKind::Essi;
  return TapeDialectKind::None;
}

TapeDialectKind TapeDialectDetector::Next(std::string_view line) {
  if (IsTapeCommentLine(line)) return TapeDialectKind::None;
  if (firstLine_) {
    firstLine_ = false;
    if (IsTapeHeaderLine(line)) return TapeDialectKind::None;
  }
  text_.assign(line);
  RemoveBlanks(text_);
  return TapeDialectOf(text_);
}

}  // namespace korv
