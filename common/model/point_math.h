// Sums, differences and scaling of points, coordinate by coordinate. One
// definition, so a point moved by an offset and moved back is the same point
// in every file that does it.
#pragma once

#include "common/model/point.h"

namespace korv {

constexpr Point operator+(const Point& a, const Point& b) { return {a.x + b.x, a.y + b.y}; }
constexpr Point operator-(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y}; }
constexpr Point operator*(const Point& v, double k) { return {v.x * k, v.y * k}; }

}  // namespace korv
