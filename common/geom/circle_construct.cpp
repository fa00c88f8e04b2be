/*
 * Builds circles and arcs from tangency, points and radii in two layers. The solvers take plain
 * geometry, fill a CircleData and return 0 for no solution; those for a given radius read it from
 * the output circle, so it must be set before the call. The Create functions append an element to
 * the design, let a solver write straight into its circle, and pass it to Keep, which returns it
 * or takes it out again. Pick points choose among the several circles that meet the same
 * conditions. The line formulas work in the line's own frame: u = x·cos + y·sin runs along it, v =
 * y·cos - x·sin across it, and the line is v = d.
 */
#include "common/geom/circle_construct.h"

#include <cmath>

#include "common/geom/intersect.h"
#include "common/geom/line_construct.h"
#include "common/geom/numeric.h"
#include "common/geom/predicates.h"
#include "common/model/design_database.h"

namespace korv {

namespace {

// A point exactly on the line counts as the positive side. The result is used as a factor on the
// radius, so a zero here would cancel the offset altogether.
double SideSign(const Point& p, const LineData& line) {
  int s = SignOf(LineSide(p, line));
  return s == 0 ? 1.0 : static_cast<double>(s);
}

// Works on a copy, so the caller's line keeps its ends. Corners are wanted even where two drawn
// lines stop short of each other.
LineData Endless(const LineData& line) {
  LineData copy = line;
  copy.segment = 0;
  return copy;
}

bool Finite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Covers the ends as well as the centre and radius, so a solver that divides by almost nothing is
// caught whichever value it spoils.
bool FiniteCircle(const CircleData& c) {
  return std::isfinite(c.radius) && Finite(c.centre) && Finite(c.start) && Finite(c.end);
}

// The point where a circle about `centre` with radius r touches circle c.
Point TouchPoint(const CircleData& c, const Point& centre, double r) {
  // The touch lies on the line through both centres, on one side of c or the other; the side whose
  // distance from centre comes closer to r wins. With c of radius 5 at (0,0) and centre (3,0), r =
  // 2 gives (5,0), while r = 8 gives (-5,0), where the new circle encloses c.
  double dist = PointDistance(centre, c.centre);
  // Coincident centres have no direction, so the x axis stands in and the division by zero is
  // avoided.
  Point unit{1.0, 0.0};
  if (dist > 0.0) unit = {(centre.x - c.centre.x) / dist, (centre.y - c.centre.y) / dist};
  Point nearSide{c.centre.x + unit.x * c.radius, c.centre.y + unit.y * c.radius};
  Point farSide{c.centre.x - unit.x * c.radius, c.centre.y - unit.y * c.radius};
  double nearError = std::fabs(PointDistance(nearSide, centre) - r);
  double farError = std::fabs(PointDistance(farSide, centre) - r);
  return farError < nearError ? farSide : nearSide;
}

// Foot of a point on a line.
Point Foot(const LineData& line, const Point& p) {
  double t = p.x * line.cos + p.y * line.sin;
  return LinePoint(line, t, line.d);
}

// The element is in the design from this moment, before anything is solved, so each path after it
// has to end in Keep. The radius is stored first because the radius solvers read it from the
// circle.
Element* NewCircle(DesignDatabase& design, double radius, std::uint8_t arc) {
  Element* e = AppendElement(design, kCircleKind);
  e->circle.radius = radius;
  e->circle.arc = arc;
  return e;
}

// Keeps the element when the solver found a solution with finite geometry;
// otherwise releases it.
Element* Keep(DesignDatabase& design, Element* e, bool solved) {
  if (solved && FiniteCircle(e->circle)) return e;
  // After the release the caller must not touch e again; the null result tells it that nothing was
  // added.
  ReleaseElement(design, e);
  return nullptr;
}

double PickTolerance(DesignDatabase& design) { return Hooks(design).PickTolerance(); }

}  // namespace

// Writes the centre and radius and leaves start, end and arc as they were.
std::int16_t CircleCentreTangentLine(const LineData& line, const Point& centre, CircleData& out) {
  out.centre = centre;
  out.radius = std::fabs(LineSide(centre, line));
  return 1;
}

std::int16_t CircleCentreTangentCircle(const CircleData& circle, const Point& centre,
                                       const Point& pick, CircleData& out) {
  double dist = PointDistance(centre, circle.centre);
  double a1 = DirectionAngle(pick, circle.centre);
  double a2 = DirectionAngle(centre, circle.centre);
  out.centre = centre;
  // The angle between pick and new centre, seen from the circle's centre, decides which side is
  // touched. For a circle of radius 5 with the new centre 12 away, a pick within a quarter turn of
  // that centre gives 12 - 5 = 7, and one on the far side gives 12 + 5 = 17.
  out.radius = SweepAngle(a1, a2, 0) < PI * 0.5 ? std::fabs(dist - circle.radius) : dist + circle.radius;
  return 1;
}

std::int16_t SetConcentricCircle(const Point* side, const CircleData& circle, CircleData& out,
                                 double distance) {
  // Without a side point the distance is signed: positive grows the circle, negative shrinks it.
  double radius = circle.radius + distance;
  if (side != nullptr) {
    double sideDistance = PointDistance(*side, circle.centre);
    // With a side point the sign comes from where that point lies: radius 10 and distance 3 give
    // 13 for a point outside or on the circle, 7 for one inside. A distance of practically zero
    // means the new circle passes through the side point itself.
    if (std::fabs(distance) >= kCoincidenceTolerance) {
      radius = sideDistance >= circle.radius ? circle.radius + distance : circle.radius - distance;
    } else {
      radius = sideDistance;
    }
  }
  // An inward distance larger than the radius has no circle, such as 10 - 12 = -2. This returns
  // before out is written.
  if (radius < 0.0) return 0;
  out.arc = 0;
  out.centre = circle.centre;
  out.radius = radius;
  out.start = {circle.centre.x + radius, circle.centre.y};
  out.end = out.start;
  return 1;
}

// Scales both ends about the centre so that they keep their angles and an arc keeps its sweep.
void SetCircleRadius(Element* circle, double radius) {
  CircleData& c = circle->circle;
  // With no radius the ends have no direction to keep and the factor would divide by zero, so both
  // go to angle zero.
  if (c.radius == 0.0) {
    c.start = {c.centre.x + radius, c.centre.y};
    c.end = c.start;
  } else {
    double f = radius / c.radius;
    c.start = {c.centre.x + (c.start.x - c.centre.x) * f, c.centre.y + (c.start.y - c.centre.y) * f};
    c.end = {c.centre.x + (c.end.x - c.centre.x) * f, c.centre.y + (c.end.y - c.centre.y) * f};
  }
  // Must come last, since the factor above needs the old radius.
  c.radius = radius;
}

// Needs a line with ends; an endless one has no midpoint, and out is then left alone.
bool PerpendicularBisector(const LineData& line, LineData& out) {
  if (line.segment == 0) return false;
  Point m{};
  MidPoint(m, line.start, line.end);
  Point h{(line.end.x - line.start.x) / 2.0, (line.end.y - line.start.y) / 2.0};
  // The half vector turned a quarter both ways gives two points on the bisector. For (0,0) to
  // (4,0) the midpoint is (2,0) and the result runs from (2,-2) to (2,2).
  SetLineFromPoints(out, {m.x + h.y, m.y - h.x}, {m.x - h.y, m.y + h.x});
  out.segment = line.segment;
  return true;
}

std::int16_t CircleThroughThreePoints(const Point& p1, const Point& p2, const Point& p3,
                                      CircleData& out) {
  LineData a{};
  LineData b{};
  a.segment = 1;
  b.segment = 1;
  bool madeA = SetLineFromPoints(a, p1, p2) != 0;
  bool madeB = SetLineFromPoints(b, p2, p3) != 0;
  if (madeA && madeB) {
    // Cross product of the two chord directions: positive when p1, p2, p3 turn counterclockwise.
    // The ends are swapped on a negative turn, so that going counterclockwise from start to end
    // passes p2.
    double turn = a.cos * b.sin - a.sin * b.cos;
    LineData bisA{};
    LineData bisB{};
    PerpendicularBisector(a, bisA);
    PerpendicularBisector(b, bisB);
    Point centre{};
    // The centre is equally far from all three points, so it lies on both bisectors. For (0,0),
    // (2,0), (2,2) they cross at (1,1). Points on one straight line give parallel bisectors and no
    // circle.
    if (IntersectLineLine(bisA, bisB, centre) == kCrossNone) return 0;
    out.centre = centre;
    out.radius = PointDistance(p1, centre);
    out.start = turn < 0.0 ? p3 : p1;
    out.end = turn < 0.0 ? p1 : p3;
  } else if (madeB) {  // p1 and p2 coincide: p2–p3 is a diameter
    MidPoint(out.centre, p2, p3);
    out.radius = PointDistance(p2, p3) / 2.0;
    out.start = p1;
    out.end = p3;
  } else {  // p2 and p3 coincide: p1–p2 is a diameter
    MidPoint(out.centre, p1, p2);
    out.radius = PointDistance(p1, p2) / 2.0;
    out.start = p1;
    out.end = p3;
  }
  // Three coincident points make no circle.
  return out.radius > kCoincidenceTolerance ? 1 : 0;
}

std::int16_t CircleTangentTwoLines(const LineData& l0, const LineData& l1, const Point& pick0,
                                   const Point& pick1, CircleData& out, double tol) {
  // Parallel lines, running the same way or opposite ways, have no corner to fit a circle into.
  if ((l0.cos == l1.cos && l0.sin == l1.sin) || (l0.cos == -l1.cos && l0.sin == -l1.sin)) return 0;
  Point corner{};
  if (IntersectLineLine(Endless(l0), Endless(l1), corner) == kCrossNone) return 0;
  double r = out.radius;
  double uCorner = corner.x * l0.cos + corner.y * l0.sin;
  // The two lines form four sectors. s1 says which way along l0 from the corner the first pick
  // lies, s2 on which side of l0 the second pick lies; together they name the sector.
  double s1 = (pick0.x * l0.cos + pick0.y * l0.sin) >= uCorner ? 1.0 : -1.0;
  double s2 = (pick1.y * l0.cos - pick1.x * l0.sin) >= l0.d ? 1.0 : -1.0;
  // Rays of the sector: along l0 towards the first pick, along l1 towards
  // the second pick's side of l0.
  double dv1 = l1.sin * l0.cos - l1.cos * l0.sin;
  // dv1 is how far one step along l1 moves across l0. Its sign turns ray1 round where needed, so
  // that it leaves the corner on the second pick's side.
  double k = s2 * (dv1 >= 0.0 ? 1.0 : -1.0);
  Point ray0{s1 * l0.cos, s1 * l0.sin};
  Point ray1{k * l1.cos, k * l1.sin};
  double cosAlpha = ray0.x * ray1.x + ray0.y * ray1.y;
  double sinHalf = std::sqrt(std::fmax(0.0, (1.0 - cosAlpha) / 2.0));
  double cosHalf = std::sqrt(std::fmax(0.0, (1.0 + cosAlpha) / 2.0));
  // Rays that fall together leave no angle, and the next line would divide by zero.
  if (sinHalf <= 0.0) return 0;
  // Distance from corner to touch is r divided by the tangent of half the angle. With the x and y
  // axes, picks (5,0) and (0,5) and r = 2, the half angle is 45 degrees, t = 2, the touches are
  // (2,0) and (0,2), and the centre is (2,2).
  double t = r / sinHalf * cosHalf;
  Point touch0{corner.x + t * ray0.x, corner.y + t * ray0.y};
  Point touch1{corner.x + t * ray1.x, corner.y + t * ray1.y};
  out.centre = {touch0.x + r * s2 * -l0.sin, touch0.y + r * s2 * l0.cos};
  out.start = touch1;
  out.end = touch0;
  if (!FiniteCircle(out)) return 0;
  bool onLines = (PointOnLineTest(out.end, l0, tol) != kPosOff &&
                  PointOnLineTest(out.start, l1, tol) != kPosOff) ||
                 (PointOnLineTest(out.start, l0, tol) != kPosOff &&
                  PointOnLineTest(out.end, l1, tol) != kPosOff);
  // 1 means the touches lie on the lines as drawn, within tol; 2 means the circle is valid but a
  // touch misses them. Callers here accept both.
  return onLines ? 1 : 2;
}

std::int16_t CircleTangentLineCircle(const LineData& line, const CircleData& circle,
                                     const Point& pickOnLine, const Point& pickOnCircle,
                                     CircleData& out, double tol) {
  const double r = out.radius;
  const double R = circle.radius;
  const double d = line.d;
  const Point& c = circle.centre;
  double uc = c.x * line.cos + c.y * line.sin;
  double vc = c.y * line.cos - c.x * line.sin;
  double up = pickOnLine.x * line.cos + pickOnLine.y * line.sin;
  double uq = pickOnCircle.x * line.cos + pickOnCircle.y * line.sin;
  double vq = pickOnCircle.y * line.cos - pickOnCircle.x * line.sin;

  // True when the line crosses the circle; h then becomes half the chord cut off, measured along
  // the line from uc.
  bool cuts = vc - R < d && d <= vc + R;
  double h = 0.0;
  if (cuts) {
    if (!SafeSqrt(R * R - (d - vc) * (d - vc), 2.0 * R, h)) return 0;
    // The line just touches the circle, so the chord has no length. Taking the centre's v in place
    // of the pick's puts the new circle on the side where the old one lies.
    if (std::fabs(h) < kCoincidenceTolerance) vq = vc;
  }
  // The gap between line and circle is wider than the new diameter. With R = 5, vc = 0 and d = 12
  // the gap is 7, so r = 3 cannot bridge it.
  if (d - (vc + R) > 2.0 * r || (vc - R) - d > 2.0 * r) return 0;
  bool betweenCuts = cuts && up > uc - h && up < uc + h;
  if (betweenCuts && vq != vc) {
    // A line pick on the chord asks for a circle inside, which must fit the part of the circle on
    // the picked side. With R = 5, vc = 0 and d = 3 that part is 2 high above the line and 8
    // below, so r = 2 is refused above and allowed below.
    if ((vq > d && vc + R - d < 2.0 * r) || (vq < d && d - (vc - R) < 2.0 * r)) return 0;
  }
  // su picks the side of the old centre along the line, sv the side of the line, and sc whether
  // the circles touch from outside (+1) or one lies within the other (-1).
  double su = uc <= up ? 1.0 : -1.0;
  double sv = d <= vq ? 1.0 : -1.0;
  double sc = 0.0;
  if (cuts) {
    sc = betweenCuts ? -1.0 : 1.0;
  } else if ((d > vc + R && d - (vc - R) > 2.0 * r) || (d < vc - R && (vc + R) - d > 2.0 * r)) {
    sc = 1.0;
  } else {
    // Here the new circle is large enough to reach over the old one, so both kinds of touch are
    // possible. Picks on the same side of the centre choose the outer touch, others the enclosing
    // one.
    sc = ((up < uc && uq < uc) || (up > uc && uq > uc)) ? 1.0 : -1.0;
  }
  double centreDistance = R + sc * r;
  // Equal radii with an inner touch would put both circles on one centre, and the touch point
  // below divides by this value.
  if (centreDistance == 0.0) return 0;
  double v = d + sv * r;
  double along = 0.0;
  // The new centre is r from the line and |R + sc·r| from the old centre, which leaves a right
  // triangle. For the x axis, a circle of radius 3 at (0,5), r = 2 and picks up and to the right:
  // v = 2, along = sqrt(25 - 9) = 4, centre (4,2).
  if (!SafeSqrt(centreDistance * centreDistance - (v - vc) * (v - vc),
                std::fabs(centreDistance) + std::fabs(v - vc), along)) {
    return 0;
  }
  double u = uc + su * along;
  out.centre = LinePoint(line, u, v);
  Point onLine = LinePoint(line, u, d);
  Point onCircle{c.x + (out.centre.x - c.x) * R / centreDistance,
                 c.y + (out.centre.y - c.y) * R / centreDistance};
  // Moving to the other side of the old centre mirrors the figure and reverses the order of the
  // touches round the new circle, so the ends swap with the signs.
  if (sc * sv * su > 0.0) {
    out.start = onCircle;
    out.end = onLine;
  } else {
    out.start = onLine;
    out.end = onCircle;
  }
  if (!FiniteCircle(out)) return 0;
  bool touches = PointOnLineTest(onLine, line, tol) != kPosOff &&
                 PointOnCircleTest(onCircle, circle, tol, true) != kPosOff;
  return touches ? 1 : 2;
}

// Gives 1 when neither circle encloses the other and the pair, measured along the line of centres,
// is shorter than the new diameter. Two circles of radius 1 set 4 apart span 6, so radius 4 gives
// 1 and radius 3 gives 0. The creators below run the solver on 0 alone.
int CirclesCanMeet(const CircleData& c1, const CircleData& c2, double radius) {
  double dist = PointDistance(c1.centre, c2.centre);
  bool apart = dist + c1.radius >= c2.radius && dist + c2.radius >= c1.radius;
  return apart && c1.radius + c2.radius + dist < 2.0 * radius ? 1 : 0;
}

std::int16_t ComputeTanTanRadiusCircle(const CircleData& c1, const CircleData& c2, const Point& pick1,
                                       const Point& pick2, const Point* side, CircleData& out) {
  const double r = out.radius;
  const double r1 = c1.radius;
  const double r2 = c2.radius;
  double dist = PointDistance(c1.centre, c2.centre);
  if (dist < kCoincidenceTolerance) return 0;  // concentric: no axis
  LineData axis{};
  SetLineFromPoints(axis, c1.centre, c2.centre);
  LineData reverse{};
  SetLineFromPoints(reverse, c2.centre, c1.centre);

  double a = 0.0;
  double b = 0.0;
  // a and b say whether r is added to or taken from each radius. Circles that meet or are nested
  // take the sign from whether the other circle's pick is outside them; separate ones from each
  // pick's side of the axis.
  if (dist <= r1 + r2) {
    a = PointDistance(pick2, c1.centre) >= r1 ? 1.0 : -1.0;
    b = PointDistance(pick1, c2.centre) >= r2 ? 1.0 : -1.0;
  } else {
    a = SideSign(pick1, axis);
    b = SideSign(pick2, axis);
  }
  double k = 1.0;
  if (side == nullptr) {
    // For a circle wholly inside the other, the smaller one's sign is replaced: picks on the same
    // side of the axis give an outer touch, picks on opposite sides an enclosing one.
    if (dist + r1 < r2) {
      a = SideSign(pick1, axis) * SideSign(pick2, axis);
    } else if (dist + r2 < r1) {
      b = SideSign(pick2, reverse) * SideSign(pick1, reverse);
    }
  } else {
    LineData picks{};
    // If both picks coincide there is no line to judge the side by, and k stays 1.
    if (SetLineFromPoints(picks, pick1, pick2) != 0) k = SideSign(*side, picks);
  }
  // The new centre lies on each circle widened or narrowed by r: radius 5 and r = 2 give 7 or 3. A
  // negative difference, 5 - 8, becomes 3, where the new circle encloses the old. These are copies
  // because the touch points need the original radii.
  CircleData offset1 = c1;
  offset1.radius = std::fabs(r1 + a * k * r);
  CircleData offset2 = c2;
  offset2.radius = std::fabs(r2 + b * k * r);

  Point centre{};
  if (side == nullptr) {
    // centre is filled before the intersection is called: with the pick on the larger circle, or,
    // given a side point, with a point r away from the middle of the two centres on side k.
    centre = r1 <= r2 ? pick2 : pick1;
  } else {
    Point mid{};
    MidPoint(mid, c1.centre, c2.centre);
    centre = {mid.x + k * r * -axis.sin, mid.y + k * r * axis.cos};
  }
  // An offset circle of no radius is a point, which the intersection does
  // not write: the centre then is that point.
  if (offset1.radius < kCoincidenceTolerance) centre = c1.centre;
  if (offset2.radius < kCoincidenceTolerance) centre = c2.centre;
  std::int16_t code = IntersectArcArc(offset1, offset2, centre);
  if (code == kCrossNone) return 0;
  out.centre = centre;
  out.start = TouchPoint(c1, centre, r);
  out.end = TouchPoint(c2, centre, r);
  if (!FiniteCircle(out)) return 0;
  // This is the intersection's own code, so callers should test it for nonzero only.
  return code;
}

std::int16_t CircleThroughTwoPoints(const Point& p1, const Point& p2, const Point& side,
                                    CircleData& out) {
  // A point serves as a circle of no radius, since touching it means passing through it. Both
  // offsets are then r whatever the signs, and side decides the preset centre.
  return ComputeTanTanRadiusCircle(PointCircle(p1), PointCircle(p2), p1, p2, &side, out);
}

std::int16_t CircleTangentThreeLines(const LineData& l1, const LineData& l2, const LineData& l3,
                                     const Point& p1, const Point& p2, const Point& p3,
                                     CircleData& out, double tol) {
  Point x12{};
  Point x23{};
  Point x13{};
  bool meet12 = IntersectLineLine(Endless(l1), Endless(l2), x12) != kCrossNone;
  bool meet23 = IntersectLineLine(Endless(l2), Endless(l3), x23) != kCrossNone;
  // Each corner: its point, outer line and pick, middle line and pick.
  struct Corner {
    Point at;
    const LineData* outer;
    Point outerPick;
    const LineData* middle;
    Point middlePick;
  };
  Corner first{};
  Corner second{};
  // The middle line has to cross both others. If l1 and l2 are parallel l3 takes that place, and
  // if l2 and l3 are parallel l1 does; three parallel lines fail.
  if (meet12 && meet23) {
    first = {x12, &l1, p1, &l2, p2};
    second = {x23, &l3, p3, &l2, p2};
  } else if (!meet12) {
    if (IntersectLineLine(Endless(l1), Endless(l3), x13) == kCrossNone) return 0;
    Point x32{};
    if (IntersectLineLine(Endless(l3), Endless(l2), x32) == kCrossNone) return 0;
    first = {x13, &l1, p1, &l3, p3};
    second = {x32, &l2, p2, &l3, p3};
  } else {
    if (IntersectLineLine(Endless(l1), Endless(l3), x13) == kCrossNone) return 0;
    first = {x12, &l2, p2, &l1, p1};
    second = {x13, &l3, p3, &l1, p1};
  }
  LineData bisectors[2];
  int index = 0;
  for (const Corner* corner : {&first, &second}) {
    CircleData unit{};
    unit.radius = 1.0;
    // A circle of radius 1 in the picked sector gives a second point on that corner's bisector. A
    // result of 2 is fine here, as the trial circle may touch beyond a short line's end.
    if (CircleTangentTwoLines(*corner->outer, *corner->middle, corner->outerPick, corner->middlePick,
                              unit, tol) == 0) {
      return 0;
    }
    if (SetLineFromPoints(bisectors[index], corner->at, unit.centre) == 0) return 0;
    ++index;
  }
  Point centre{};
  // The crossing of the bisectors is equally far from all three lines. For a triangle with corners
  // (0,0), (4,0), (0,3) and picks on its sides it is (1,1), with radius 1.
  if (IntersectLineLine(bisectors[0], bisectors[1], centre) == kCrossNone) return 0;
  out.centre = centre;
  out.radius = std::fabs(LineSide(centre, *first.outer));
  // Written as a negated comparison so that a radius that is not a number is rejected too.
  if (!(out.radius > kCoincidenceTolerance)) return 0;
  Point onL1 = Foot(l1, centre);
  Point onL3 = Foot(l3, centre);
  double turn = SweepAngle(DirectionAngle(p1, p2), DirectionAngle(p2, p3), +1);
  if (turn >= PI) {
    out.start = onL3;
    out.end = onL1;
  } else {
    out.start = onL1;
    out.end = onL3;
  }
  return FiniteCircle(out) ? 1 : 0;
}

std::int16_t CircleFromPoints(CircleData& circle) {
  double half = PointDistance(circle.start, circle.end) / 2.0;
  double r = circle.radius;
  if (half > r) return 0;
  // Adds the angle between chord and radius to the chord's direction, which puts the centre left
  // of start to end. From (0,0) to (6,0) with r = 5 the half chord is 3 and the centre (3,4). The
  // test above keeps the root real.
  double phi = DirectionAngle(circle.start, circle.end) + std::atan2(std::sqrt(r * r - half * half), half);
  circle.centre = {circle.start.x + r * std::cos(phi), circle.start.y + r * std::sin(phi)};
  return 1;
}

std::int16_t MakeArcFromEnds(const Point& start, const Point& end, const Point& centre,
                             CircleData& out, double direction) {
  double rs = PointDistance(start, centre);
  double re = PointDistance(end, centre);
  // Both ends must be equally far from the centre, within tolerance, and not on it; the radius is
  // then taken from the start.
  if (std::fabs(rs - re) >= kCoincidenceTolerance || rs < kCoincidenceTolerance || re < kCoincidenceTolerance) return 0;
  out.centre = centre;
  out.radius = rs;
  if (SignOf(direction) == 1) {
    out.start = start;
    out.end = end;
  } else {
    out.start = end;
    out.end = start;
  }
  // Identical ends mean a full circle, not an arc of no length. The comparison is exact.
  out.arc = (start.x == end.x && start.y == end.y) ? 0 : 1;
  return 1;
}

// ---------------------------------------------------------------------------
// Element layer

Element* CreateCircle(DesignDatabase& design, const Point& centre, double radius) {
  Element* e = NewCircle(design, radius, 0);
  e->circle.centre = centre;
  e->circle.start = {centre.x + radius, centre.y};
  e->circle.end = e->circle.start;
  return Keep(design, e, true);
}

// Nothing is solved: centre, ends and radius are stored as given and checked for being finite, so
// the caller must pass values that agree with each other.
Element* CreateArcThreePoints(DesignDatabase& design, const Point& centre, const Point& start,
                              const Point& end, double radius) {
  Element* e = NewCircle(design, radius, 1);
  e->circle.centre = centre;
  e->circle.start = start;
  e->circle.end = end;
  return Keep(design, e, true);
}

// The pick matters for a circle alone, where it chooses the near or far touch. A null tangent or
// one of another kind ends with the element released.
Element* CreateCircleCentreTangent(DesignDatabase& design, const Element* tangent,
                                   const Point& centre, const Point& pick, std::uint8_t arc) {
  Element* e = NewCircle(design, 0.0, arc);
  bool solved = false;
  if (tangent != nullptr && tangent->kind == kLineKind) {
    solved = CircleCentreTangentLine(tangent->line, centre, e->circle) != 0;
  } else if (tangent != nullptr && tangent->kind == kCircleKind) {
    solved = CircleCentreTangentCircle(tangent->circle, centre, pick, e->circle) != 0;
  }
  return Keep(design, e, solved);
}

Element* CreateCircleTanTanRadius(DesignDatabase& design, const Element* first,
                                  const Element* second, const Point& pick1, const Point& pick2,
                                  double radius, std::int32_t* status, std::uint8_t arc) {
  Element* e = NewCircle(design, radius, arc);
  double tol = PickTolerance(design);
  bool solved = false;
  if (first == nullptr || second == nullptr) return Keep(design, e, false);
  int k1 = first->kind;
  int k2 = second->kind;
  if (k1 == kLineKind && k2 == kLineKind) {
    solved = CircleTangentTwoLines(first->line, second->line, pick1, pick2, e->circle, tol) != 0;
  } else if (k1 == kLineKind && k2 == kCircleKind) {
    solved = CircleTangentLineCircle(first->line, second->circle, pick1, pick2, e->circle, tol) != 0;
  } else if (k1 == kCircleKind && k2 == kLineKind) {
    // The solver wants the line first, so the elements and their picks are swapped together.
    solved = CircleTangentLineCircle(second->line, first->circle, pick2, pick1, e->circle, tol) != 0;
  } else if (k1 == kCircleKind && k2 == kCircleKind) {
    int meet = CirclesCanMeet(first->circle, second->circle, radius);
    // status is written for a pair of circles and left untouched for the other pairs, so the
    // caller should set it beforehand.
    if (status != nullptr) *status = meet;
    if (meet == 0) {
      solved = ComputeTanTanRadiusCircle(first->circle, second->circle, pick1, pick2, nullptr,
                                         e->circle) != 0;
    }
  }
  return Keep(design, e, solved);
}

Element* CreateCircleTangentTwoCircles(DesignDatabase& design, const Element* circle1,
                                       const Element* circle2, const Point& pick1,
                                       const Point& pick2, const Point& side, double radius,
                                       std::uint8_t arc) {
  // Both elements must be non-null circles, as their circle data is read directly.
  Element* e = NewCircle(design, radius, arc);
  bool solved = ComputeTanTanRadiusCircle(circle1->circle, circle2->circle, pick1, pick2, &side,
                                          e->circle) != 0;
  return Keep(design, e, solved);
}

Element* CreateCirclePointCircleRadius(DesignDatabase& design, const Point& point,
                                       const Element* circle, const Point& pick, const Point& side,
                                       double radius, std::uint8_t arc) {
  Element* e = NewCircle(design, radius, arc);
  // The point acts as its own pick. The element must be a non-null circle.
  bool solved = ComputeTanTanRadiusCircle(PointCircle(point), circle->circle, point, pick, &side,
                                          e->circle) != 0;
  return Keep(design, e, solved);
}

Element* CreateCircleLineLineLine(DesignDatabase& design, const Element* l1, const Element* l2,
                                  const Element* l3, const Point& p1, const Point& p2,
                                  const Point& p3, std::uint8_t arc) {
  for (const Element* l : {l1, l2, l3}) {
    // Checked before the element is appended, so there is nothing to release on this path.
    if (l == nullptr || l->kind != kLineKind) return nullptr;
  }
  Element* e = NewCircle(design, 0.0, arc);
  bool solved = CircleTangentThreeLines(l1->line, l2->line, l3->line, p1, p2, p3, e->circle,
                                        PickTolerance(design)) != 0;
  return Keep(design, e, solved);
}

Element* CreateCirclePointPointPoint(DesignDatabase& design, const Point& p1, const Point& p2,
                                     const Point& p3, std::uint8_t arc) {
  Element* e = NewCircle(design, 0.0, arc);
  return Keep(design, e, CircleThroughThreePoints(p1, p2, p3, e->circle) != 0);
}

Element* CreateCirclePointPointRadius(DesignDatabase& design, const Point& p1, const Point& p2,
                                      const Point& side, double radius, std::uint8_t arc) {
  Element* e = NewCircle(design, radius, arc);
  bool solved = CircleThroughTwoPoints(p1, p2, side, e->circle) != 0;
  // An arc keeps the given points as its ends, in the order given, whichever side the centre is
  // on.
  if (solved && arc != 0) {
    e->circle.start = p1;
    e->circle.end = p2;
  }
  return Keep(design, e, solved);
}

Element* CreateCirclePointTanRadius(DesignDatabase& design, const Point& point,
                                    const Element* tangent, const Point& pick, double radius,
                                    std::int32_t* status, std::uint8_t arc) {
  Element* e = NewCircle(design, radius, arc);
  bool solved = false;
  CircleData pointCircle = PointCircle(point);
  if (tangent != nullptr && tangent->kind == kLineKind) {
    // The line solver takes the line's pick first; the point is both the circle to touch and the
    // pick on it.
    solved = CircleTangentLineCircle(tangent->line, pointCircle, pick, point, e->circle,
                                     PickTolerance(design)) != 0;
  } else if (tangent != nullptr && tangent->kind == kCircleKind) {
    int meet = CirclesCanMeet(pointCircle, tangent->circle, radius);
    if (status != nullptr) *status = meet;
    if (meet == 0) {
      solved = ComputeTanTanRadiusCircle(pointCircle, tangent->circle, point, pick, nullptr,
                                         e->circle) != 0;
    }
  }
  return Keep(design, e, solved);
}

Element* CreateConcentricCircle(DesignDatabase& design, const Element* circle, const Point* side,
                                double distance) {
  Element* e = NewCircle(design, 0.0, 0);
  // side may be null, and distance is then signed; circle must not be.
  return Keep(design, e, SetConcentricCircle(side, circle->circle, e->circle, distance) != 0);
}

}  // namespace korv
