// The one rule for a coordinate or length read from outside (a part file, an
// imported drawing, a macro): zero or a normal number, never infinite or
// undefined, within a million millimetres. No plate is a kilometre wide, and
// a reader that lets a larger number in leaves geometry that overflows
// once it is scaled, offset or squared.
#pragma once

#include <cmath>
#include <limits>

#include "common/model/point.h"

namespace korv {

// Largest coordinate or length accepted, in millimetres.
inline constexpr double kLargestLength = 1000000.0;

// `value` in units of `millimetresPerUnit` millimetres.
inline bool SaneLength(double value, double millimetresPerUnit = 1.0) {
  if (value == 0.0) return true;
  if (!std::isfinite(value) || std::fabs(value) < std::numeric_limits<float>::min()) return false;
  return std::fabs(value) * millimetresPerUnit <= kLargestLength;
}

inline bool SanePoint(const Point& p, double millimetresPerUnit = 1.0) {
  return SaneLength(p.x, millimetresPerUnit) && SaneLength(p.y, millimetresPerUnit);
}

// A drawing from another program is not a plate: in millimetres on survey
// coordinates it passes a million routinely. Its values are only held
// below the point where geometry built from them (squared, summed,
// intersected) could overflow: a million kilometres, far beyond any
// drawing, whose square still leaves a double some 280 orders of
// magnitude to spare.
inline constexpr double kLargestDrawingValue = 1e12;

inline bool DrawingValueInRange(double value) {
  return std::isfinite(value) && std::fabs(value) <= kLargestDrawingValue;
}

inline bool DrawingPointInRange(const Point& p) { return DrawingValueInRange(p.x) && DrawingValueInRange(p.y); }

}  // namespace korv
