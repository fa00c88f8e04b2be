/*
 * Converts numbers to text and text to numbers by the runtime's rules. The plain forms go through
 * Significant, which limits the digits and drops the zero before the point; Str and StrSingle then
 * add the blank for the sign. FormatNumber instead rounds on a string of decimal digits. CInt and
 * CLng share RoundHalfEven and add a range check. Val and LeadingDecimal first mark out the part
 * that is a number and pass only that on for conversion.
 */
#include "platform/forms/runtime/number_text.h"

#include <cmath>
#include <limits>

#include "platform/text/c_locale.h"

namespace korv {

namespace {

// "0.5" is written ".5", "-0.5" as "-.5"; the exponent keeps two digits at
// least, as the C library writes it.
std::string DropLeadingZero(std::string text) {
  // The point is part of the match, so "0" alone and "10.5" stay as they are.
  if (text.rfind("0.", 0) == 0) {
    text.erase(0, 1);
  } else if (text.rfind("-0.", 0) == 0) {
    text.erase(1, 1);
  }
  return text;
}

std::string Significant(double value, int digits) {
  // Negative zero would otherwise print as "-0"; NaN is given as "0" as well.
  if (value == 0 || std::isnan(value)) return "0";
  // %G drops trailing zeros and changes to the exponent form below 0.0001 or when the whole part
  // needs more than `digits` digits.
  return DropLeadingZero(FormatC("%.*G", digits, value));
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Adds one to the decimal digit string at `last` and carries to the left;
// returns true when the carry ran out of digits (999 -> 000 with a 1 to put
// in front).
bool IncrementDigits(std::string& digits, std::size_t last) {
  // "1299" becomes "1300": both nines turn to 0 and the 2 takes the carry. The index is unsigned,
  // so it is tested before it is lowered and the loop still reaches place 0.
  for (std::size_t i = last + 1; i-- > 0;) {
    if (digits[i] == '9') {
      digits[i] = '0';
    } else {
      ++digits[i];
      return false;
    }
  }
  return true;
}

}  // namespace

std::string CStr(double value) { return Significant(value, 15); }

std::string Str(double value) {
  std::string text = CStr(value);
  return value < 0 ? text : " " + text;
}

std::string ShortDecimal(double value) {
  // Narrowing to float first drops what single precision cannot hold: 0.1234567891 gives
  // ".1234568".
  return Significant(static_cast<double>(static_cast<float>(value)), 7);
}

std::string StrSingle(double value) {
  std::string text = ShortDecimal(value);
  return value < 0 ? text : " " + text;
}

std::string FormatNumber(double value, std::string_view picture) {
  std::size_t point = picture.find('.');
  std::string_view whole = picture.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : picture.substr(point + 1);
  std::size_t minWhole = 0;
  // Zeros set the least number of digits; a longer whole part is not cut, so 1234 under "000"
  // stays "1234".
  for (char c : whole) minWhole += c == '0' ? 1 : 0;
  std::size_t decimals = fraction.size();
  std::size_t minFraction = 0;
  for (char c : fraction) minFraction += c == '0' ? 1 : 0;

  bool negative = value < 0;
  // Rounding the magnitude makes halves go away from zero on both sides: -2.675 gives "-2.68".
  double magnitude = std::fabs(value);
  // Round on the decimal digits the value shows at 15 significant digits,
  // so 2.675 rounds up to 2.68 although its binary value lies just below.
  std::string text = FormatC("%.15g", magnitude);
  // Very large or small values come out with an exponent, which cannot be split at the point. They
  // are written again in plain digits, with three places more than the picture shows.
  if (text.find_first_of("eE") != std::string::npos) text = FormatC("%.*f", static_cast<int>(decimals) + 3, magnitude);
  std::size_t dot = text.find('.');
  std::string intPart = dot == std::string::npos ? text : text.substr(0, dot);
  std::string frac = dot == std::string::npos ? std::string() : text.substr(dot + 1);
  // Keeps one digit beyond the picture to decide the rounding. For 2.675 under "0.00" that is the
  // last 5 of "675", so "267" becomes "268" and splits into "2" and "68".
  frac.resize(decimals + 1, '0');
  bool roundUp = frac[decimals] >= '5';
  frac.resize(decimals);
  std::string digits = intPart + frac;
  // When every digit was 9 the number grows by one place: 9.99 under "0.0" goes from "99" to "00"
  // to "100", giving "10.0".
  if (roundUp && IncrementDigits(digits, digits.size() - 1)) digits.insert(digits.begin(), '1');
  intPart = digits.substr(0, digits.size() - decimals);
  frac = digits.substr(digits.size() - decimals);
  // Optional ("#") places show only what they need.
  while (frac.size() > minFraction && frac.back() == '0') frac.pop_back();
  while (intPart.size() > 1 && intPart.front() == '0') intPart.erase(0, 1);
  // Without a "0" before the point in the picture a lone zero disappears: 0.5 under "#.##" gives
  // ".5".
  if (intPart == "0" && minWhole == 0) intPart.clear();
  while (intPart.size() < minWhole) intPart.insert(intPart.begin(), '0');
  std::string out = intPart;
  if (!frac.empty()) out += "." + frac;
  // A negative value that rounds to nothing loses its sign: -0.001 under "0.00" gives "0.00".
  bool allZero = out.find_first_not_of("0.") == std::string::npos;
  if (negative && !allZero) out.insert(out.begin(), '-');
  return out;
}

double RoundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  double down = std::floor(value);
  // floor keeps the difference from 0 up to 1 for negative values too. For -2.5, down is -3 and
  // the difference 0.5; -3 is odd, so the result is -2.
  double diff = value - down;
  if (diff < 0.5) return down;
  if (diff > 0.5) return down + 1;
  return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

std::optional<std::int16_t> CInt(double value) {
  double r = RoundHalfEven(value);
  // The range is tested after rounding: 32767.4 fits, 32767.5 becomes 32768 and does not. Written
  // as a negation so that NaN, which fails every comparison, is refused as well.
  if (!(r >= std::numeric_limits<std::int16_t>::min() && r <= std::numeric_limits<std::int16_t>::max())) {
    return std::nullopt;
  }
  return static_cast<std::int16_t>(r);
}

std::optional<std::int32_t> CLng(double value) {
  double r = RoundHalfEven(value);
  if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max())) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(r);
}

double LeadingDecimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  // Digits on either side of the point count, so ".5" is a number while "-" and "." give 0.
  if (digits == 0) return 0;
  return StrToDoubleC(text.substr(start, i - start));
}

double Val(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i < text.size() && text[i] == '&') {
    // Radix prefix: &H hexadecimal, &O (or & alone) octal. The value is a
    // 32-bit pattern, so &HFFFFFFFF reads as -1.
    ++i;
    int radix = 8;
    if (i < text.size() && (text[i] == 'H' || text[i] == 'h')) {
      radix = 16;
      ++i;
    } else if (i < text.size() && (text[i] == 'O' || text[i] == 'o')) {
      ++i;
    }
    std::uint64_t v = 0;
    for (; i < text.size(); ++i) {
      char c = text[i];
      // 99 lies above both radices, so a character that is no digit ends the loop, as does a digit
      // too large for the radix: "&O18" reads as 1.
      int d = IsDigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 99;
      if (d >= radix) break;
      v = (v * static_cast<unsigned>(radix) + static_cast<unsigned>(d)) & 0xFFFFFFFFull;
    }
    if (v > 0xFFFFull && v <= 0xFFFFFFFFull) return static_cast<double>(static_cast<std::int32_t>(v));
    // A value that fits 16 bits is taken as a signed 16-bit number: &HFFFF gives -1 and &H8000
    // gives -32768, while &H10000 gives 65536.
    if (v <= 0xFFFFull) return static_cast<double>(static_cast<std::int16_t>(v));
    return static_cast<double>(v);
  }
  std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  std::string number(text.substr(start, i - start));
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    // A separate index looks ahead, since the letter counts only when a digit follows, with or
    // without a sign: "1E+" reads as 1.
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      std::string exponent(text.substr(i + 1, j - i - 1));
      // A "D" exponent is rewritten with "E" for the conversion, so "1D3" gives 1000.
      number += "E" + exponent;
    }
  }
  return StrToDoubleC(number);
}

}  // namespace korv
