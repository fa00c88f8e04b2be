#include "design/exchange/dxf_shapes.h"

#include <cmath>

#include "common/annot/texts.h"
#include "common/geom/numeric.h"
#include "common/geom/sane_length.h"
#include "common/model/tolerances.h"
#include "design/exchange/dxf_bulge.h"
#include "design/shapes/standard_profiles.h"

namespace korv {

namespace {

// The parameters of a whole ellipse lie within this of 0 and of a full turn.
constexpr double kFullEllipseLow = 6.282685307;
constexpr double kFullEllipseHigh = 6.283685307;

// A parameter brought into [0, 2 pi).
double TurnParameter(double t) {
  double r = std::fmod(t, TWO_PI);
  if (r < 0) r += TWO_PI;
  if (r >= TWO_PI) r = 0;
  return r;
}

bool Finite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

EllipseImage ImageOf(const DxfTransformStack& t, const Point& centre, const Point& u, const Point& w) {
  EllipseImage image;
  image.centre = t.TransformPoint(centre);
  const Point tu = t.TransformVector(u);
  const Point tw = t.TransformVector(w);
  // The images of u and w are conjugate half-diameters; unequal scales
  // leave them off a right angle, and the axes then lie at the parameter
  // where the half-diameter is longest. At a right angle they are the axes.
  const double uu = tu.x * tu.x + tu.y * tu.y;
  const double ww = tw.x * tw.x + tw.y * tw.y;
  const double uw = tu.x * tw.x + tu.y * tw.y;
  if (std::fabs(uw) > kRoundingTolerance * std::sqrt(uu * ww)) image.shift = 0.5 * std::atan2(2.0 * uw, uu - ww);
  const double c = std::cos(image.shift);
  const double s = std::sin(image.shift);
  image.major = {c * tu.x + s * tw.x, c * tu.y + s * tw.y};
  image.minor = {c * tw.x - s * tu.x, c * tw.y - s * tu.y};
  image.mirrored = image.major.x * image.minor.y - image.major.y * image.minor.x < 0.0;
  return image;
}

}  // namespace

Element* AddDxfText(DesignDatabase& design, const std::string& text, const Point& at, double height, double angle) {
  if (!Finite(at) || !std::isfinite(height) || !std::isfinite(angle)) return nullptr;
  Point top{at.x, at.y + height};
  if (angle != 0.0) RotatePointAbout(top, top, at, angle);
  return CreateText(design, text, top, height, angle, nullptr);
}

void AddEllipseImage(DxfBuild& build, const EllipseImage& image, bool partial, double start, double end) {
  DxfEllipseRecord record;
  record.partial = partial ? 1 : 0;
  record.centreX = image.centre.x;
  record.centreY = image.centre.y;
  record.majorX = image.major.x;
  record.majorY = image.major.y;
  record.majorLength = image.MajorLength();
  record.minorLength = image.MinorLength();
  // A mirror runs the ellipse the other way round: the parameters of its
  // reflected points are the negated ones.
  if (image.mirrored) {
    record.startParameter = TurnParameter(image.shift - end);
    record.endParameter = TurnParameter(image.shift - start);
  } else {
    record.startParameter = TurnParameter(start - image.shift);
    record.endParameter = TurnParameter(end - image.shift);
  }
  // Without both axes there is no ellipse to approximate.
  if (!DrawingPointInRange(image.centre) || !DrawingPointInRange(image.major) ||
      !DrawingValueInRange(record.majorLength) || !DrawingValueInRange(record.minorLength) || !std::isfinite(start) ||
      !std::isfinite(end) || record.majorLength < kCoincidenceTolerance ||
      record.minorLength < kCoincidenceTolerance) {
    build.LeftOut().Add(DxfLeftOutReason::OutOfRange);
    return;
  }
  AddDxfEllipse(&build.Design(), &record);
}

EllipseImage ImageOfCircle(const DxfTransformStack& t, const Point& centre, double radius, int zSign) {
  return ImageOf(t, OwnPlane(centre, zSign), OwnPlane({radius, 0.0}, zSign), {0.0, radius});
}

void AddTransformedEllipse(DxfBuild& build, const Point& centre, const Point& vector, double ratio, double start,
                           double end, int zSign) {
  const bool partial = !(start > -kCoincidenceTolerance && start < kCoincidenceTolerance && end > kFullEllipseLow &&
                         end < kFullEllipseHigh);
  // The minor axis is the extrusion times the major one: a quarter turn
  // anticlockwise of it, clockwise seen from below.
  const double across = zSign < 0 ? -ratio : ratio;
  const Point minor{-vector.y * across, vector.x * across};
  AddEllipseImage(build, ImageOf(build.Transforms(), centre, vector, minor), partial, start, end);
}

void AddTransformedSegment(DxfBuild& build, const Point& from, const Point& to, double bulge) {
  DxfTransformStack& t = build.Transforms();
  CircleData arc{};
  if (BulgeToArc(from, to, bulge, arc)) {
    const EllipseImage image = ImageOfCircle(t, arc.centre, arc.radius, 1);
    if (!image.IsCircle()) {
      AddEllipseImage(build, image, true, std::atan2(arc.start.y - arc.centre.y, arc.start.x - arc.centre.x),
                      std::atan2(arc.end.y - arc.centre.y, arc.end.x - arc.centre.x));
      return;
    }
  }
  const Point s = t.TransformPoint(from);
  const Point e = t.TransformPoint(to);
  if (!DrawingPointInRange(s) || !DrawingPointInRange(e)) {
    build.LeftOut().Add(DxfLeftOutReason::OutOfRange);
    return;
  }
  AddBulgedSegment(build.Design(), s, e, t.Mirrored() ? -bulge : bulge);
}

void AddDxfLwPolyline(DxfBuild& build, const std::vector<DxfPolyVertex>& vertices, bool closed, int zSign) {
  // Seen from below, the mirror in x turns every bulge the other way.
  const double bulgeSign = zSign < 0 ? -1.0 : 1.0;
  for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
    AddTransformedSegment(build, OwnPlane(vertices[i].point, zSign), OwnPlane(vertices[i + 1].point, zSign),
                          vertices[i].bulge * bulgeSign);
  }
  if (closed && vertices.size() > 1) {
    AddTransformedSegment(build, OwnPlane(vertices.back().point, zSign), OwnPlane(vertices.front().point, zSign),
                          vertices.back().bulge * bulgeSign);
  }
}

}  // namespace korv
