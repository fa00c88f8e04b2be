/*
 * Lays out the flat pattern of right and oblique cones. Two entry points turn parameters from the
 * shared shape state into a ConeWork, and DevelopConeProfile() samples the base and top edges and
 * joins them into one closed outline. Points are polar about the apex, the pattern's origin: the
 * generator's length gives the distance, its developed angle the direction. Angles round the cone
 * are in degrees, developed angles and cuts in radians. On an oblique cone each station builds on
 * the last accepted one, so order matters.
 */
#include "design/shapes/cone_development.h"

#include <cmath>
#include <vector>

#include "common/model/tolerances.h"
#include "design/shapes/curve_sampler.h"
#include "design/shapes/layout_helpers.h"
#include "design/shapes/profile_builder.h"
#include "design/shapes/shape_checks.h"

namespace korv {

namespace {

// The result lies above 0 and goes up to 360: seam 90 and finish 30 give -60, then 300, and equal
// angles give a full turn. An angle that is not finite also ends as 360.
double SweepBetween(double seam, double finish) {
  double sweep = std::fmod(finish - seam, 360.0);
  if (!std::isfinite(sweep)) sweep = 0;
  while (sweep <= 0) sweep += 360;
  return sweep;
}

struct ConeStationGeometry {
  double rho;
  double dx;
  double dh;
  double length;
};

// The circle's centre is the origin, and the apex stands at offset along the axis of theta 0.
// Height 40, diameter 60, no offset and theta 0 give rho 30, dx -30, dh 30 and length 50.
ConeStationGeometry StationGeometry(double apexHeight, double diameter, double offset, double theta) {
  ConeStationGeometry g{};
  g.rho = diameter / 2;
  double t = DegreesToRadians(theta);
  g.dx = offset - g.rho * std::cos(t);
  g.dh = Hypot2(g.rho * std::sin(t), g.dx);
  g.length = Hypot2(g.dh, apexHeight);
  return g;
}

// One circular edge of the pattern: its stations at their developed
// angles, the cut applied to each generator.
class ConeEdge {
 public:
  ConeEdge(const ConeWork& w, double apexHeight, double diameter, double offset, double cut, double start)
      : w_(w), apexHeight_(apexHeight), diameter_(diameter), offset_(offset), cut_(cut), start_(start) {}

  // May be called for trial angles: it writes only lastPsi_ and lastLength_, and the previous
  // station moves on in Accepted() alone. An oblique cone's first station gets angle 0.
  Point Station(double phi) {
    double theta = Theta(phi);
    ConeStationGeometry g = StationGeometry(apexHeight_, diameter_, offset_, theta);
    double psi = 0;
    if (w_.right) {
      // All generators of a right cone are equally long, so the angle grows evenly; sector is the
      // angle of a full turn.
      psi = phi * w_.sector / 360.0;
    } else if (havePrevious_) {
      // Triangulation: the flat triangle between two generators has as its
      // third side the chord of the developed edge, not the chord of the
      // edge circle in space. Developing keeps lengths, so the developed
      // edge between the stations is as long as the edge circle's arc; its
      // chord is that arc on the developed edge's own curvature, fitted
      // through the last stations taken.
      double arc = std::fabs(DegreesToRadians(phi - previousPhi_)) * g.rho;
      psi = previousPsi_ + AngleFromSides(FlatChord(arc, g.rho), previousLength_, g.length);
    }
    double l = g.length;
    if (cut_ != 0) {
      // The cut plane is hinged at theta 0, where 1 - cos is 0 and nothing changes. The sine rule
      // gives the piece as seen in the plane of the offset axis; the two cosines turn it into
      // length along the slanted generator.
      double a1 = std::atan(g.dx / apexHeight_);
      double a2 = std::atan(g.dh / apexHeight_);
      l -= g.rho * (1 - std::cos(DegreesToRadians(theta))) * std::sin(cut_) / std::sin(PI / 2 - cut_ + a1) *
           std::cos(a1) / std::cos(a2);
    }
    lastPsi_ = psi;
    // The uncut length: the next triangle is solved on the whole edge circle, whatever the cut
    // removes.
    lastLength_ = g.length;
    return {l * std::cos(psi), l * std::sin(psi)};
  }

