#include "common/geom/intersect.h"

#include <cmath>

#include "common/geom/line_construct.h"
#include "common/geom/numeric.h"
#include "common/geom/predicates.h"

namespace korv {

namespace {

// Half-chord of a circle of radius r cut at distance e from its centre: 0
// when the line touches (| |e| − r | < tol); false when there is no real
// root even allowing for rounding.
bool HalfChord(double r, double e, double& h) {
  if (std::fabs(std::fabs(e) - std::fabs(r)) < kCoincidenceTolerance) {
    h = 0.0;
    return true;
  }
  return SafeSqrt(r * r - e * e, std::fabs(r) + std::fabs(e), h);
}

// Half-chord of two crossing circles at distance a from the first centre.
// Deciding "touching" by |a| against r1 alone, as for a line, can put the
// point far off a much smaller second circle (the true half-chord grows like
// sqrt(2·r1·0.0005)); the circles touch when the half-chord itself is below
// the tolerance, so the point then lies within it of both circles.
bool CircleHalfChord(double r1, double a, double& h) {
  if (!SafeSqrt(r1 * r1 - a * a, std::fabs(r1) + std::fabs(a), h)) return false;
  if (h < kCoincidenceTolerance) h = 0.0;
  return true;
}

// The touching point of two circles that meet in one point (within the
// tolerance): halfway between their nearest points on the axis, so it lies
// within half the gap of both. The plain point at distance a from the first
// centre can miss a smaller second circle by more than the tolerance when
// the circles overlap or leave a gap inside the tolerance.
Point TouchingPoint(const Point& c1, double r1, const Point& c2, double r2, const LineData& axis) {
  Point direction{axis.cos, axis.sin};
  Point best1{};
  Point best2{};
  double bestGap = -1.0;
  for (double s1 : {1.0, -1.0}) {
    for (double s2 : {1.0, -1.0}) {
      Point p1{c1.x + s1 * r1 * direction.x, c1.y + s1 * r1 * direction.y};
      Point p2{c2.x + s2 * r2 * direction.x, c2.y + s2 * r2 * direction.y};
      double gap = PointDistance(p1, p2);
      if (bestGap < 0.0 || gap < bestGap) {
        bestGap = gap;
        best1 = p1;
        best2 = p2;
      }
    }
  }
  return {(best1.x + best2.x) * 0.5, (best1.y + best2.y) * 0.5};
}

bool OnArc(const Point& p, const CircleData& c) {
  return c.arc == 0 || ArcPositionTest(p, c, kCoincidenceTolerance) != kPosOff;
}

// The axis from c1 to c2 as a line frame.
LineData Axis(const Point& c1, const Point& c2, double distance) {
  LineData axis{};
  axis.cos = (c2.x - c1.x) / distance;
  axis.sin = (c2.y - c1.y) / distance;
  axis.d = axis.cos * c1.y - axis.sin * c1.x;
  axis.t1 = axis.cos * c1.x + axis.sin * c1.y;
  return axis;
}

}  // namespace

std::int16_t IntersectElements(const Element* first, const Element* second, Point& point) {
  if (first == nullptr || second == nullptr) return kCrossNone;
  int k1 = first->kind;
  int k2 = second->kind;
  if (k1 == kLineKind && k2 == kLineKind) return IntersectLineLine(first->line, second->line, point);
  if (k1 == kLineKind && k2 == kCircleKind) return IntersectLineArc(first->line, second->circle, point);
  if (k1 == kCircleKind && k2 == kLineKind) return IntersectLineArc(second->line, first->circle, point);
  if (k1 == kCircleKind && k2 == kCircleKind) {
    return IntersectArcArc(first->circle, second->circle, point);
  }
  return kCrossNone;
}

std::int16_t IntersectLineLine(const LineData& a, const LineData& b, Point& out) {
  bool same = std::fabs(a.cos - b.cos) < kParallelTolerance && std::fabs(a.sin - b.sin) < kParallelTolerance;
  bool opposite =
      std::fabs(a.cos + b.cos) < kParallelTolerance && std::fabs(a.sin + b.sin) < kParallelTolerance;
  if (same || opposite) return kCrossNone;
  double us = b.start.x * a.cos + b.start.y * a.sin;
  double vs = b.start.y * a.cos - b.start.x * a.sin;
  double ue = b.end.x * a.cos + b.end.y * a.sin;
  double ve = b.end.y * a.cos - b.end.x * a.sin;
  double u = us;
  if (std::fabs(ve - vs) >= kCoincidenceTolerance) {
    u = us + (a.d - vs) * (ue - us) / (ve - vs);
  } else {
    // B's defining points lie almost level in A's frame although the lines
    // are not parallel: take the crossing from B's direction, so the point
    // really lies on both lines.
    double du = b.cos * a.cos + b.sin * a.sin;
    double dv = b.sin * a.cos - b.cos * a.sin;
    if (dv != 0.0) u = us + (a.d - vs) * du / dv;
  }
  out = LinePoint(a, u, a.d);
  if (a.segment != 0 && (u <= a.t1 || u >= a.t2)) return kCrossOffSpans;
  if (b.segment != 0) {
    double lo = vs < ve ? vs : ve;
    double hi = vs < ve ? ve : vs;
    if (!(a.d > lo && a.d < hi)) return kCrossOffSpans;
  }
  return kCrossOnSpans;
}

std::int16_t IntersectLineArc(const LineData& line, const CircleData& circle, Point& point) {
  const Point& c = circle.centre;
  double r = circle.radius;
  double uc = c.x * line.cos + c.y * line.sin;
  double vc = c.y * line.cos - c.x * line.sin;
  double e = line.d - vc;
  if (std::fabs(e) >= r + kCoincidenceTolerance) return kCrossNone;
  double h = 0.0;
  if (!HalfChord(r, e, h)) return kCrossNone;
  bool two = std::fabs(h) >= kCoincidenceTolerance;
  double uRef = point.x * line.cos + point.y * line.sin;
  double u = uc;
  if (two) u = uRef > uc ? uc + h : uc - h;
  Point candidate = LinePoint(line, u, line.d);
  point = candidate;
  bool inLine = line.segment == 0 || (u > line.t1 - kCoincidenceTolerance && u < line.t2 + kCoincidenceTolerance);
  bool onSpans = inLine && OnArc(candidate, circle);
  if (two && !onSpans) {
    double other = u == uc + h ? uc - h : uc + h;
    Point second = LinePoint(line, other, line.d);
    if (line.segment != 0 && !(other > line.t1 && other < line.t2)) return kCrossOffSpans;
    if (circle.arc != 0 && ArcPositionTest(second, circle, kCoincidenceTolerance) == kPosOff) return kCrossOffSpans;
    point = second;
    return kCrossOnSpans;
  }
  if (two) return onSpans ? kCrossOnSpans : kCrossOffSpans;
  return onSpans ? kTouchOnSpans : kTouchOffSpans;
}

std::int16_t IntersectArcArc(const CircleData& c1, const CircleData& c2, Point& point) {
  double r1 = c1.radius;
  double r2 = c2.radius;
  double dist = PointDistance(c1.centre, c2.centre);

  // A circle of (almost) no radius is a point lying on the other one or not.
  if (std::fabs(r1) < kCoincidenceTolerance || std::fabs(r2) < kCoincidenceTolerance) {
    const CircleData& other = std::fabs(r1) < kCoincidenceTolerance ? c2 : c1;
    const Point& p = std::fabs(r1) < kCoincidenceTolerance ? c1.centre : c2.centre;
    if (std::fabs(dist - std::fabs(other.radius)) >= kCoincidenceTolerance) return kCrossNone;
    if (other.arc == 0) return kCrossOnSpans;
    return ArcPositionTest(p, other, kCoincidenceTolerance) != kPosOff ? kCrossOnSpans : kCrossOffSpans;
  }

  if (std::fabs(dist) < kCoincidenceTolerance) {
    // Concentric: only arcs of one radius that share an end point meet.
    if (c1.arc == 0 || c2.arc == 0 || std::fabs(r1 - r2) >= kCoincidenceTolerance) return kCrossNone;
    double s1 = DirectionAngle(c1.centre, c1.start);
    double e1 = DirectionAngle(c1.centre, c1.end);
    double s2 = DirectionAngle(c2.centre, c2.start);
    double e2 = DirectionAngle(c2.centre, c2.end);
    double sweep1 = SweepAngle(s1, e1, +1);
    double sweep2 = SweepAngle(s2, e2, +1);
    if (std::fabs(s1 - s2) < kCoincidenceTolerance &&
        std::fabs(sweep1 - sweep2) < kCoincidenceTolerance) return kCrossNone;
    if (!(std::fabs(s1 - e2) < kCoincidenceTolerance) &&
        !(std::fabs(s2 - e1) < kCoincidenceTolerance)) return kCrossNone;
    double ref = DirectionAngle(c2.centre, point);
    point = SweepAngle(s2, ref, +1) < SweepAngle(ref, e2, +1) ? c2.start : c2.end;
    return kCrossOnSpans;
  }

  if (!(dist < r1 + r2 + kCoincidenceTolerance && dist > std::fabs(r1 - r2) - kCoincidenceTolerance)) return kCrossNone;
  LineData axis = Axis(c1.centre, c2.centre, dist);
  double s = (point.y * axis.cos - point.x * axis.sin) >= axis.d ? 1.0 : -1.0;
  double a = (dist * dist + r1 * r1 - r2 * r2) / (2.0 * dist);
  double h = 0.0;
  if (!CircleHalfChord(r1, a, h)) return kCrossNone;
  bool two = std::fabs(h) >= kCoincidenceTolerance;
  double u = axis.t1 + a;
  Point candidate = two ? LinePoint(axis, u, axis.d + s * h)
                        : TouchingPoint(c1.centre, r1, c2.centre, r2, axis);
  point = candidate;
  bool onSpans = OnArc(candidate, c1) && OnArc(candidate, c2);
  if (two && !onSpans) {
    Point second = LinePoint(axis, u, axis.d - s * h);
    if (!OnArc(second, c1) || !OnArc(second, c2)) return kCrossOffSpans;
    point = second;
    return kCrossOnSpans;
  }
  if (two) return onSpans ? kCrossOnSpans : kCrossOffSpans;
  return onSpans ? kTouchOnSpans : kTouchOffSpans;
}

std::int16_t IntersectLineCircleBoth(const LineData& line, const CircleData& circle, Point& out1,
                                     Point& out2) {
  const Point& c = circle.centre;
  double r = circle.radius;
  double uc = c.x * line.cos + c.y * line.sin;
  double vc = c.y * line.cos - c.x * line.sin;
  double e = line.d - vc;
  if (std::fabs(e) >= r + kCoincidenceTolerance) return 0;
  double h = 0.0;
  if (!HalfChord(r, e, h)) return 0;
  out1 = LinePoint(line, uc - h, line.d);
  out2 = LinePoint(line, uc + h, line.d);
  return std::fabs(h) >= kCoincidenceTolerance ? 2 : 1;
}

std::int16_t IntersectCircleCircleBoth(const CircleData& c1, const CircleData& c2, Point& out1,
                                       Point& out2) {
  double r1 = c1.radius;
  double r2 = c2.radius;
  double dist = PointDistance(c1.centre, c2.centre);
  if (dist == 0.0) return 0;
  if (!(dist < r1 + r2 + kCoincidenceTolerance && dist > std::fabs(r1 - r2) - kCoincidenceTolerance)) return 0;
  LineData axis = Axis(c1.centre, c2.centre, dist);
  double a = (dist * dist + r1 * r1 - r2 * r2) / (2.0 * dist);
  double h = 0.0;
  if (!CircleHalfChord(r1, a, h)) return 0;
  double u = axis.t1 + a;
  if (h < kCoincidenceTolerance) {
    out1 = TouchingPoint(c1.centre, r1, c2.centre, r2, axis);
    out2 = out1;
    return 1;
  }
  out1 = LinePoint(axis, u, axis.d + h);
  out2 = LinePoint(axis, u, axis.d - h);
  return 2;
}

}  // namespace korv
