/*
 * Builds lines from points, angles, distances and circles, and stores them in normal form together
 * with their end points. The Set functions work on plain LineData; the Create functions append an
 * element first and let a Set function fill it. Tangents share one path: SetLinePointTangent turns
 * its point into a circle of radius 0, SetLineTangentTwoCircles ranks up to four candidates, and
 * TangentLineForSides solves each one.
 */
#include "common/geom/line_construct.h"

#include <cmath>

#include "common/geom/numeric.h"
#include "common/geom/predicates.h"
#include "common/model/design_database.h"

namespace korv {

double LineSide(const Point& p, const LineData& line) {
  return (p.y * line.cos - p.x * line.sin) - line.d;
}

Point LinePoint(const LineData& line, double t, double d) {
  return {t * line.cos - d * line.sin, t * line.sin + d * line.cos};
}

// Value initialisation leaves radius and arc at 0, so ArcPositionTest takes the result for a full
// circle and accepts it at every position.
CircleData PointCircle(const Point& point) {
  CircleData c{};
  c.centre = point;
  c.start = point;
  c.end = point;
  return c;
}

std::int16_t NormaliseLine(LineData& line) {
  double dx = line.end.x - line.start.x;
  double dy = line.end.y - line.start.y;
  double length = std::hypot(dx, dy);
  // The negated comparison refuses a NaN length too. On 0 the normal form keeps its old values,
  // though SetLineFromPoints has by then replaced the end points.
  if (!(length > kCoincidenceTolerance)) return 0;
  line.cos = dx / length;
  line.sin = dy / length;
  // Since the direction runs from start to end, t1 < t2 holds, and PointOnLineTest relies on it.
  // From (0,2) to (4,2): t1 0, t2 4, d 2.
  line.t1 = line.cos * line.start.x + line.sin * line.start.y;
  line.t2 = line.cos * line.end.x + line.sin * line.end.y;
  line.d = line.cos * line.start.y - line.sin * line.start.x;
  return 1;
}

std::int16_t SetLineFromPoints(LineData& line, const Point& start, const Point& end) {
  line.start = start;
  line.end = end;
  return NormaliseLine(line);
}

std::int16_t SetLinePointAngle(LineData& line, const Point& point, double angleDegrees) {
  double a = DegreesToRadians(angleDegrees);
  double c = std::cos(a);
  double s = std::sin(a);
  line.cos = c;
  line.sin = s;
  line.start = point;
  line.end = {point.x + 100.0 * c, point.y + 100.0 * s};
  line.t1 = c * line.start.x + s * line.start.y;
  line.t2 = c * line.end.x + s * line.end.y;
  line.d = c * line.start.y - s * line.start.x;
  return 1;
}

void SetParallelLine(const Point* side, const LineData& reference, LineData& result, double distance) {
  double offset = distance;
  if (side != nullptr) {
    double s = LineSide(*side, reference);
    // With a side point, distance 0 means a line through that point, and a positive distance goes
    // towards it, or left if the point lies on the line. For a reference at d 2 along the x axis
    // and a point at y 5, distance 1 gives d 3 and distance 0 gives d 5.
    if (distance == 0.0) {
      offset = s;
    } else {
      offset = s < 0.0 ? -distance : distance;
    }
  }
  // Copying first carries over the direction, t1, t2 and the segment flag, so the new ends lie
  // square across from the old ones.
  result = reference;
  result.d = reference.d + offset;
  result.start = LinePoint(result, result.t1, result.d);
  result.end = LinePoint(result, result.t2, result.d);
}

std::int16_t SetLineCircleAngle(LineData& line, Point& point, const CircleData& circle,
                                double angleDegrees, double tol) {
  double a = DegreesToRadians(angleDegrees);
  line.cos = std::cos(a);
  line.sin = std::sin(a);
  const Point& c = circle.centre;
  double tc = c.x * line.cos + c.y * line.sin;
  double dc = c.y * line.cos - c.x * line.sin;
  // The tangent is taken on the side of the centre where the point lies, left on a tie. With
  // centre (0,0), radius 5, angle 0 and point (1,3), the touch point is (0,5).
  double s = (point.y * line.cos - point.x * line.sin) >= dc ? 1.0 : -1.0;
  double r = circle.radius;
  line.d = dc + s * r;
  Point touch = LinePoint(line, tc, line.d);
  std::int16_t result = -1;
  if (circle.arc != 0) {
    // On an arc the touch point may miss the span, so the tangent on the opposite side is tried.
    // If that misses too, the first one stays and -2 is returned.
    if (PointOnCircleTest(touch, circle, tol, true) == kPosOff) {
      Point other = LinePoint(line, tc, dc - s * r);
      if (PointOnCircleTest(other, circle, tol, true) != kPosOff) {
        line.d = dc - s * r;
        touch = other;
      } else {
        result = -2;
      }
    }
  }
  point = touch;
  line.t1 = tc - r;
  line.t2 = tc + r;
  line.start = LinePoint(line, line.t1, line.d);
  line.end = LinePoint(line, line.t2, line.d);
  return result;
}

bool TangentLineForSides(const CircleData& c1, const CircleData& c2, double side1, double side2,
                         const LineData& centreLine, LineData& result) {
  double length = std::fabs(centreLine.t2 - centreLine.t1);
  if (!(length > 0.0)) return false;
  // Equal sides give an outer tangent, opposite sides an inner one. e and f are the sine and
  // cosine of its tilt against the centre line. With radii 1 and 4, both sides 1 and length 5, k
  // is 3, root 4, e 0.6 and f 0.8.
  double k = side2 * c2.radius - side1 * c1.radius;
  double root = 0.0;
  // The radicand is (length - |k|)(length + |k|), so this scale lets the length fall short of |k|
  // by about the coincidence tolerance and still count as touching.
  if (!SafeSqrt(length * length - k * k, length + std::fabs(k), root)) return false;
  double e = k / length;
  double f = root / length;
  Point p1 = LinePoint(centreLine, centreLine.t1 - e * side1 * c1.radius,
                       centreLine.d + f * side1 * c1.radius);
  Point p2 = LinePoint(centreLine, centreLine.t2 - e * side2 * c2.radius,
                       centreLine.d + f * side2 * c2.radius);
  result.segment = 1;
  result.start = p1;
  result.end = p2;
  // The direction comes from e and f, not from p1 to p2, because the two touch points coincide
  // when root is 0.
  result.cos = f * centreLine.cos - e * centreLine.sin;
  result.sin = f * centreLine.sin + e * centreLine.cos;
  result.t1 = result.cos * p1.x + result.sin * p1.y;
  result.t2 = result.cos * p2.x + result.sin * p2.y;
  result.d = result.cos * p1.y - result.sin * p1.x;
  return true;
}

std::int16_t SetLineTangentTwoCircles(const CircleData& c1, const CircleData& c2, const Point& pick1,
                                      const Point& pick2, LineData& result) {
  double length = PointDistance(c1.centre, c2.centre);
  // Rejects a circle inside the other or touching it from inside; concentric circles leave here
  // too, before the division by length.
  if (length <= std::fabs(c1.radius - c2.radius)) return 0;
  LineData centre{};
  centre.cos = (c2.centre.x - c1.centre.x) / length;
  centre.sin = (c2.centre.y - c1.centre.y) / length;
  centre.d = centre.cos * c1.centre.y - centre.sin * c1.centre.x;
  centre.t1 = centre.cos * c1.centre.x + centre.sin * c1.centre.y;
  centre.t2 = centre.t1 + length;
  double sigma1 = centre.d <= (pick1.y * centre.cos - pick1.x * centre.sin) ? 1.0 : -1.0;
  double sigma2 = centre.d <= (pick2.y * centre.cos - pick2.x * centre.sin) ? 1.0 : -1.0;

  // Sides relative to the picked ones: as picked, then the first, the second and both flipped.
  // Ties keep the earlier candidate, and full circles count as hit, so two of them take the first
  // tangent that can be solved.
  static const double kPairs[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  int bestCount = -1;
  LineData best{};
  for (const auto& pair : kPairs) {
    LineData candidate{};
    // A tangent without a real solution (inner tangent of overlapping
    // circles) is no candidate.
    if (!TangentLineForSides(c1, c2, pair[0] * sigma1, pair[1] * sigma2, centre, candidate)) continue;
    int count = (ArcPositionTest(candidate.start, c1, kCoincidenceTolerance) != kPosOff ? 1 : 0) +
                (ArcPositionTest(candidate.end, c2, kCoincidenceTolerance) != kPosOff ? 1 : 0);
    if (count > bestCount) {
      bestCount = count;
      best = candidate;
    }
    if (count == 2) break;
  }
  if (bestCount < 0) return 0;
  result = best;
  return bestCount == 2 ? -1 : -2;
}

std::int16_t SetLinePointTangent(const Point& point, const CircleData& circle, const Point& pick,
                                 LineData& result) {
  // Radius 0 makes the tangent start in the point itself. From (0,0) to a circle at (5,0) with
  // radius 3, picked above, the line ends at (3.2,2.4). A point inside or on the circle gives 0.
  return SetLineTangentTwoCircles(PointCircle(point), circle, point, pick, result);
}

// ---------------------------------------------------------------------------
// Element layer

namespace {

Element* Fail(DesignDatabase& design, Element* element) {
  ReleaseElement(design, element);
  return nullptr;
}

}  // namespace

Element* CreateLineTwoPoints(DesignDatabase& design, const Point& start, const Point& end,
                             std::uint8_t segment) {
  Element* e = AppendElement(design, kLineKind);
  e->line.segment = segment;
  if (SetLineFromPoints(e->line, start, end) == 0) return Fail(design, e);
  return e;
}

Element* CreateParallelLine(DesignDatabase& design, const Element* reference, const Point* side,
                            double distance) {
  Element* e = AppendElement(design, kLineKind);
  SetParallelLine(side, reference->line, e->line, distance);
  return e;
}

Element* CreateLinePointAngle(DesignDatabase& design, const Point& point, double angleDegrees) {
  Element* e = AppendElement(design, kLineKind);
  SetLinePointAngle(e->line, point, angleDegrees);
  e->line.segment = 0;
  return e;
}

Element* CreateLineCircleAngle(DesignDatabase& design, const Element* circle, Point& point,
                               double angleDegrees) {
  Element* e = AppendElement(design, kLineKind);
  SetLineCircleAngle(e->line, point, circle->circle, angleDegrees, Hooks(design).PickTolerance());
  e->line.segment = 0;
  return e;
}

Element* CreateLineCircleCircle(DesignDatabase& design, const Element* circle1,
                                const Element* circle2, const Point& pick1, const Point& pick2,
                                std::uint8_t segment) {
  Element* e = AppendElement(design, kLineKind);
  if (SetLineTangentTwoCircles(circle1->circle, circle2->circle, pick1, pick2, e->line) == 0) {
    return Fail(design, e);
  }
  // Must follow the construction, which copies a whole LineData with segment 1 over the record.
  e->line.segment = segment != 0 ? 1 : 0;
  return e;
}

Element* CreateLinePointCircle(DesignDatabase& design, const Point& point, const Element* circle,
                               const Point& pick, std::uint8_t segment) {
  Element* e = AppendElement(design, kLineKind);
  if (SetLinePointTangent(point, circle->circle, pick, e->line) == 0) return Fail(design, e);
  e->line.segment = segment != 0 ? 1 : 0;
  return e;
}

}  // namespace korv
