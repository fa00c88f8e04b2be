// Circle statements. Each circle is filed with the direction the macro
// gives it (+1 counterclockwise, -1 clockwise, 0 for radius 0), which the
// tangent constructions read to choose between their solutions. A signed
// radius or a reference written with "-" turns the choice to the other
// side.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/geom/circle_construct.h"
#include "common/geom/circle_touching.h"
#include "common/geom/intersect.h"
#include "common/geom/line_construct.h"
#include "common/geom/numeric.h"
#include "common/model/tolerances.h"
#include "design/macro/gtl_macro.h"
#include "design/macro/macro_geometry.h"

namespace korv {

namespace {

Point Polar(double magnitude, double angleDegrees) {
  const double a = DegreesToRadians(angleDegrees);
  return {magnitude * std::cos(a), magnitude * std::sin(a)};
}

Point Mid(const Point& a, const Point& b) { return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5}; }

// The guesses of a circle tangent to a line and a circle: on the line and
// on the circle. e is +1 when the line is named first, -1 when the circle
// is; sl and sc are the signs of the two references.
void LineCircleGuesses(const Element& line, const MacroCircleHolder& circle, int e, int sl, int sc,
                       double signedRadius, Point& onLine, Point& onCircle) {
  const CircleData& c = circle.element->circle;
  const int turn = SignOf(static_cast<double>(sc * circle.direction));
  Point p1{}, p2{};
  if (IntersectLineCircleBoth(line.line, c, p1, p2) != 0) {
    // v multiplies the signs of both references, the circle's direction, the radius and the order,
    // so turning one of them over moves the choice to the other crossing. A circle filed with
    // direction 0 makes v 0 and takes p2.
    const int v = sc * circle.direction * SignOf(signedRadius) * sl * e;
    const Point p = v >= 0 ? p2 : p1;
    // Both guesses are moved off the crossing by a quarter of the chord: along the line by q, and
    // round the circle by the angle whose arc is q. With a chord of 8 and a radius of 5, q is 2
    // and the angle 0.4. A circle of almost no radius keeps the crossing, which avoids dividing by
    // zero.
    const double q = PointDistance(p1, p2) / 4.0;
    onLine = Offset(p, LineUnit(line), -e * sl * q);
    onCircle = c.radius > kCoincidenceTolerance ? TurnAbout(p, c.centre, e * turn * q / c.radius) : p;
    return;
  }
  // The line misses the circle: start from the circle's point that faces
  // the line and turn it a quarter turn, the way the circle's direction
  // and the order of the references say; the line guess is the foot of
  // the centre.
  const double side = LineSide(c.centre, line.line) > c.radius ? 1.0 : -1.0;
  // For a line along the x axis and a circle of radius 2 about (0, 5), side is 1, normal (0, 1),
  // the foot (0, 0) and facing (0, 3).
  const Point normal{-line.line.sin, line.line.cos};
  const double tc = c.centre.x * line.line.cos + c.centre.y * line.line.sin;
  onLine = LinePoint(line.line, tc, line.line.d);
  const Point facing = Offset(c.centre, normal, -side * c.radius);
  onCircle = TurnAbout(facing, c.centre, e * turn * PI * 0.5);
}

// The side guess only decides between candidates that touch equally near:
// its distance counts for this little beside the distance of the touch.
constexpr double kSideGuessWeight = 1e-9;

// A circle of the radius through p touching the circle: of the solutions
// (touching outside or inside) the one whose touching point lies nearest
// the guess on the circle, the side guess deciding between solutions that
// touch equally near. Null when there is none.
Element* CircleThroughPointTouchingCircle(DesignDatabase& design, const Point& p, const CircleData& c,
                                          double radius, const Point& onCircle, const Point& side) {
  struct Candidate {
    Point centre;
    double score;
  };
  std::vector<Candidate> candidates;
  CircleData around = PointCircle(p);
  around.radius = radius;
  // A centre must lie at radius from p and at c.radius + radius (touch outside) or |c.radius -
  // radius| (touch inside) from c.centre, so the candidates are crossings of two circles, four at
  // most.
  for (const double reach : {c.radius + radius, std::fabs(c.radius - radius)}) {
    CircleData ring = c;
    ring.radius = reach;
    Point x1{}, x2{};
    const int n = reach > kCoincidenceTolerance ? IntersectCircleCircleBoth(around, ring, x1, x2) : 0;
    for (int i = 0; i < n; ++i) {
      const Point& centre = i == 0 ? x1 : x2;
      // Where the two circles touch: on the line of the centres.
      const Point u = UnitFromTo(c.centre, centre);
      // The touch lies on the same side of c.centre as the new centre, except when the new circle
      // is the larger and surrounds c. With c.radius 5 and radius 8 the inner reach is 3, and the
      // touch lies 5 behind c.centre, since 3 - 8 = -5.
      const double k = reach == c.radius + radius || radius < c.radius ? 1.0 : -1.0;
      const Point touch = Offset(c.centre, u, k * c.radius);
      candidates.push_back({centre, PointDistance(touch, onCircle) + kSideGuessWeight * PointDistance(centre, side)});
    }
  }
  if (candidates.empty()) return nullptr;
  const Candidate* best = &candidates[0];
  for (const Candidate& candidate : candidates) {
    if (candidate.score < best->score) best = &candidate;
  }
  return CreateCircle(design, best->centre, radius);
}

}  // namespace

