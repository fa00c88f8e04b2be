/*
 * Stateless vector helpers that the point, line and circle constructions chain together:
 * UnitFromTo gives a direction, LeftNormal turns it a quarter left, and Offset steps along it.
 * Origin and line angles are in degrees and are converted here, while TurnAbout takes radians.
 */
#include "design/macro/macro_geometry.h"

#include <cmath>

#include "common/geom/numeric.h"
#include "common/geom/sane_length.h"
#include "common/model/tolerances.h"

namespace korv {


Point LineUnit(const Element& line) { return {line.line.cos, line.line.sin}; }

double LineAngleDegrees(const Element& line) {
  return RadiansToDegrees(Atan2Positive(line.line.cos, line.line.sin));
}

// Turns first, then shifts: with the origin at (10, 0) and angle 90, the point (5, 0) becomes (10,
// 5).
Point TransformByOrigin(const MacroOrigin& origin, const Point& p) {
  const double a = DegreesToRadians(origin.angle);
  const double c = std::cos(a);
  const double s = std::sin(a);
  return {origin.x + p.x * c - p.y * s, origin.y + p.x * s + p.y * c};
}

Point UnitFromTo(const Point& a, const Point& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  // The negated comparison also catches a NaN length, which a plain test for zero would let
  // through to the division.
  if (!(length > 0.0) || !std::isfinite(length)) return {0.0, 0.0};
  return {dx / length, dy / length};
}

Point LeftNormal(const Point& a, const Point& b) {
  const Point u = UnitFromTo(a, b);
  return {-u.y, u.x};
}

Point Offset(const Point& p, const Point& v, double k) { return {p.x + k * v.x, p.y + k * v.y}; }

Point TurnAbout(const Point& p, const Point& centre, double angle) {
  Point out{};
  RotatePointAbout(p, out, centre, angle);
  return out;
}

// Kinds other than point, line and circle pass unexamined.
bool ElementInRange(const Element& e) {
  switch (e.kind) {
    case kPointKind:
      return SanePoint(e.point.position);
    case kLineKind:
      return SanePoint(e.line.start) && SanePoint(e.line.end) && std::isfinite(e.line.d) && std::isfinite(e.line.t1) &&
             std::isfinite(e.line.t2) && std::isfinite(e.line.sin) && std::isfinite(e.line.cos);
    case kCircleKind:
      return SanePoint(e.circle.centre) && SanePoint(e.circle.start) && SanePoint(e.circle.end) &&
             SaneLength(e.circle.radius);
    default:
      return true;
  }
}

int SignOfValue(double value) { return SignOf(value); }

}  // namespace korv
