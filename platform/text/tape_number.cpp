#include "platform/text/tape_number.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "platform/text/c_locale.h"

namespace korv {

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

}  // namespace korv