// Keeps and files its circle itself, unlike the other cases of BuildMacroCircle, and checks the
// number before it creates anything.
int GtlMacro::MakeFilletCircle(int number, double firstLine, double secondLine, double radius) {
  const Element* first = FindLine(firstLine);
  const Element* second = first != nullptr ? FindLine(secondLine) : nullptr;
  if (second == nullptr) return 0;
  if (number < 0 || number > kMaxMacroName) return Fail(kMacroUndefined);
  Point x{};
  if (IntersectLineLine(first->line, second->line, x) == kCrossNone) return Fail(kMacroNoIntersection);
  // The guesses pick one of the four corners at the crossing. With lines along +x and +y, a sweep
  // of PI/2, plain references and radius 2 they are (-2, 0) and (0, 2); radius -2 gives the
  // opposite corner. The signs work crosswise: a "-" on the second line moves the guess on the
  // first.
  const double sweep = SweepAngle(Atan2Positive(first->line.cos, first->line.sin),
                                  Atan2Positive(second->line.cos, second->line.sin), 1);
  const double k1 = sweep <= PI ? -1.0 : 1.0;
  const double k2 = -k1;
  const Point guess1 = Offset(x, LineUnit(*first), SignOfValue(secondLine) * k1 * radius);
  const Point guess2 = Offset(x, LineUnit(*second), SignOfValue(firstLine) * k2 * radius);
  Element* circle = CreateCircleTanTanRadius(*design_, first, second, guess1, guess2, std::fabs(radius), nullptr, 0);
  if (Keep(circle) == 0) return 0;
  FileCircle(number, circle, SignOfValue(radius));
  return 1;
}

