/*
 * Computes the flat outlines of right cylinders with plane or cylinder-shaped end cuts, and of
 * cylinders with an elliptical section and inclined ends. Offset formulas tell how far each end
 * lies along the axis at a station angle, AdaptiveCurveSampler turns them into polylines, and the
 * profile builder joins both edges with seam lines into one closed piece. The right cylinder has
 * its girth along y and its axis along x; the oblique one has them the other way round. Both
 * sink-level entry points read the shared shape state, and the oblique one also uses up the
 * checked copy kept there.
 */
#include "design/shapes/cylinder_development.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/model/tolerances.h"
#include "design/shapes/curve_sampler.h"
#include "design/shapes/layout_helpers.h"
#include "design/shapes/shape_checks.h"

namespace korv {

namespace {

void AddPolyline(DevelopmentProfileBuilder& b, const std::vector<Point>& points) {
  for (std::size_t i = 1; i < points.size(); ++i) AddBuilderLine(b, points[i - 1], points[i]);
}

// Arc length along the ellipse (a·cos t, b·sin t) from a start parameter,
// tabulated so that stations can be spaced by true girth.
class EllipseGirth {
 public:
  // Entry i holds the girth from the start to i * 0.05 degrees further on. Measuring from the
  // start angle makes girth 0 the seam itself.
  EllipseGirth(double a, double b, double startDegrees) : start_(startDegrees) {
    lengths_.resize(kSteps + 1);
    lengths_[0] = 0;
    double dt = DegreesToRadians(360.0 / kSteps);
    for (int i = 1; i <= kSteps; ++i) {
      // Simpson's rule on each small interval.
      double t0 = DegreesToRadians(start_) + (i - 1) * dt;
      double t1 = t0 + dt / 2;
      double t2 = t0 + dt;
      lengths_[i] = lengths_[i - 1] + dt / 6 * (Speed(a, b, t0) + 4 * Speed(a, b, t1) + Speed(a, b, t2));
    }
  }
  double Perimeter() const { return lengths_.back(); }
  // The parameter (degrees from 0) at a girth from the start.
  double ParameterAt(double girth) const {
    if (girth <= 0) return start_;
    if (girth >= Perimeter()) return start_ + 360.0;
    // The girth now lies strictly between 0 and the perimeter, so the entry found is at least 1
    // and i - 1 is valid. On a circle of radius 10 starting at 90 degrees, a girth of 15.708 is a
    // quarter of the perimeter and gives 180.
    auto it = std::upper_bound(lengths_.begin(), lengths_.end(), girth);
    int i = static_cast<int>(it - lengths_.begin());
    double l0 = lengths_[i - 1];
    double l1 = lengths_[i];
    double f = l1 > l0 ? (girth - l0) / (l1 - l0) : 0.0;
    return start_ + (i - 1 + f) * 360.0 / kSteps;
  }

