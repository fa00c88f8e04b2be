/*
 * Reads numbers from table text and writes them back in compact or fixed-width form, with
 * conversion going through the C-locale helpers. AddLeadingZero tests a cell's value with
 * LeadingNumber but builds its answer from the cell's own text; ShortDecimalRaw adds a sign column
 * to what ShortDecimal gives.
 */
#include "common/tables/table_text.h"

#include <cmath>

#include "platform/text/c_locale.h"

namespace korv::tables {

double LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  // A lone sign or point has no digits and gives 0, like empty text.
  if (digits == 0) return 0;
  // Only the plain decimal form counts: no exponent, no "inf" or hex.
  return StrToDoubleC(text.substr(start, i - start));
}

std::string CleanInputText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  size_t n = 0;
  while (n < text.size()) {
    auto c = static_cast<unsigned char>(text[n]);
    // The text is cut at the first control byte or byte from 127 to 159, so "AB\tCD" becomes "AB".
    if (!((c >= 32 && c <= 126) || c >= 160)) break;
    ++n;
  }
  return std::string(text.substr(0, n));
}

std::string AddLeadingZero(std::string_view numberText) {
  double v = LeadingNumber(numberText);
  if (v < 0) return "0";
  if (v > 0 && v < 1) {
    std::string_view t = numberText;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    return "0" + std::string(t);
  }
  return std::string(numberText);
}

std::string ShortDecimal(double value) {
  if (value == 0 || std::isnan(value)) return "0";
  std::string text = FormatC("%.7G", value);
  // "0.5" is written ".5", "-0.5" as "-.5".
  if (text.rfind("0.", 0) == 0) {
    text.erase(0, 1);
  } else if (text.rfind("-0.", 0) == 0) {
    text.erase(1, 1);
  }
  return text;
}

std::string ShortDecimalRaw(double value) {
  std::string text = ShortDecimal(value);
  // A blank stands where the minus sign would, so 0.5 gives " .5" and -0.5 gives "-.5".
  return value < 0 ? text : " " + text;
}

std::string FixedWidth(std::string_view text, size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

}  // namespace korv::tables