// Apart from kCircleLLR, the cases set made and direction and leave keeping and filing to the
// common end. v[0] is the new circle's number; the form's arguments follow in order. References
// are looked up one after another, so the first missing one ends the statement before a circle is
// created.
int GtlMacro::BuildMacroCircle() {
  std::vector<double> v;
  if (!EvaluateAll(v)) return 0;
  int name = 0;
  if (!NameNumber(v[0], name)) return 0;
  DesignDatabase& design = *design_;
  Element* made = nullptr;
  int direction = 0;
  switch (form_->form) {
    case kCircleXYR:
    case kCircleXYRO:
    case kCircleMAR:
    case kCircleMARO: {
      const bool polar = form_->form == kCircleMAR || form_->form == kCircleMARO;
      Point centre = polar ? Polar(v[1], v[2]) : Point{v[1], v[2]};
      if (form_->form == kCircleXYRO || form_->form == kCircleMARO) {
        const MacroOrigin* origin = FindOrigin(v[4]);
        if (origin == nullptr) return 0;
        centre = TransformByOrigin(*origin, centre);
      }
      made = CreateCircle(design, centre, std::fabs(v[3]));
      direction = SignOfValue(v[3]);
      break;
    }
    case kCirclePR: {
      const Element* point = FindPoint(v[1]);
      if (point == nullptr) return 0;
      made = CreateCircle(design, point->point.position, std::fabs(v[2]));
      direction = SignOfValue(v[2]);
      break;
    }
    case kCirclePC: {
      const Element* point = FindPoint(v[1]);
      const MacroCircleHolder* circle = point != nullptr ? FindCircle(v[2]) : nullptr;
      if (circle == nullptr) return 0;
      const CircleData& c = circle->element->circle;
      const Point& p = point->point.position;
      const double dist = PointDistance(p, c.centre);
      Point u = UnitFromTo(p, c.centre);
      if (u.x == 0.0 && u.y == 0.0) u = {1.0, 0.0};
      // From 10 away, a circle of radius 3 is reached at 7 on the near side and, with I2, at 13 on
      // the far side. The far touch files the circle's direction, the near one its reverse.
      const double along = SecondIntersection() ? dist + c.radius : dist - c.radius;
      const Point guess = Offset(p, u, along);
      made = CreateCircleCentreTangent(design, circle->element, p, guess, 0);
      const int sc = SignOfValue(v[2]) * circle->direction;
      direction = SecondIntersection() ? sc : -sc;
      break;
    }
    case kCircleCD: {
      const MacroCircleHolder* circle = FindCircle(v[1]);
      if (circle == nullptr) return 0;
      const int k = SignOfValue(v[1]) * circle->direction;
      made = CreateConcentricCircle(design, circle->element, nullptr, -v[2] * k);
      direction = k;
      break;
    }
    case kCirclePPP: {
      const Element* a = FindPoint(v[1]);
      const Element* b = a != nullptr ? FindPoint(v[2]) : nullptr;
      const Element* c = b != nullptr ? FindPoint(v[3]) : nullptr;
      if (c == nullptr) return 0;
      // The order of the points gives the direction: named backwards, they make the same circle
      // filed the other way. 0 means no turn, as for points in one line, through which no circle
      // passes.
      direction = TurnDirection(a->point.position, b->point.position, c->point.position);
      if (direction == 0) return Fail(kMacroNotPossible);
      made = CreateCirclePointPointPoint(design, a->point.position, b->point.position, c->point.position, 0);
      break;
    }
    case kCirclePPR: {
      const Element* a = FindPoint(v[1]);
      const Element* b = a != nullptr ? FindPoint(v[2]) : nullptr;
      if (b == nullptr) return 0;
      const Point& p1 = a->point.position;
      const Point& p2 = b->point.position;
      if (std::fabs(p1.x - p2.x) < kCoincidenceTolerance && std::fabs(p1.y - p2.y) < kCoincidenceTolerance) {
        return Fail(kMacroNotPossible);
      }
      // From (0, 0) to (10, 0) a radius of 6 puts the guess at (5, 6) and -6 at (5, -6), so the
      // sign picks the side.
      const Point guess = Offset(Mid(p1, p2), LeftNormal(p1, p2), v[3]);
      made = CreateCirclePointPointRadius(design, p1, p2, guess, std::fabs(v[3]), 0);
      direction = SignOfValue(v[3]);
      break;
    }
    case kCircleLLR:
      // MakeFilletCircle has already kept and filed its circle; going on to the common end would
      // pass the null in made to Keep.
      if (MakeFilletCircle(name, v[1], v[2], v[3]) == 0) return 0;
      return 1;
    case kCirclePLR:
    case kCircleLPR: {
      const bool pointFirst = form_->form == kCirclePLR;
      const Element* point = FindPoint(pointFirst ? v[1] : v[2]);
      const Element* line = point != nullptr ? FindLine(pointFirst ? v[2] : v[1]) : nullptr;
      if (line == nullptr) return 0;
      const Point& p = point->point.position;
      const double sl = SignOfValue(pointFirst ? v[2] : v[1]);
      const double shift = sl * std::fabs(v[3]);
      // The guess starts at the foot of the point and moves by the radius along the line, forwards
      // when the point is named first, else back. Point (3, 1), the x axis and radius 2 give (5,
      // 0) or (1, 0).
      const double t = p.x * line->line.cos + p.y * line->line.sin + (pointFirst ? shift : -shift);
      const Point guess = LinePoint(line->line, t, line->line.d);
      made = CreateCirclePointTanRadius(design, p, line, guess, std::fabs(v[3]), nullptr, 0);
      direction = SignOfValue(v[3]);
      break;
    }
    case kCirclePCR:
    case kCircleCPR: {
      const bool pointFirst = form_->form == kCirclePCR;
      const Element* point = FindPoint(pointFirst ? v[1] : v[2]);
      const double circleValue = pointFirst ? v[2] : v[1];
      const MacroCircleHolder* circle = point != nullptr ? FindCircle(circleValue) : nullptr;
      if (circle == nullptr) return 0;
      const CircleData& c = circle->element->circle;
      const Point& p = point->point.position;
      const Point n = LeftNormal(c.centre, p);
      const double k = pointFirst ? SignOfValue(circleValue) : -SignOfValue(circleValue);
      const double r = v[3];
      const Point guess1 = Offset(c.centre, n, k * c.radius);
      Point guess2{0.0, 0.0};
      if (std::fabs(r) > PointDistance(c.centre, p) + c.radius) {
        guess2 = Offset(Mid(c.centre, p), n, pointFirst ? -r : r);
      }
      made = CircleThroughPointTouchingCircle(design, p, c, std::fabs(r), guess1, guess2);
      direction = SignOfValue(r);
      break;
    }
    case kCircleLCR:
    case kCircleCLR: {
      const bool lineFirst = form_->form == kCircleLCR;
      const double lineValue = lineFirst ? v[1] : v[2];
      const double circleValue = lineFirst ? v[2] : v[1];
      const Element* line = FindLine(lineValue);
      const MacroCircleHolder* circle = line != nullptr ? FindCircle(circleValue) : nullptr;
      if (circle == nullptr) return 0;
      Point onLine{}, onCircle{};
      LineCircleGuesses(*line, *circle, lineFirst ? 1 : -1, SignOfValue(lineValue), SignOfValue(circleValue), v[3],
                        onLine, onCircle);
      made = CreateCircleTanTanRadius(design, line, circle->element, onLine, onCircle, std::fabs(v[3]), nullptr, 0);
      direction = SignOfValue(v[3]);
      break;
    }
    case kCircleCCR: {
      const MacroCircleHolder* a = FindCircle(v[1]);
      const MacroCircleHolder* b = a != nullptr ? FindCircle(v[2]) : nullptr;
      if (b == nullptr) return 0;
      const CircleData& ca = a->element->circle;
      const CircleData& cb = b->element->circle;
      const int da = SignOf(static_cast<double>(SignOfValue(v[1]) * a->direction));
      const int db = SignOf(static_cast<double>(SignOfValue(v[2]) * b->direction));
      const double sigma = SignOfValue(v[3]);
      const double dist = PointDistance(ca.centre, cb.centre);
      Point guessA{}, guessB{};
      Point p1{}, p2{};
      if (IntersectCircleCircleBoth(ca, cb, p1, p2) == 2) {
        // The guesses leave the crossing by about a quarter of the chord. The larger radius gives
        // one angle for both circles: chord 8 with radii 5 and 4 gives 0.4.
        const double phi = PointDistance(p1, p2) / 4.0 / std::max(ca.radius, cb.radius);
        // The product is 1 only when db equals sigma * da, so the swapped da and db in the second
        // branch bring the radius's sign into the turn. A direction of 0 takes the first branch.
        if (sigma * da * db < 1) {
          guessA = TurnAbout(p2, ca.centre, -da * phi);
          guessB = TurnAbout(p2, cb.centre, db * phi);
        } else {
          guessA = TurnAbout(p1, ca.centre, -db * phi);
          guessB = TurnAbout(p1, cb.centre, da * phi);
        }
      } else if (dist + cb.radius < ca.radius) {
        // Here and in the next branch n runs from the inner centre to the outer one. The outer
        // circle's guess follows the sign of the radius, the inner one's its own direction.
        const Point n = LeftNormal(cb.centre, ca.centre);
        guessA = Offset(ca.centre, n, sigma * ca.radius);
        guessB = Offset(cb.centre, n, -db * cb.radius);
      } else if (dist + ca.radius < cb.radius) {
        const Point n = LeftNormal(ca.centre, cb.centre);
        guessA = Offset(ca.centre, n, da * ca.radius);
        guessB = Offset(cb.centre, n, -sigma * cb.radius);
      } else {
        // Also takes circles that just touch from inside, since the tests above are strict.
        // Centres (0, 0) and (10, 0), radii 3 and 2, directions 1 and a positive radius give (0,
        // -3) and (10, -2); a negative radius mirrors them.
        const Point n = LeftNormal(ca.centre, cb.centre);
        guessA = Offset(ca.centre, n, -da * sigma * ca.radius);
        guessB = Offset(cb.centre, n, -db * sigma * cb.radius);
      }
      const double radius = std::fabs(v[3]);
      Point side{};
      const bool enclosing = CirclesCanMeet(ca, cb, radius) != 0;
      // Without this guess a null pointer is passed below, not the point left at zero. Centres (0,
      // 0) and (10, 0) with v[3] 20 give (5, 20).
      if (enclosing) side = Offset(Mid(ca.centre, cb.centre), LeftNormal(ca.centre, cb.centre), v[3]);
      made = CreateCircleTouchingTwoCircles(design, ca, cb, guessA, guessB, enclosing ? &side : nullptr, radius,
                                             nullptr, 0);
      direction = SignOfValue(v[3]);
      break;
    }
    default:
      return Fail(kMacroSyntax);
  }
  // Keep comes first and answers 0 for a construction that found nothing, so a failed circle is
  // not filed under the number.
  if (Keep(made) == 0) return 0;
  FileCircle(name, made, direction);
  return 1;
}

}  // namespace korv
