#include "tables/nest_option_value.h"

#include "platform/text/c_locale.h"

namespace korv::tables {
namespace {

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct LeadingDecimal {
  std::string_view text;       // sign, digits, point, fraction and exponent; empty when there is no number
  bool nonZeroDigit = false;   // a digit before the exponent is not 0
};

LeadingDecimal ScanLeadingDecimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsWhiteSpace(text[i])) ++i;
  const size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  bool nonZero = false;
  auto takeDigits = [&] {
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) nonZero = nonZero || text[i] != '0';
  };
  takeDigits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    takeDigits();
  }
  if (digits == 0) return {};
  size_t end = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      end = j;
    }
  }
  return {text.substr(start, end - start), nonZero};
}

}  // namespace

double ReadNestOption(const NestOptionKey& row, std::string_view stored) {
  const LeadingDecimal number = ScanLeadingDecimal(stored);
  switch (row.type) {
    case NestOptionType::kSwitch:
      // Judged by the digits, not the value, so an exponent that underflows
      // ("1e-400") cannot turn a stored non-zero number off.
      return number.nonZeroDigit ? 1 : 0;
    case NestOptionType::kNumber: {
      if (number.text.empty()) return 0;
      const double value = StrToDoubleC(number.text);
      return value < 0 ? 0 : value;
    }
  }
  return 0;
}

}  // namespace korv::tables
