/*
 * Turns numbers into the tables' text forms and back, and cleans, cuts or tests names. The
 * functions keep no state; the character tests work on unsigned codes, so that letters from 160 up
 * do not turn negative.
 */
#include "tables/table_text.h"

#include "platform/forms/runtime/number_text.h"
#include "platform/text/blanks.h"

namespace korv::tables {

double LeadingNumber(std::string_view text) { return LeadingDecimal(text); }

std::string CleanInputText(std::string_view text) {
  text = TrimBlanks(text);
  size_t n = 0;
  while (n < text.size()) {
    auto c = static_cast<unsigned char>(text[n]);
    if (!((c >= 32 && c <= 126) || c >= 160)) break;
    ++n;
  }
  return std::string(text.substr(0, n));
}

std::string AddLeadingZero(std::string_view numberText) {
  double v = LeadingNumber(numberText);
  if (v < 0) return "0";
  if (v > 0 && v < 1) {
    // Blanks go first: "  .5" has to become "0.5", not "0  .5".
    return "0" + std::string(TrimLeadingBlanks(numberText));
  }
  return std::string(numberText);
}

// Unqualified, the name would find this function again and recurse without end.
std::string ShortDecimal(double value) { return korv::ShortDecimal(value); }

std::string ShortDecimalRaw(double value) {
  std::string text = ShortDecimal(value);
  return value < 0 ? text : " " + text;
}

std::string FixedWidth(std::string_view text, size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

bool IsStorableName(std::string_view name) {
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 32 || (c >= 127 && c < 160) || c == ']') return false;
  }
  return true;
}

}  // namespace korv::tables
