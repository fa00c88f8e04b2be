#include "design/exchange/dstv_lines.h"

#include <cmath>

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

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

ClassifiedDstvLine ClassifyDstvLine(std::string_view line) {
  ClassifiedDstvLine result;
  if (line.empty()) return result;
  result.rest = line.size() > 2 ? std::string(line.substr(2)) : std::string();
  if (line.substr(0, 2) == "**") {
    result.lineClass = DstvLineClass::Comment;
  } else if (line[0] == ' ') {
    result.lineClass = DstvLineClass::Data;
  } else {
    result.lineClass = DstvLineClass::Unknown;
    for (const BlockCode& b : kBlocks) {
      if (line.substr(0, 2) == b.code) {
        result.lineClass = DstvLineClass::Block;
        result.block = b.block;
      }
    }
  }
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
      fields.flags[i] = line[pos++];
      std::string text = Trim(line.substr(pos));
      if (text.size() > kDstvTextLength) text.resize(kDstvTextLength);
      fields.text = text;
      fields.count = 5;
      return fields;
    }
    fields.flags[i] = line[pos++];
    while (pos < line.size() && line[pos] == ' ') ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && IsNumberChar(line[pos])) ++pos;
    fields.values[i] = ReadDstvNumber(line.substr(start, pos - start));
    fields.count = i + 1;
  }
  return fields;
}

}  // namespace korv
