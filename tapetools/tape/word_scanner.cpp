#include "tapetools/tape/word_scanner.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "platform/text/c_locale.h"

namespace korv {

bool IsNumericChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

bool IsNumericChar(std::string_view c) { return c.size() == 1 && IsNumericChar(c[0]); }

void RemoveBlanks(std::string& line) { line.erase(std::remove(line.begin(), line.end(), ' '), line.end()); }

double LeadingNumber(std::string_view text) {
  auto isDigit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (isDigit(i)) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (isDigit(i)) ++i, ++digits;
  }
  if (digits == 0) return 0;
  std::size_t mantissaEnd = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (isDigit(j)) {
      while (isDigit(j)) ++j;
      mantissaEnd = j;
    }
  }
  // A tape holds millions of numbers: each is converted in place, with no
  // copy to end it; only a number that conversion does not take whole (one
  // beyond a double's range) goes through the C runtime, which gives it as
  // the tapes have always had it.
  const std::string_view number = text.substr(0, mantissaEnd);
  const std::string_view unsignedNumber = number[0] == '+' ? number.substr(1) : number;
  double value = 0;
  const auto [end, failed] = std::from_chars(unsignedNumber.data(), unsignedNumber.data() + unsignedNumber.size(), value);
  if (failed != std::errc() || end != unsignedNumber.data() + unsignedNumber.size()) value = StrToDoubleC(number);
  return std::clamp(value, -kLargestTapeNumber, kLargestTapeNumber);
}

bool GetNextAddressWord(std::string_view& line, char& letter, double& value) {
  letter = '\0';
  value = 0;
  if (line.empty()) return false;
  std::size_t pos = 0;
  bool haveLetter = false;
  if (!IsNumericChar(line[0])) {
    letter = line[0];
    haveLetter = true;
    pos = 1;
  }
  std::size_t runStart = pos;
  while (pos < line.size() && IsNumericChar(line[pos])) ++pos;
  if (pos > runStart) value = LeadingNumber(line.substr(runStart, pos - runStart));
  line.remove_prefix(pos);
  return haveLetter;
}

}  // namespace korv
