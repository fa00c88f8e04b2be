/*
 * Cleans up text from buffers and input fields, moves a grid's cursor by key, and puts a zero
 * before decimal fractions. The procedures keep no state between calls. Some change their
 * arguments in place, so callers must pass variables they are ready to see altered.
 */
#include "formshared/text_procedures.h"

#include <cctype>

#include "platform/text/blanks.h"
#include "platform/text/c_locale.h"

namespace korv {

std::string TrimApiBuffer(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\0') c = ' ';
  }
  return std::string(TrimBlanks(out));
}

bool IsPrintableChar(std::string_view text) {
  if (text.empty()) return false;
  // Made unsigned first, because a plain char may be negative for bytes from 128 up and would then
  // fail the test for 160.
  unsigned char c = static_cast<unsigned char>(text[0]);
  return (c >= 32 && c <= 126) || c >= 160;
}

std::string CleanInputText(std::string& text) {
  text = std::string(TrimBlanks(text));
  size_t n = 0;
  while (n < text.size() && IsPrintableChar(std::string_view(text).substr(n))) ++n;
  return text.substr(0, n);
}

// Plain steps are not held to the grid: Tab in the last column gives maxCol + 1, and the caller
// has to bring it back in range.
void MoveGridCursorByKey(int keyCode, int shift, bool& handled, int& row, int& col, int maxRow, int maxCol,
                         int arrowsMoveRows) {
  handled = true;
  // Compared as whole values, not bit by bit, so a combination of modifiers sets neither flag.
  bool withShift = shift == kShiftShift;
  bool withCtrl = shift == kShiftCtrl;
  switch (keyCode) {
    case kKeyTab:
      col += withShift ? -1 : 1;
      break;
    case kKeyEnter:
      row += 1;
      break;
    case kKeyLeft:
      if (withCtrl) col = 1;
      break;
    case kKeyUp:
      if (withCtrl) {
        row = 1;
      } else if (arrowsMoveRows == 1) {
        row -= 1;
      }
      break;
    case kKeyRight:
      if (withCtrl) col = maxCol;
      break;
    case kKeyDown:
      if (withCtrl) {
        row = maxRow;
      } else if (arrowsMoveRows == 1) {
        row += 1;
      }
      break;
    default:
      // Tells the caller that the key was not used here; row and col are untouched.
      handled = false;
      break;
  }
}

namespace {

// The decimal number at the start of a text (after leading blanks): sign,
// digits, point, digits, and an exponent when digits follow its letter.
// Nothing else is taken (no "inf", no hexadecimal), so a text of letters
// reads as 0.
double LeadingDecimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  size_t start = i;
  auto digit = [&](size_t at) { return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool any = false;
  while (digit(i)) ++i, any = true;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (digit(i)) ++i, any = true;
  }
  // A sign or point without a digit is no number.
  if (!any) return 0.0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // Looks ahead with a second index, so that an e without digits after it is left out: 5em reads
    // as 5, but 1e-1 as 0.1.
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (digit(j)) {
      while (digit(j)) ++j;
      i = j;
    }
  }
  return StrToDoubleC(text.substr(start, i - start));
}

}  // namespace

std::string AddLeadingZero(std::string_view text) {
  // The comparison is made in float precision, so .99999999 rounds to 1 and is returned as it
  // stands.
  float v = static_cast<float>(LeadingDecimal(text));
  if (v < 0) return "0";
  if (v > 0 && v < 1) return "0" + std::string(text);
  return std::string(text);
}

}  // namespace korv
