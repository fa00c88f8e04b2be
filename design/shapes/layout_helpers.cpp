/*
 * Supplies the plain geometry under the developments. Rounding can push a cosine or a root
 * slightly out of its domain, so the clamped versions pin it to the limit instead of letting NaN
 * spread into an outline.
 */
#include "design/shapes/layout_helpers.h"

#include <cmath>

#include "common/geom/circle_construct.h"
#include "common/model/tolerances.h"

namespace korv {


void NormaliseAngle(double& angle, double low, double high) {
  double span = high - low;
  // Written as a negated test so that a NaN span also ends at low.
  if (!std::isfinite(angle) || !(span > 0)) {
    angle = low;
    return;
  }
  // fmod rather than repeated adding, so that any typed angle returns at once.
  double a = std::fmod(angle - low, span);
  // fmod keeps the sign of its first argument: -30 in [0, 360) stays -30 and becomes 330 here.
  // Adding the span to a tiny negative can round up to the span itself, which the next line folds
  // to 0.
  if (a < 0) a += span;
  if (a >= span) a = 0;
  angle = low + a;
}

double NormalisedAngle(double angle, double low, double high) {
  NormaliseAngle(angle, low, high);
  return angle;
}

double ClampedAcos(double x) { return std::acos(x < -1.0 ? -1.0 : (x > 1.0 ? 1.0 : x)); }
double ClampedSqrt(double x) { return std::sqrt(x > 0.0 ? x : 0.0); }

// Uses the law of cosines: sides 5, 3, 4 give (9 + 16 - 25) / 24 = 0, a right angle. A zero b or c
// returns 0 to avoid the division.
double AngleFromSides(double a, double b, double c) {
  double denominator = 2.0 * b * c;
  if (denominator == 0.0) return 0.0;
  return ClampedAcos((b * b + c * c - a * a) / denominator);
}

double Hypot2(double a, double b) { return std::sqrt(a * a + b * b); }

bool ChordWithinAccuracy(double r, const Point& p1, const Point& p2, double accuracy) {
  double h = Hypot2(p2.x - p1.x, p2.y - p1.y) / 2.0;
  // Radius 5 over a chord of 6 gives 5 - sqrt(25 - 9) = 1. A chord longer than the diameter clamps
  // the root to 0, so the deviation is r.
  return r - ClampedSqrt(r * r - h * h) <= accuracy;
}

bool ChordsWithinAccuracy(double r, const Point& p1, const Point& p2, const Point& p3, double accuracy) {
  return ChordWithinAccuracy(r, p1, p2, accuracy) && ChordWithinAccuracy(r, p2, p3, accuracy);
}

bool CircleThroughPointsCentre(const Point& p1, const Point& p2, const Point& p3, Point& centre, double& radius) {
  CircleData c{};
  // On failure centre and radius keep the caller's values.
  if (CircleThroughThreePoints(p1, p2, p3, c) == 0 || !std::isfinite(c.radius) || c.radius <= 0) return false;
  centre = c.centre;
  radius = c.radius;
  return true;
}

double CircleRadiusThroughPoints(const Point& p1, const Point& p2, const Point& p3) {
  Point centre{};
  double radius = 0;
  return CircleThroughPointsCentre(p1, p2, p3, centre, radius) ? radius : 0.0;
}

Point TurnPointAboutCentre(double dx, double dy, const Point& centre, double r, double alpha) {
  // t is measured clockwise from +x, so turning counter-clockwise lowers it.
  double t = -std::atan2(dy, dx) - alpha;
  return {centre.x + r * std::cos(t), centre.y - r * std::sin(t)};
}

double DistanceToSegment(const Point& p, const Point& a, const Point& b) {
  double vx = b.x - a.x, vy = b.y - a.y;
  double len2 = vx * vx + vy * vy;
  // A segment of zero length keeps t at 0, which measures to point a.
  double t = len2 > 0 ? ((p.x - a.x) * vx + (p.y - a.y) * vy) / len2 : 0.0;
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  return Hypot2(p.x - (a.x + t * vx), p.y - (a.y + t * vy));
}

}  // namespace korv
