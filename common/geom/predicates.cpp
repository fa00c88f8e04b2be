/*
 * Decides where a point lies on lines, arcs and profile elements, and moves points onto them.
 * Lines are judged by the offset from the line and the parameter along it, arcs by the radius and
 * then, in PositionOnSpan, by the counter-clockwise angle from the start. The snap functions turn
 * the resulting codes into exact end points. ElementSpanTest finds the start of a profile element
 * in the element before it and hands the span to the line or arc test.
 */
#include "common/geom/predicates.h"

#include <cmath>
#include <limits>

#include "common/geom/numeric.h"

namespace korv {

namespace {

double Side(const Point& p, const LineData& line) {
  return p.y * line.cos - p.x * line.sin - line.d;
}

// Steps 2 to 4 of the arc position test for a span a1 → a2 (ccw).
int PositionOnSpan(const Point& p, const Point& centre, double a1, double a2, double tol) {
  double sweep = SweepAngle(a1, a2, +1);
  double pos = SweepAngle(a1, Atan2Positive(p.x - centre.x, p.y - centre.y), +1);
  double dist = PointDistance(p, centre);
  // The length tolerance becomes an angle at the point's distance: tol 0.01 at distance 10 allows
  // 0.001. In the centre any angle fits, and the result is kPosStart.
  double angTol = dist > 0.0 ? tol / dist : std::numeric_limits<double>::infinity();
  // A point just before the start has swept almost a full turn; taking the turn off lets it count
  // as the start. With an allowance of 0.001, 2pi - 0.0006 becomes -0.0006 and passes.
  if (pos + angTol >= TWO_PI) pos -= TWO_PI;
  if (pos < -angTol) return kPosOff;
  if (pos <= angTol) return kPosStart;
  if (pos <= sweep - angTol) return kPosBetween;
  if (pos <= sweep + angTol) return kPosEnd;
  return kPosOff;
}

Point UnitDirectionAt(const Element* element, const Point& p) {
  int s = SignOf(element->pfElem.direction);
  const Element* base = element->pfElem.base;
  if (base->kind == kLineKind) return {s * base->line.cos, s * base->line.sin};
  const CircleData& c = base->circle;
  // The counter-clockwise tangent at p, reversed for a negative direction; the caller must rule
  // out radius 0. At (5,0) on a circle of radius 5 around the origin it is (0,1).
  return {s * (c.centre.y - p.y) / c.radius, s * -(c.centre.x - p.x) / c.radius};
}

}  // namespace

int PointsCoincide(const Point& a, const Point& b, double tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol ? 1 : 0;
}

int PointOnLineTest(const Point& p, const LineData& line, double tol) {
  if (std::fabs(Side(p, line)) > tol) return kPosOff;
  if (line.segment == 0) return kPosBetween;
  double t = p.x * line.cos + p.y * line.sin;
  if (t < line.t1 - tol || t > line.t2 + tol) return kPosOff;
  if (t < line.t1 + tol) return kPosStart;
  if (t > line.t2 - tol) return kPosEnd;
  return kPosBetween;
}

int ArcPositionTest(const Point& p, const CircleData& circle, double tol) {
  // A full circle has no ends. The distance from the circle is not looked at in this function;
  // PointOnCircleTest checks it beforehand.
  if (circle.arc == 0) return kPosBetween;
  return PositionOnSpan(p, circle.centre, DirectionAngle(circle.centre, circle.start),
                        DirectionAngle(circle.centre, circle.end), tol);
}

int PointOnCircleTest(const Point& p, const CircleData& circle, double tol, bool centreCounts) {
  double r = PointDistance(p, circle.centre);
  if (centreCounts && r <= tol) return kPosCentre;
  if (std::fabs(r - std::fabs(circle.radius)) <= tol) return ArcPositionTest(p, circle, tol);
  return kPosOff;
}

int LineSpanTest(const Point& p, const LineData& line, const Point& a, const Point& b, double tol) {
  if (std::fabs(Side(p, line)) > tol) return 0;
  double t = p.x * line.cos + p.y * line.sin;
  double ta = a.x * line.cos + a.y * line.sin;
  double tb = b.x * line.cos + b.y * line.sin;
  // The ends may come in either order, and the line's own t1, t2 and segment flag play no part.
  double lo = ta < tb ? ta : tb;
  double hi = ta < tb ? tb : ta;
  return lo - tol <= t && t <= hi + tol ? 1 : 0;
}

int ArcSpanTest(const Point& p, const CircleData& circle, const Point& a, const Point& b,
                int direction, double tol) {
  if (std::fabs(PointDistance(p, circle.centre) - circle.radius) > tol) return kPosOff;
  double a1 = DirectionAngle(circle.centre, a);
  double a2 = DirectionAngle(circle.centre, b);
  // PositionOnSpan measures counter-clockwise, so a clockwise arc is tested from b to a; kPosStart
  // then means a point at b.
  if (direction < 0) std::swap(a1, a2);
  return PositionOnSpan(p, circle.centre, a1, a2, tol);
}

int ElementSpanTest(const Point& p, const Element* element, const Element* profile, double tol) {
  if (element == nullptr || element->pfElem.base == nullptr) return 0;
  // The first element of a profile that is not closed starts at the
  // profile's start point, not where its last element ends.
  const ProfileData& pd = profile->profile;
  const bool closed = (pd.flags & kProfileComplete) != 0 && (pd.flags & kProfileOpen) == 0;
  const Element* before = element->prev != nullptr ? element->prev : closed ? pd.last : nullptr;
  if (before == nullptr && closed) return 0;
  const Point& from = before != nullptr ? before->pfElem.destination : pd.startPoint;
  const Point& to = element->pfElem.destination;
  const Element* base = element->pfElem.base;
  // Lines answer 1 and arcs a position code, so only zero or not zero means the same for both.
  if (base->kind == kLineKind) return LineSpanTest(p, base->line, from, to, tol);
  if (base->kind == kCircleKind) {
    return ArcSpanTest(p, base->circle, from, to, element->pfElem.direction, tol);
  }
  return 0;
}

void ArcMidPoint(const CircleData& circle, const Point& p1, const Point& p2, Point& out) {
  if (p1 == p2 || circle.radius == 0.0) {
    out = p1;
    return;
  }
  const Point& c = circle.centre;
  Point u1{(p1.x - c.x) / circle.radius, (p1.y - c.y) / circle.radius};
  Point u2{(p2.x - c.x) / circle.radius, (p2.y - c.y) / circle.radius};
  double dot = u1.x * u2.x + u1.y * u2.y;
  dot = std::fmax(-1.0, std::fmin(1.0, dot));  // rounding must not take sqrt below 0
  double ch = std::sqrt((1.0 + dot) / 2.0);
  double sh = std::sqrt((1.0 - dot) / 2.0);
  // ch and sh are the cosine and sine of half the angle. Beyond a half turn the cosine must be
  // negative: from (1,0) to (0,-1) on the unit circle the sweep is 270 degrees, ch becomes -0.707
  // and the result is (-0.707,0.707).
  if (u2.y * u1.x - u2.x * u1.y < 0.0) ch = -ch;
  out = {c.x + circle.radius * (ch * u1.x - sh * u1.y), c.y + circle.radius * (sh * u1.x + ch * u1.y)};
}

int CircleInsideCircle(const CircleData& c1, const CircleData& c2) {
  // Touching from inside and equal circles count; the result does not tell which circle is the
  // inner one.
  return PointDistance(c1.centre, c2.centre) <= std::fabs(c1.radius - c2.radius) ? 1 : 0;
}

int IsTangentJoint(const Element* e1, const Element* e2, const Point& p) {
  const Element* b1 = e1->pfElem.base;
  const Element* b2 = e2->pfElem.base;
  if (b1 == nullptr || b2 == nullptr) return 0;
  bool known1 = b1->kind == kLineKind || b1->kind == kCircleKind;
  bool known2 = b2->kind == kLineKind || b2->kind == kCircleKind;
  if (!known1 || !known2 || (b1->kind == kLineKind && b2->kind == kLineKind)) return 0;
  if ((b1->kind == kCircleKind && b1->circle.radius == 0.0) ||
      (b2->kind == kCircleKind && b2->circle.radius == 0.0)) {
    return 0;
  }
  Point u1 = UnitDirectionAt(e1, p);
  Point u2 = UnitDirectionAt(e2, p);
  // Directions of travel are compared, so a path that doubles back on itself is not tangent.
  return std::fabs(u1.x - u2.x) < kCoincidenceTolerance &&
                 std::fabs(u1.y - u2.y) < kCoincidenceTolerance
             ? 1
             : 0;
}

int ProjectPointOnElement(const Element* element, Point& point, double tol) {
  if (element == nullptr) return 0;
  switch (element->kind) {
    case kPointKind: {
      const Point& q = element->point.position;
      if (tol >= 0.0 && (std::fabs(point.x - q.x) > tol || std::fabs(point.y - q.y) > tol)) return 0;
      point = q;
      return 1;
    }
    case kLineKind: {
      const LineData& l = element->line;
      if (tol >= 0.0 && std::fabs(Side(point, l)) > tol) return 0;
      double t = point.x * l.cos + point.y * l.sin;
      // The line counts as endless here: t may lie beyond t1 or t2.
      point = {t * l.cos - l.d * l.sin, l.d * l.cos + t * l.sin};
      return 1;
    }
    case kCircleKind: {
      const CircleData& c = element->circle;
      double r = PointDistance(point, c.centre);
      // A point in the centre has no direction to move in, so it fails even without a limit; the
      // ends of an arc are ignored. With radius 5 around the origin, (6,8) moves to (3,4).
      if ((tol < 0.0 || std::fabs(r - c.radius) <= tol) && std::fabs(r) > kCoincidenceTolerance) {
        point = {c.centre.x + (point.x - c.centre.x) * c.radius / r,
                 c.centre.y + (point.y - c.centre.y) * c.radius / r};
        return 1;
      }
      return 0;
    }
    default:
      return 0;
  }
}

int SnapToLineEnd(const Element* element, Point& point, double tol, bool nearestEnd) {
  const LineData& l = element->line;
  int code = PointOnLineTest(point, l, tol);
  if (code == kPosStart) {
    point = l.start;
  } else if (code == kPosEnd) {
    point = l.end;
  } else if (code == kPosBetween && nearestEnd) {
    // An endless line also reports kPosBetween and so snaps to its stored ends; at equal distance
    // the end wins.
    if (PointDistance(point, l.start) < PointDistance(point, l.end)) {
      point = l.start;
      return kPosStart;
    }
    point = l.end;
    return kPosEnd;
  }
  return code;
}

int SnapToArcEnd(const Element* element, Point& point, double tol, bool nearestEnd) {
  const CircleData& c = element->circle;
  int code = PointOnCircleTest(point, c, tol, true);
  switch (code) {
    case kPosStart:
      point = c.start;
      return kPosStart;
    case kPosEnd:
      point = c.end;
      return kPosEnd;
    case kPosBetween:
      if (!nearestEnd) return kPosBetween;
      if (PointDistance(point, c.start) < PointDistance(point, c.end)) {
        point = c.start;
        return kPosStart;
      }
      point = c.end;
      return kPosEnd;
    // Takes in the centre code as well as kPosOff, so a point at the centre reports 0 and stays
    // put.
    default:
      return 0;
  }
}

}  // namespace korv
