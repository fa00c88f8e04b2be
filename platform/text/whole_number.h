#pragma once
// A real number made a whole one of a given integer type. Converting a
// double the type cannot hold (NaN, an infinity, 1.7e38 into 32 bits) is
// undefined, and the processor then gives a wrapped number such as
// -2147483648: a title, a dialog or a tape must never show that. A caller
// either refuses what does not fit (a tape coordinate) or takes the
// nearest number the type holds (a count, a pixel).
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

namespace korv {

// Whether the whole number `whole` (already truncated or rounded) lies in
// Int's range; false for NaN and the infinities.
template <typename Int>
inline bool WholeNumberFits(double whole) {
  static_assert(std::is_integral_v<Int>);
  // 2 to the power of the value bits: exact in a double for every type.
  const double above = std::ldexp(1.0, std::numeric_limits<Int>::digits);
  const double lowest = std::is_signed_v<Int> ? -above : 0.0;
  return whole >= lowest && whole < above;
}

// The value truncated toward zero, as C does, when that fits; nothing
// otherwise.
template <typename Int>
std::optional<Int> TruncatedIfFits(double value) {
  const double whole = std::trunc(value);
  if (!WholeNumberFits<Int>(whole)) return std::nullopt;
  return static_cast<Int>(whole);
}

// The value rounded to the nearest whole number, halves away from zero, when
// that fits; nothing otherwise.
template <typename Int>
std::optional<Int> RoundedIfFits(double value) {
  const double whole = std::round(value);
  if (!WholeNumberFits<Int>(whole)) return std::nullopt;
  return static_cast<Int>(whole);
}

// The value truncated toward zero; beyond the range the nearest limit, NaN 0.
template <typename Int>
Int TruncatedSaturated(double value) {
  if (std::isnan(value)) return 0;
  if (const std::optional<Int> whole = TruncatedIfFits<Int>(value)) return *whole;
  return value < 0 ? std::numeric_limits<Int>::min() : std::numeric_limits<Int>::max();
}

// The value rounded as RoundedIfFits; beyond the range the nearest limit,
// NaN 0.
template <typename Int>
Int RoundedSaturated(double value) {
  if (std::isnan(value)) return 0;
  if (const std::optional<Int> whole = RoundedIfFits<Int>(value)) return *whole;
  return value < 0 ? std::numeric_limits<Int>::min() : std::numeric_limits<Int>::max();
}

// The value truncated toward zero in decimal digits, as "%d" writes an int
// that holds it, whatever its size: 3000.7 gives "3000", 1.7e38 all its 39
// digits; NaN gives "nan" and the infinities "inf" and "-inf". For a number
// a file gives that is shown as a whole one.
std::string TruncatedText(double value);

}  // namespace korv
