#include "design/exchange/dstv_lines.h"

#include <cmath>

#include "platform/text/blanks.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

struct BlockCode {
  const char* code;
  DstvBlock block;
};
constexpr BlockCode kBlocks[] = {
    {"ST", kDstvStart}, {"EN", kDstvEnd},    {"BO", kDstvHoles}, {"SI", kDstvText}, {"AK", kDstvOuter},
    {"IK", kDstvInner}, {"PU", kDstvPowder}, {"KO", kDstvMark},  {"SC", kDstvSaw},
};

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; }

bool IsFieldSpace(char c) { return c == ' ' || c == '\t'; }

// A tab stands where the format has a blank.
char FlagOf(char c) { return c == '\t' ? ' ' : c; }

const BlockCode* KnownBlock(std::string_view code) {
  for (const BlockCode& b : kBlocks) {
    if (code == b.code) return &b;
  }
  return nullptr;
}

bool IsBlockLetter(char c) { return c >= 'A' && c <= 'Z'; }

// The start of a data line written flush left: a view or reference
// letter, or the number itself.
bool StartsData(char c) { return (c >= 'a' && c <= 'z') || c == '+' || IsNumberChar(c); }

}  // namespace

ClassifiedDstvLine ClassifyDstvLine(std::string_view line, bool inHeader) {
  ClassifiedDstvLine result;
  if (line.empty()) return result;
  if (line.substr(0, 2) == "**") {
    result.lineClass = DstvLineClass::Comment;
    result.rest = line.size() > 2 ? std::string(line.substr(2)) : std::string();
    return result;
  }
  const std::string_view text = TrimLeadingBlanks(line, kSpacesAndTabs);
  const std::string_view code = TrimTrailingBlanks(text, kSpacesAndTabs);
  const bool twoBlanks = line.substr(0, 2) == "  ";
  // A block code alone on its line opens its block whatever blanks or tabs
  // stand around it; in the header a line written as data ("  EN") is
  // still one of its fields.
  if (const BlockCode* known = KnownBlock(code); known != nullptr && !(inHeader && twoBlanks)) {
    result.lineClass = DstvLineClass::Block;
    result.block = known->block;
    return result;
  }
  if (twoBlanks) {
    // The layout the format describes: two blanks, then the fields.
    result.lineClass = DstvLineClass::Data;
    result.rest = std::string(line.substr(2));
    if (!result.rest.empty() && result.rest[0] == '\t') {
      result.rest = std::string(TrimLeadingBlanks(result.rest, kSpacesAndTabs));
    }
    return result;
  }
  if (code.empty()) {
    result.lineClass = DstvLineClass::Data;
    return result;
  }
  if (code.size() == 2 && IsBlockLetter(code[0]) && IsBlockLetter(code[1])) {
    result.lineClass = DstvLineClass::Unknown;
    return result;
  }
  if (line[0] == ' ' || line[0] == '\t' || inHeader) {
    // Fields after other blanks or tabs, and header fields written flush
    // left.
    result.lineClass = DstvLineClass::Data;
    result.rest = std::string(text);
    return result;
  }
  if (const BlockCode* known = KnownBlock(line.substr(0, 2)); known != nullptr) {
    result.lineClass = DstvLineClass::Block;
    result.block = known->block;
    return result;
  }
  if (StartsData(line[0])) {
    result.lineClass = DstvLineClass::Data;
    result.rest = std::string(line);
    return result;
  }
  result.lineClass = DstvLineClass::Unknown;
  return result;
}

double ReadDstvNumber(std::string_view run) {
  if (run.empty()) return 0.0;
  std::size_t used = 0;
  const double value = StrToDoubleC(run, &used);
  return std::isfinite(value) ? value : 0.0;
}

DstvFields ParseDstvFields(std::string_view line, bool textBlock) {
  DstvFields fields;
  std::size_t pos = 0;
  for (int i = 0; i < kDstvFieldCount && pos < line.size(); ++i) {
    if (textBlock && i == 4) {
      // Like every field the text has a flag character ahead of it.
      fields.flags[i] = FlagOf(line[pos++]);
      std::string text(TrimBlanks(line.substr(pos), kSpacesAndTabs));
      if (text.size() > kDstvTextLength) text.resize(kDstvTextLength);
      fields.text = text;
      fields.count = 5;
      return fields;
    }
    // A line that starts with its first number has no view letter: the
    // number is not taken for one.
    if (i > 0 || !IsNumberChar(line[pos])) fields.flags[i] = FlagOf(line[pos++]);
    while (pos < line.size() && IsFieldSpace(line[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && IsNumberChar(line[pos])) ++pos;
    fields.values[i] = ReadDstvNumber(line.substr(start, pos - start));
    fields.count = i + 1;
  }
  return fields;
}

}  // namespace korv
