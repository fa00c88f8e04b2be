// Point, line and origin statements. Each construction makes its element
// with the element model's services and files it under its name number.
// Directions follow one convention: a circle of direction +1 runs
// counterclockwise, a line from its start to its end, and a reference
// written with "-" takes its element the other way.
#include <cmath>

#include "common/geom/intersect.h"
#include "common/geom/line_construct.h"
#include "common/geom/numeric.h"
#include "common/model/tolerances.h"
#include "design/macro/gtl_macro.h"
#include "design/macro/macro_geometry.h"

namespace korv {

namespace {

// LX and LY lines get this length to each side of zero: LX with Y 5 runs from (-100, 5) to (100,
// 5).
constexpr double kAxisHalfLength = 100.0;

Point Polar(double magnitude, double angleDegrees) {
  const double a = DegreesToRadians(angleDegrees);
  return {magnitude * std::cos(a), magnitude * std::sin(a)};
}

}  // namespace

// Swapping the ends alone would leave cos and sin pointing the old way, and LineUnit and
// LineAngleDegrees read those.
void ReverseLine(Element* line) {
  std::swap(line->line.start, line->line.end);
  NormaliseLine(line->line);
}

// v[0] is the name and v[1] onwards are the arguments in the order of the matched form, so form_
// must be set before the call. Each case only works out a position; the element is created once,
// after the switch, so a failed case adds nothing to the design.
int GtlMacro::BuildMacroPoint() {
  std::vector<double> v;
  if (!EvaluateAll(v)) return 0;
  int name = 0;
  if (!NameNumber(v[0], name)) return 0;
  DesignDatabase& design = *design_;
  Point at{0.0, 0.0};
  switch (form_->form) {
    case kPointXY:
      at = {v[1], v[2]};
      break;
    case kPointXYO: {
      const MacroOrigin* origin = FindOrigin(v[3]);
      if (origin == nullptr) return 0;
      at = TransformByOrigin(*origin, {v[1], v[2]});
      break;
    }
    case kPointMA:
      at = Polar(v[1], v[2]);
      break;
    case kPointMAP: {
      const Element* from = FindPoint(v[3]);
      if (from == nullptr) return 0;
      at = Offset(from->point.position, Polar(v[1], v[2]), 1.0);
      break;
    }
    case kPointLL: {
      const Element* a = FindLine(v[1]);
      // The second lookup runs only if the first succeeded, so the single test of b covers both.
      const Element* b = a != nullptr ? FindLine(v[2]) : nullptr;
      if (b == nullptr) return 0;
      at = {0.0, 0.0};
      if (IntersectElements(a, b, at) == kCrossNone) return Fail(kMacroParallel);
      break;
    }
    case kPointLC: {
      const Element* line = FindLine(v[1]);
      const MacroCircleHolder* circle = line != nullptr ? FindCircle(v[2]) : nullptr;
      if (circle == nullptr) return 0;
      const CircleData& c = circle->element->circle;
      const double d = SecondIntersection() ? -1.0 : 1.0;
      // The starting point passed to IntersectElements lies on the side of the wanted crossing.
      // For a circle at (0, 0) of radius 5 and a line running along +X it is (5, 0), or (-5, 0)
      // with I2.
      at = Offset(c.centre, LineUnit(*line), d * c.radius);
      if (IntersectElements(line, circle->element, at) == kCrossNone) return Fail(kMacroNoIntersection);
      break;
    }
    case kPointC: {
      const MacroCircleHolder* circle = FindCircle(v[1]);
      if (circle == nullptr) return 0;
      at = circle->element->circle.centre;
      break;
    }
    case kPointCC: {
      const MacroCircleHolder* a = FindCircle(v[1]);
      const MacroCircleHolder* b = a != nullptr ? FindCircle(v[2]) : nullptr;
      if (b == nullptr) return 0;
      const CircleData& ca = a->element->circle;
      const CircleData& cb = b->element->circle;
      // Centres this close give no dependable direction for the normal below. The negated form
      // also rejects a NaN distance.
      if (!(PointDistance(ca.centre, cb.centre) >= kCoincidenceTolerance)) return Fail(kMacroConcentric);
      const double d = SecondIntersection() ? -1.0 : 1.0;
      // Without I2 the crossing to the left of the way from the first centre to the second is
      // sought. With centres (0, 0) and (6, 0) and a first radius of 5 the start is (0, 5), and
      // with I2 it is (0, -5). Swapping the two circles therefore swaps the crossings.
      at = Offset(ca.centre, LeftNormal(ca.centre, cb.centre), d * ca.radius);
      if (IntersectElements(a->element, b->element, at) == kCrossNone) return Fail(kMacroNoIntersection);
      break;
    }
    default:
      return Fail(kMacroSyntax);
  }
  Element* point = CreatePoint(design, at);
  // Filed only after Keep accepts it, so the table never receives a refused point.
  if (Keep(point) == 0) return 0;
  tables_.points.Store(name, MacroElementHolder{point});
  return 1;
}

// Direction matters as much as position here, since later statements read the line's angle and
// unit vector. Each case must therefore leave start and end in the intended order before the line
// is kept and filed.
int GtlMacro::BuildMacroLine() {
  std::vector<double> v;
  if (!EvaluateAll(v)) return 0;
  int name = 0;
  if (!NameNumber(v[0], name)) return 0;
  DesignDatabase& design = *design_;
  Element* made = nullptr;
  switch (form_->form) {
    case kLinePP: {
      const Element* a = FindPoint(v[1]);
      const Element* b = a != nullptr ? FindPoint(v[2]) : nullptr;
      if (b == nullptr) return 0;
      made = CreateLineTwoPoints(design, a->point.position, b->point.position, 0);
      break;
    }
    case kLineXYXY:
      made = CreateLineTwoPoints(design, {v[1], v[2]}, {v[3], v[4]}, 0);
      break;
    case kLineLXY: {
      // The sign comes from the token's flag, because an axis keyword has an empty text and so no
      // number to carry it. "-LX" with Y 5 runs from (100, 5) to (-100, 5).
      const double k = statements_[1]->reversed != 0 ? -1.0 : 1.0;
      made = CreateLineTwoPoints(design, {-k * kAxisHalfLength, v[2]}, {k * kAxisHalfLength, v[2]}, 0);
      break;
    }
    case kLineLYX: {
      const double k = statements_[1]->reversed != 0 ? -1.0 : 1.0;
      made = CreateLineTwoPoints(design, {v[2], -k * kAxisHalfLength}, {v[2], k * kAxisHalfLength}, 0);
      break;
    }
    case kLineLD: {
      Element* reference = FindLine(v[1]);
      if (reference == nullptr) return 0;
      // A negative reference flips the side of the offset and then the new line itself. Reference
      // -1 with distance 5 asks for an offset of -5 and reverses the result, so the distance is
      // counted as seen along the reversed line.
      const int k = SignOfValue(v[1]);
      made = CreateParallelLine(design, reference, nullptr, v[2] * k);
      if (made != nullptr && k < 0) ReverseLine(made);
      break;
    }
    case kLinePA:
    case kLinePAL: {
      const Element* point = FindPoint(v[1]);
      if (point == nullptr) return 0;
      double angle = v[2];
      if (form_->form == kLinePAL) {
        const Element* line = FindLine(v[3]);
        if (line == nullptr) return 0;
        // Both angles are in degrees and simply add: 30 from a line at 60 gives 90.
        angle += LineAngleDegrees(*line);
      }
      made = CreateLinePointAngle(design, point->point.position, angle);
      break;
    }
    case kLineXYA:
    case kLineXYAO: {
      Point at{v[1], v[2]};
      double angle = v[3];
      if (form_->form == kLineXYAO) {
        const MacroOrigin* origin = FindOrigin(v[4]);
        if (origin == nullptr) return 0;
        // The origin must act on both the position and the angle. With the origin at (10, 0)
        // turned by 90, X 5, Y 0, A 0 gives a line through (10, 5) at 90 degrees.
        at = TransformByOrigin(*origin, at);
        angle += origin->angle;
      }
      made = CreateLinePointAngle(design, at, angle);
      break;
    }
    case kLinePC:
    case kLineCP: {
      const bool pointFirst = form_->form == kLinePC;
      const Element* point = FindPoint(pointFirst ? v[1] : v[2]);
      const MacroCircleHolder* circle = point != nullptr ? FindCircle(pointFirst ? v[2] : v[1]) : nullptr;
      if (circle == nullptr) return 0;
      const CircleData& c = circle->element->circle;
      const Point& p = point->point.position;
      const Point u = UnitFromTo(p, c.centre);
      // The sign of the reference and the stored direction multiply, so two reversals cancel.
      const double sc = SignOfValue(pointFirst ? v[2] : v[1]) * circle->direction;
      const double d = pointFirst ? sc : -sc;
      // The guess picks one of the two tangents, on the right of the way from the point to the
      // centre when d is positive. For the point (0, 0) and a counterclockwise circle at (10, 0)
      // of radius 2, the point-first form guesses (10, -2), where the circle also moves towards
      // +X. The circle-first form guesses (10, 2) and is reversed afterwards, so that it leaves
      // the circle along its motion.
      const Point guess = Offset(c.centre, {u.y, -u.x}, d * c.radius);
      made = CreateLinePointCircle(design, p, circle->element, guess, 0);
      if (made != nullptr && !pointFirst) ReverseLine(made);
      break;
    }
    case kLineCC: {
      const MacroCircleHolder* a = FindCircle(v[1]);
      const MacroCircleHolder* b = a != nullptr ? FindCircle(v[2]) : nullptr;
      if (b == nullptr) return 0;
      const CircleData& ca = a->element->circle;
      const CircleData& cb = b->element->circle;
      const Point u = UnitFromTo(ca.centre, cb.centre);
      const double da = SignOfValue(v[1]) * a->direction;
      const double db = SignOfValue(v[2]) * b->direction;
      // Equal directions put both guesses on one side and give an outer tangent; opposite ones
      // give a crossing tangent. With centres (0, 0) and (10, 0) and radii 2, two positive circles
      // guess (0, -2) and (10, -2), while a negative second one moves its guess to (10, 2).
      const Point guessA = Offset(ca.centre, {u.y, -u.x}, da * ca.radius);
      const Point guessB = Offset(cb.centre, {u.y, -u.x}, db * cb.radius);
      made = CreateLineCircleCircle(design, a->element, b->element, guessA, guessB, 0);
      break;
    }
    case kLineCA:
    case kLineCAL: {
      const MacroCircleHolder* circle = FindCircle(v[1]);
      if (circle == nullptr) return 0;
      double theta = v[2];
      if (form_->form == kLineCAL) {
        const Element* line = FindLine(v[3]);
        if (line == nullptr) return 0;
        theta += LineAngleDegrees(*line);
      }
      const CircleData& c = circle->element->circle;
      const double d = SignOfValue(v[1]) * circle->direction;
      const double t = DegreesToRadians(theta);
      // (sin t, -cos t) is the right normal of the line's direction. At angle 0 a positive circle
      // is touched below its centre and a negative one above.
      Point guess = Offset(c.centre, {std::sin(t), -std::cos(t)}, d * c.radius);
      made = CreateLineCircleAngle(design, circle->element, guess, theta);
      break;
    }
    case kLineXYRA:
    case kLineXYRAO: {
      // A circle made for this construction only: it never enters the design.
      CircleData circle{};
      circle.centre = {v[1], v[2]};
      // The radius is stored without its sign, which is used again below to choose the side: R -3
      // at angle 0 gives radius 3 and a guess 3 above the centre.
      circle.radius = std::fabs(v[3]);
      double theta = v[4];
      if (form_->form == kLineXYRAO) {
        const MacroOrigin* origin = FindOrigin(v[5]);
        if (origin == nullptr) return 0;
        circle.centre = TransformByOrigin(*origin, circle.centre);
        theta += origin->angle;
      }
      // Set after the origin has moved the centre; earlier, these ends would lie around the old
      // one.
      circle.start = {circle.centre.x + circle.radius, circle.centre.y};
      circle.end = circle.start;
      const double t = DegreesToRadians(theta);
      Point guess = Offset(circle.centre, {std::sin(t), -std::cos(t)}, SignOfValue(v[3]) * circle.radius);
      made = AppendElement(design, kLineKind);
      SetLineCircleAngle(made->line, guess, circle, theta, Hooks(design).PickTolerance());
      made->line.segment = 0;
      break;
    }
    default:
      return Fail(kMacroSyntax);
  }
  if (Keep(made) == 0) return 0;
  tables_.lines.Store(name, MacroElementHolder{made});
  return 1;
}

// An origin is only a table entry: no element is made, so there is nothing to keep. Its angle
// stays in degrees until TransformByOrigin converts it.
int GtlMacro::DefineOrigin() {
  std::vector<double> v;
  if (!EvaluateAll(v)) return 0;
  int name = 0;
  if (!NameNumber(v[0], name)) return 0;
  tables_.origins.Store(name, MacroOrigin{v[1], v[2], v[3]});
  return 1;
}

}  // namespace korv