 private:
  // The length of the ellipse point's derivative by t in radians; its integral is the girth.
  static double Speed(double a, double b, double t) { return Hypot2(a * std::sin(t), b * std::cos(t)); }
  static constexpr int kSteps = 7200;
  double start_;
  std::vector<double> lengths_;
};

// Runs from 0 at 0 degrees to 2 * a / tan(angle) at 180: with a = 50 and 45 degrees it reaches
// 100. An angle above 90 makes it negative. At 90 the exact 0 avoids the tiny remainder a
// floating-point tangent would leave.
double ObliqueEndOffset(double a, double angle, double thetaDegrees) {
  if (angle == 90) return 0;
  return a * (1 - std::cos(DegreesToRadians(thetaDegrees))) / std::tan(DegreesToRadians(angle));
}

}  // namespace

// Goes from -rise at 0 degrees to 0 at 180; a rise of 20 gives -20, -10 and 0 at 0, 90 and 180
// degrees.
double PlaneCutOffset(double rise, double thetaDegrees) {
  double h = rise / 2;
  return -h * (1 + std::cos(DegreesToRadians(thetaDegrees)));
}

// across is how far the generator at this angle passes from the connecting cylinder's axis. With a
// connecting diameter of 200, radius 60, no offset and angle 0, the result is -100 at 0 degrees
// and -80 at 90, where across is 60. Beyond R the value under the root turns negative, hence the
// clamped root. The angle must stay short of 90 degrees, where the cosine vanishes.
double CylinderCutOffset(double connectingDiameter, double radius, double offset, double angleDegrees,
                         double thetaDegrees) {
  double R = connectingDiameter / 2;
  double t = DegreesToRadians(thetaDegrees);
  double a = DegreesToRadians(angleDegrees);
  double across = radius * std::sin(t) + offset;
  return -ClampedSqrt(R * R - across * across) / std::cos(a) - radius * std::cos(t) * std::tan(a);
}

// Both ends share one sign rule: a negative offset shortens the shell at that end. The profile
// therefore negates the left offset and adds the right one to the base length.
double RightCylinderEndOffset(const RightCylinderParameters& p, const RightCylinderWork& w, bool right,
                              double thetaDegrees) {
  double theta = NormalisedAngle(thetaDegrees);
  double r = w.effectiveDiameter / 2;
  if (!right) {
    if (p.leftContour == kLeftContourCylinder) return CylinderCutOffset(p.dimC, r, p.dimD, p.angleA, theta);
    return PlaneCutOffset(w.riseL, theta);
  }
  if (p.rightContour == kRightContourCylinder) return CylinderCutOffset(p.dimC2, r, p.dimD2, p.angleA2, theta);
  return PlaneCutOffset(w.riseR, theta);
}

// a and b are half axes. The start angle does not matter for a full turn, so 0 will do.
double EllipsePerimeter(double a, double b) { return EllipseGirth(a, b, 0).Perimeter(); }

int DevelopRightCylinder(DrawSink* dc, DesignDatabase& design, double x, double y) {
  RightCylinderWork work;
  work.dc = dc;
  work.design = &design;
  work.originX = x;
  work.originY = y;
  return DevelopRightCylinderProfile(work, ShapeState().rightCylinder, CurrentDevelopmentOptions());
}

int DevelopRightCylinderProfile(RightCylinderWork& w, const RightCylinderParameters& p,
                                const DevelopmentOptions& options) {
  w.shift = 0;
  // DevelopRightCylinder sets only the sink, the design and the origin, so the circumference,
  // rises, start angles and sweep read below depend on this check having run.
  if (w.design == nullptr || !ValidateRightCylinder(ShapeState(), p, w)) return 0;
  DevelopmentProfileBuilder b = CreateProfileBuilder(*w.design, w.originX, w.originY, 0);
  StartBuilderProfile(b);
  double circumference = w.circumference;
  auto girth = [circumference](double phi) { return phi * circumference / 360.0; };
  // Equals girth at phi = sweep, so a sampled edge and a square one end at the same y.
  double width = circumference * w.sweep / 360.0;

  bool leftSquare = w.riseL == 0 && p.leftContour != kLeftContourCylinder;
  if (leftSquare) {
    AddBuilderLine(b, 0, 0, 0, width);
    w.leftEndPoint = {0, width};
  } else {
    // Moves the pattern so that the left edge's first station falls on x = 0. The seam line to the
    // right edge can then start at (0, 0) whatever the left contour is.
    w.shift = -RightCylinderEndOffset(p, w, false, w.startAngleL);
    SampledEdge edge = AdaptiveCurveSampler(SamplerVariant::RightCylinder, w.sweep, options.accuracy, [&](double phi) {
      return Point{-RightCylinderEndOffset(p, w, false, w.startAngleL + phi) - w.shift, girth(phi)};
    });
    AddPolyline(b, edge.points);
    w.leftEndPoint = edge.points.back();
  }
  SetBuildEnd(b, kBuildEndHead);

  bool rightSquare = w.riseR == 0 && p.rightContour != kRightContourCylinder;
  if (rightSquare) {
    // The right end moves by the same shift as the left, which keeps the distance between them
    // unchanged.
    double xR = w.baseLength - w.shift;
    AddBuilderLine(b, 0, 0, xR, 0);
    AddBuilderLine(b, xR, 0, xR, width);
    AddBuilderLine(b, {xR, width}, w.leftEndPoint);
  } else {
    SampledEdge edge = AdaptiveCurveSampler(SamplerVariant::RightCylinder, w.sweep, options.accuracy, [&](double phi) {
      return Point{RightCylinderEndOffset(p, w, true, w.startAngleR + phi) + w.baseLength - w.shift, girth(phi)};
    });
    AddBuilderLine(b, {0, 0}, edge.points.front());
    AddPolyline(b, edge.points);
    AddBuilderLine(b, edge.points.back(), w.leftEndPoint);
  }
  CompleteBuilderPiece(b, w.dc);
  return 1;
}

// Chooses the offsets so that edge B starts at 0 at the seam and the ends are length apart at 90
// degrees. With a = 50, both angles 45, seam 0 and length 300, eA and eB are 50, offsetB is 100
// and offsetA 400. The shell then measures 400 at 0 degrees, 300 at 90 and 200 at 180.
void PrepareObliqueCylinderWork(ObliqueCylinderWork& w) {
  w.eA = w.angleA == 90 ? 0 : w.a / std::tan(DegreesToRadians(w.angleA));
  w.eB = w.angleA2 == 90 ? 0 : w.a / std::tan(DegreesToRadians(w.angleA2));
  w.offsetB = w.eB != 0 ? 2 * w.eB - ObliqueEndOffset(w.a, w.angleA2, w.seam) : 0;
  w.offsetA = w.offsetB - w.eB + w.eA + w.length;
}

int DevelopObliqueCylinder(DrawSink* dc, DesignDatabase& design, double x, double y) {
  ShapeLibraryState& state = ShapeState();
  // A copy left by an earlier check is used as it stands; validation runs only when there is none.
  if (!state.obliqueCylinderCopy && !ValidateObliqueCylinder(state)) return 0;
  const ObliqueCylinderParameters& c = *state.obliqueCylinderCopy;
  ObliqueCylinderWork w;
  w.a = c.yDiameter / 2;
  w.b = c.xDiameter / 2;
  w.length = c.length;
  w.angleA = c.angleA;
  w.angleA2 = c.angleA2;
  w.seam = c.seamAngle;
  w.dc = dc;
  w.design = &design;
  w.originX = x;
  w.originY = y;
  PrepareObliqueCylinderWork(w);
  DevelopObliqueCylinderProfile(w, CurrentDevelopmentOptions());
  // Clearing the copy makes the next call validate again. It has to come last, because c refers to
  // the copy.
  state.obliqueCylinderCopy.reset();
  return 1;
}

int DevelopObliqueCylinderProfile(ObliqueCylinderWork& w, const DevelopmentOptions& options) {
  // Angles of 0 and 180 would make the tangent zero. The negated form also turns away NaN. The
  // offsets must already have been set by PrepareObliqueCylinderWork.
  if (w.design == nullptr || !(w.angleA > 0 && w.angleA < 180) || !(w.angleA2 > 0 && w.angleA2 < 180)) return 0;
  // The stretch-out is the true perimeter of the right section, and the
  // stations are spaced by true girth, so the shell closes.
  EllipseGirth girth(w.a, w.b, w.seam);
  double perimeter = girth.Perimeter();
  auto u = [perimeter](double phi) { return phi * perimeter / 360.0; };
  DevelopmentProfileBuilder b = CreateProfileBuilder(*w.design, w.originX, w.originY, 0);
  StartBuilderProfile(b);
  SetBuildEnd(b, kBuildEndTail);
  SampledEdge edgeA = AdaptiveCurveSampler(SamplerVariant::ObliqueCylinder, 360, options.accuracy, [&](double phi) {
    // phi walks the girth evenly; the ellipse parameter is looked up from it, because equal
    // parameter steps do not cover equal lengths.
    double theta = girth.ParameterAt(u(phi));
    return Point{u(phi), w.offsetA - ObliqueEndOffset(w.a, w.angleA, theta)};
  });
  AddPolyline(b, edgeA.points);
  SetBuildEnd(b, kBuildEndHead);
  SampledEdge edgeB = AdaptiveCurveSampler(SamplerVariant::ObliqueCylinder, 360, options.accuracy, [&](double phi) {
    double theta = girth.ParameterAt(u(phi));
    return Point{u(phi), w.offsetB - 2 * w.eB + ObliqueEndOffset(w.a, w.angleA2, theta)};
  });
  // Both edges map the same phi to the same x, so the two seam lines stand parallel at 0 and at
  // the perimeter.
  AddBuilderLine(b, edgeA.points.front(), edgeB.points.front());
  AddPolyline(b, edgeB.points);
  AddBuilderLine(b, edgeB.points.back(), edgeA.points.back());
  CompleteBuilderPiece(b, w.dc);
  return 1;
}

}  // namespace korv