  void Accepted(double phi) {
    // Station() was last called for this phi by the sampler.
    Point p = Station(phi);
    taken_[0] = taken_[1];
    taken_[1] = taken_[2];
    taken_[2] = p;
    ++takenCount_;
    fittedRadius_ = takenCount_ >= 3 ? CircleRadiusThroughPoints(taken_[0], taken_[1], taken_[2]) : 0;
    havePrevious_ = true;
    previousPhi_ = phi;
    previousPsi_ = lastPsi_;
    previousLength_ = lastLength_;
  }

 private:
  // The chord of an arc of the developed edge; the arc itself while no
  // curvature is known yet or the edge runs straight.
  double FlatChord(double arc, double rho) const {
    double rc = fittedRadius_;
    if (!(rc > 0) || !std::isfinite(rc) || rc == rho) return arc;
    return 2 * rc * std::sin(arc / (2 * rc));
  }
  double Theta(double phi) const {
    double theta = phi + start_;
    // One subtraction is enough for a start of up to 360, as the sweep is at most 360; exactly 360
    // is left as it is.
    if (theta > 360) theta -= 360;
    return theta;
  }
  const ConeWork& w_;
  double apexHeight_;
  double diameter_;
  double offset_;
  double cut_;
  double start_;
  bool havePrevious_ = false;
  double previousPhi_ = 0;
  double previousPsi_ = 0;
  double previousLength_ = 0;
  double lastPsi_ = 0;
  double lastLength_ = 0;
  Point taken_[3] = {};
  int takenCount_ = 0;
  double fittedRadius_ = 0;
};

std::vector<Point> SampleConeEdge(const ConeWork& w, double apexHeight, double diameter, double offset, double cut,
                                  double start, double accuracy) {
  std::vector<Point> points;
  for (const ConeStation& s : SampleConeEdgeStations(w, apexHeight, diameter, offset, cut, start, accuracy)) {
    points.push_back(s.point);
  }
  return points;
}

void AddPolyline(DevelopmentProfileBuilder& b, const std::vector<Point>& points) {
  for (std::size_t i = 1; i < points.size(); ++i) AddBuilderLine(b, points[i - 1], points[i]);
}

}  // namespace

std::vector<ConeStation> SampleConeEdgeStations(const ConeWork& w, double apexHeight, double diameter,
                                                double offset, double cut, double start, double accuracy) {
  ConeEdge edge(w, apexHeight, diameter, offset, cut, start);
  SampledEdge sampled = AdaptiveCurveSampler(
      SamplerVariant::Cone, w.sweep, accuracy, [&](double phi) { return edge.Station(phi); },
      [&](double phi, const Point&) { edge.Accepted(phi); });
  std::vector<ConeStation> stations;
  for (std::size_t i = 0; i < sampled.points.size(); ++i) {
    double theta = sampled.phis[i] + start;
    if (theta > 360) theta -= 360;
    stations.push_back({sampled.points[i], theta});
  }
  return stations;
}

double ConeGeneratorLength(double apexHeight, double diameter, double offset, double thetaDegrees) {
  return StationGeometry(apexHeight, diameter, offset, thetaDegrees).length;
}

int DevelopObliqueCone(DrawSink* dc, DesignDatabase& design, double x, double y) {
  ShapeLibraryState& state = ShapeState();
  if (!state.obliqueConeCopy && !ValidateObliqueCone(state)) return 0;
  const ObliqueConeParameters& c = *state.obliqueConeCopy;
  double d = c.smallDiameter;
  double H = c.height;
  double D = c.largeDiameter;
  ConeWork w;
  // Unlike in DevelopRightCone(), the height runs between the two ends, so similar triangles
  // extend it to the apex: D 60, d 20 and H 80 give 80 / 2 + 80 = 120, and a top height of 40.
  // With d 0 the cone already ends in its apex.
  w.apexHeight = d == 0 ? H : H / (D / d - 1) + H;
  w.baseDiameter = D;
  w.apexOffset = c.offset / H * w.apexHeight;
  w.topHeight = w.apexHeight - H;
  w.right = w.apexOffset == 0;
  if (w.right) w.sector = PI * D / Hypot2(w.apexHeight, D / 2);
  w.startAngle = c.seamAngle;
  w.sweep = SweepBetween(c.seamAngle, c.finishAngle);
  w.dc = dc;
  w.design = &design;
  w.originX = x;
  w.originY = y;
  DevelopConeProfile(w, CurrentDevelopmentOptions());
  // Comes last because c refers into the copy; without a copy the next call validates again.
  state.obliqueConeCopy.reset();
  return 1;
}

int DevelopRightCone(DrawSink* dc, DesignDatabase& design, double x, double y) {
  ShapeLibraryState& state = ShapeState();
  if (!state.rightConeCopy && !ValidateRightCone(state)) return 0;
  const RightConeParameters& c = *state.rightConeCopy;
  double H = c.height;
  double d = c.smallDiameter;
  double D = c.largeDiameter;
  ConeWork w;
  w.apexHeight = H;
  w.baseDiameter = D;
  w.apexOffset = 0;
  w.topHeight = H * d / D;
  w.right = true;
  w.sector = PI * D / Hypot2(H, D / 2);
  // Generators are measured from the apex, so taking material off the top makes them longer: hence
  // the minus, while the base cut shortens them.
  w.topCut = -DegreesToRadians(c.topCutAngle);
  w.baseCut = DegreesToRadians(c.bottomCutAngle);
  w.startAngle = c.seamAngle;
  w.sweep = SweepBetween(c.seamAngle, c.finishAngle);
  // Each cut counts theta from its own high angle, where it removes nothing: seam 90 and high
  // angle 30 start that edge at 60.
  w.topStartAngle = NormalisedAngle(c.seamAngle - c.topHighAngle);
  w.baseStartAngle = NormalisedAngle(c.seamAngle - c.bottomHighAngle);
  w.dc = dc;
  w.design = &design;
  w.originX = x;
  w.originY = y;
  DevelopConeProfile(w, CurrentDevelopmentOptions());
  state.rightConeCopy.reset();
  return 1;
}

int DevelopConeProfile(ConeWork& w, const DevelopmentOptions& options) {
  if (w.design == nullptr || w.baseDiameter == 0 || w.apexHeight == 0) return 0;
  DevelopmentProfileBuilder b = CreateProfileBuilder(*w.design, w.originX, w.originY, 0);
  StartBuilderProfile(b);
  SetBuildEnd(b, kBuildEndHead);
  double baseStart = w.right ? w.baseStartAngle : w.startAngle;
  std::vector<Point> base =
      SampleConeEdge(w, w.apexHeight, w.baseDiameter, w.apexOffset, w.baseCut, baseStart, options.accuracy);
  AddPolyline(b, base);
  if (w.topHeight != 0) {
    double topDiameter = w.topHeight * w.baseDiameter / w.apexHeight;
    double topOffset = w.apexOffset * w.topHeight / w.apexHeight;
    // The outline grows at both ends: the base has moved the head to base.back(), and the tail
    // still stands at base.front(), where the top is joined on.
    SetBuildEnd(b, kBuildEndTail);
    double topStart = w.right ? w.topStartAngle : w.startAngle;
    std::vector<Point> top =
        SampleConeEdge(w, w.topHeight, topDiameter, topOffset, w.topCut, topStart, options.accuracy);
    AddBuilderLine(b, base.front(), top.front());
    AddPolyline(b, top);
    AddBuilderLine(b, top.back(), base.back());
  } else {
    SetBuildEnd(b, kBuildEndHead);
    AddBuilderLine(b, base.back(), {0, 0});
    AddBuilderLine(b, {0, 0}, base.front());
  }
  CompleteBuilderPiece(b, w.dc);
  return 1;
}

}  // namespace korv
