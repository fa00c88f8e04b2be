/*
 * Supplies the arithmetic on angles, distances and areas. Angles are radians except in
 * NormaliseAngle180. SweepAngle rests on NormaliseAngle, and SectorArea and IsMajorArc call it
 * with the sign of the radius as the sense of the arc, negative for clockwise.
 * PerpendicularMidPoint borrows the normal form of a line from SetLineFromPoints.
 */
#include "common/geom/numeric.h"

#include <cmath>

#include "common/geom/line_construct.h"
#include "common/model/design_database.h"

namespace korv {

Element* CreatePoint(DesignDatabase& design, const Point& point) {
  Element* element = AppendElement(design, kPointKind);
  element->point.position = point;
  return element;
}

void RotateVector(const Point& v, Point& out, double angle) {
  double c = std::cos(angle);
  double s = std::sin(angle);
  // The result is gathered in r first, so v and out may be the same point.
  Point r{c * v.x - s * v.y, c * v.y + s * v.x};
  out = r;
}

void RotatePointAbout(const Point& p, Point& out, const Point& centre, double angle) {
  Point r{};
  RotateVector({p.x - centre.x, p.y - centre.y}, r, angle);
  out = {centre.x + r.x, centre.y + r.y};
}

double PointDistance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

void MidPoint(Point& out, const Point& a, const Point& b) {
  out = {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

double DirectionAngle(const Point& from, const Point& to) {
  return Atan2Positive(to.x - from.x, to.y - from.y);
}

double Atan2Positive(double dx, double dy) {
  double a = std::atan2(dy, dx);
  if (a < 0.0) a += TWO_PI;
  return a;
}

double NormaliseAngle(double angle) {
  // fmod keeps the sign of its argument, so -pi/2 stays negative until a turn is added and it
  // becomes 3pi/2.
  double r = std::fmod(angle, TWO_PI);
  if (r < 0.0) r += TWO_PI;
  if (r > TWO_PI - kAngleTolerance && r < TWO_PI + kAngleTolerance) r = 0.0;
  return r;
}

double NormaliseAngle180(double degrees) {
  double r = std::fmod(degrees, 180.0);
  if (r < 0.0) r += 180.0;
  return r;
}

double SweepAngle(double a1, double a2, int direction) {
  double b1 = NormaliseAngle(a1);
  double b2 = NormaliseAngle(a2);
  double ccw = NormaliseAngle(b2 - b1);
  // Equal angles give a counter-clockwise sweep of 0 but a clockwise one of a full turn. From 350
  // to 10 degrees the two are 20 and 340.
  double cw = TWO_PI - ccw;
  if (direction < 0) return cw;
  if (direction > 0) return ccw;
  return ccw < cw ? ccw : cw;
}

int SignOf(double x) {
  if (x == 0.0) return 0;
  return x > 0.0 ? 1 : -1;
}

int TurnDirection(const Point& p1, const Point& p2, const Point& p3) {
  double d1 = PointDistance(p1, p2);
  double d2 = PointDistance(p1, p3);
  if (d1 == 0.0 || d2 == 0.0) return 0;
  return SignOf(((p3.y - p1.y) / d2) * ((p2.x - p1.x) / d1) -
                ((p2.y - p1.y) / d1) * ((p3.x - p1.x) / d2));
}

double QuadrantAtan(double x, double y) {
  if (x != 0.0) return std::atan(y / x);
  // With x 0 there is no quotient to take; y 0 then falls to -pi/2.
  return y > 0.0 ? PI * 0.5 : PI * (-0.5);
}

void PerpendicularMidPoint(Point& out, const Point& a, const Point& b, double offset) {
  LineData line{};
  if (SetLineFromPoints(line, a, b) == 0) {
    MidPoint(out, a, b);
    return;
  }
  double t = (line.t1 + line.t2) * 0.5;
  double e = line.d + offset;
  out = {line.cos * t - line.sin * e, line.sin * t + line.cos * e};
}

double SectorArea(double radius, double a1, double a2) {
  // The outer NormaliseAngle turns a full clockwise turn into 0, so coinciding ends give area 0 in
  // either sense.
  return NormaliseAngle(SweepAngle(a1, a2, SignOf(radius))) * radius * radius * 0.5;
}

int IsMajorArc(double radius, double a1, double a2) {
  return SweepAngle(a1, a2, SignOf(radius)) > PI ? 1 : 0;
}

double ChordTriangleArea(double radius, double a1, double a2) {
  // Both sweeps have the same sine apart from its sign, so the sense of the arc does not matter.
  return std::fabs(std::sin(SweepAngle(a1, a2, 0)) * radius * radius * 0.5);
}

double TriangleArea(const Point& p1, const Point& p2, const Point& p3) {
  if (p1.x == p2.x && p1.y == p2.y) return 0.0;
  return PointDistance(p1, p2) * PointLineDistance(p3, p1, p2) * 0.5;
}

double PointLineDistance(const Point& p, const Point& a, const Point& b) {
  double dx = b.x - a.x;
  double dy = b.y - a.y;
  // The -1 is a marker, not a distance, so it must be ruled out before the value is used;
  // TriangleArea tests its base first.
  if (dx == 0.0 && dy == 0.0) return -1.0;
  double len = std::hypot(dx, dy);
  return std::fabs((p.x - a.x) * (-dy / len) - (p.y - a.y) * (-dx / len));
}

bool SafeSqrt(double value, double scale, double& root) {
  if (!std::isfinite(value)) return false;
  if (value >= 0.0) {
    root = std::sqrt(value);
    return true;
  }
  // With scale 10, values down to -0.005 count as 0. When false is returned, root stays untouched.
  if (value >= -kCoincidenceTolerance * std::fabs(scale)) {
    root = 0.0;
    return true;
  }
  return false;
}

}  // namespace korv
