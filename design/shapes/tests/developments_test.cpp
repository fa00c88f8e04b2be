/*
 * Develops flat sheet patterns for cylinders, cones and lobster-back bends, then checks each
 * outline against closed forms or an independently computed reference curve. The development tests
 * build a ShapeDoc first, then set parameters through the shared ShapeState() and
 * ProgramConfiguration(), run a Develop function, and read the outline back as vertices.
 * Parameters a test leaves alone keep whatever the state already holds, so expected numbers lean
 * on those values. Lengths are recovered by measuring spans across the polygon, angles by
 * converting spans or polar positions. The last two tests call the curve sampler and the layout
 * helpers directly, without a document.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "common/model/tolerances.h"
#include "design/shapes/cone_development.h"
#include "design/shapes/curve_sampler.h"
#include "design/shapes/cylinder_development.h"
#include "design/shapes/layout_helpers.h"
#include "design/shapes/lobster_back.h"
#include "design/shapes/shape_checks.h"
#include "design/shapes/tests/shape_fixtures.h"

namespace korv {
namespace {

using testing::ShapeDoc;
using testing::Vertices;

// Every piece is one closed profile, drawn and selected.
void ExpectFinishedPieces(const ShapeDoc& doc, std::size_t count) {
  std::vector<Element*> profiles = doc.Profiles();
  // A failed ASSERT here returns from this helper alone; the calling test carries on, so callers
  // that index the profiles still depend on their own checks or on the count being right.
  ASSERT_EQ(profiles.size(), count);
  for (Element* p : profiles) {
    EXPECT_EQ(p->profile.flags, kProfileComplete);
    EXPECT_NE(p->activeIndex, -1);
    EXPECT_NE(std::find(doc.draw.drawn.begin(), doc.draw.drawn.end(), p), doc.draw.drawn.end());
  }
}

TEST(RightCylinderDevelopment, SquareEndsGiveTheGirthRectangle) {
  struct Case {
    double finish;
    double girth;
  };
  // A finish angle of 0 stands for the whole turn, giving π·500 = 1570.796; 180 walks half of it,
  // giving 785.398.
  for (const Case& c : {Case{0, 1570.796327}, Case{180, 785.3981635}}) {
    ShapeDoc doc;
    RightCylinderParameters& p = ShapeState().rightCylinder;
    // Resets every field, so the second case takes nothing over from the first.
    p = {};
    p.angleA = p.angleA2 = 0;
    p.finishAngle = c.finish;
    ASSERT_EQ(DevelopRightCylinder(&doc.draw, doc.design, 100, 200), 1);
    ExpectFinishedPieces(doc, 1);
    std::vector<Point> v = Vertices(doc.Profiles()[0]);
    ASSERT_EQ(v.size(), 4u);
    // The box fixes position and extents, and the area check below closes the gap: four corners
    // whose enclosed area equals that of their box can only be the rectangle itself.
    testing::Box b = testing::BoxOf(v);
    EXPECT_NEAR(b.minX, 100, 1e-9);
    EXPECT_NEAR(b.minY, 200, 1e-9);
    EXPECT_NEAR(b.maxX - b.minX, 1000, 0.01);
    EXPECT_NEAR(b.maxY - b.minY, c.girth, 0.01);
    EXPECT_NEAR(testing::ShoelaceArea(v), 1000 * c.girth, 0.01);
  }
}

// Generators read back across the pattern at whole-degree stations.
TEST(RightCylinderDevelopment, CutEndsGiveTheirGenerators) {
  struct Case {
    const char* name;
    std::function<void(RightCylinderParameters&)> set;
    std::map<int, double> generators;  // walked angle -> length
    // Zero means the case has no area to compare, and the area check is skipped.
    double area;                       // closed form
  };
  double circ = 1570.796327;
  const Case cases[] = {
      {"45 degree plane measured at the high point",
       [](RightCylinderParameters& p) {
         // A 45 degree plane across a 500 diameter drops by 500, so the generators run from 1000
         // at the high point to 500 opposite. Their mean of 750 times the girth is the area.
         p.angleA = 45;
         p.angleA2 = 0;
       },
       {{0, 1000}, {180, 500}, {90, 750}},
       750 * circ},
      {"connecting cylinder 600 on the centre line",
       [](RightCylinderParameters& p) {
         // The edge follows a circle of radius 300 cut by a pipe of radius 250. At 0 and 180
         // degrees the full radius comes off: 1000 - 300 = 700. At 90 and 270 only √(300² - 250²)
         // = 165.831 comes off, leaving 834.169.
         p.leftContour = kLeftContourCylinder;
         p.leftMeasuringPoint = kMeasureCylinderCentre;
         p.angleA = 0;
         p.angleA2 = 0;
         p.dimC = 600;
         p.dimD = 0;
       },
       {{0, 700}, {180, 700}, {90, 1000 - std::sqrt(300.0 * 300 - 250 * 250)}, {270, 834.169}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeDoc doc;
    // With accuracy 0 the edge is sampled at whole degrees, so the angles read back below fall on
    // vertices and carry no chord error.
    ProgramConfiguration().user.SDLOption.Accuracy = 0;
    RightCylinderParameters& p = ShapeState().rightCylinder;
    c.set(p);
    ASSERT_EQ(DevelopRightCylinder(&doc.draw, doc.design, 0, 0), 1);
    ExpectFinishedPieces(doc, 1);
    std::vector<Point> v = Vertices(doc.Profiles()[0]);
    for (auto [phi, length] : c.generators) {
      // A walked angle becomes a position along the girth: 90 degrees lies at 1570.796 / 4 =
      // 392.699.
      EXPECT_NEAR(testing::SpanAcross(v, phi * circ / 360, true), length, 0.01) << phi;
    }
    if (c.area > 0) {
      EXPECT_NEAR(testing::ShoelaceArea(v), c.area, 0.5);
    }
  }
}

TEST(RightCylinderDevelopment, CurvedEdgesStayWithinAccuracy) {
  ShapeDoc doc;
  RightCylinderParameters& p = ShapeState().rightCylinder;
  p.angleA = 45;
  p.angleA2 = 0;
  ASSERT_EQ(DevelopRightCylinder(&doc.draw, doc.design, 0, 0), 1);
  std::vector<Point> v = Vertices(doc.Profiles()[0]);
  // The left edge is x = 250·(1 - cos) about the girth; every chord stays
  // within 0.1 of it and the area within Accuracy × the edge's length.
  double circ = 1570.796327;
  EXPECT_LT(v.size(), 200u) << "sampled adaptively, not at every degree";
  for (std::size_t i = 0; i < v.size(); ++i) {
    Point a = v[i], b = v[(i + 1) % v.size()];
    // The left edge spans x = 0 to 500 and the right end stands at 1000, so 600 separates them.
    // Chords of constant y are seams and have no curve to compare with.
    if (a.x > 600 || b.x > 600 || std::fabs(a.y - b.y) < 1e-9) continue;  // right end and seams
    // Only the nine inner points are tried, because the chord's ends are the sampled vertices
    // themselves.
    for (int k = 1; k < 10; ++k) {
      double y = a.y + (b.y - a.y) * k / 10;
      // The added 180 puts the low side at y = 0: theta = 180 there gives trueX = 0, and half the
      // girth further on theta = 360 gives 500.
      double theta = 180 + y / circ * 360;
      double trueX = 250 * (1 + std::cos(DegreesToRadians(theta)));
      EXPECT_LE(DistanceToSegment({trueX, y}, a, b), 0.1 + 1e-6);
    }
  }
  EXPECT_NEAR(testing::ShoelaceArea(v), 750 * circ, 0.1 * 1800);
}

// A connecting cylinder barely wider than the pipe bends its edge sharply
// where the two nearly touch; every chord still keeps to the true curve.
TEST(RightCylinderDevelopment, NearlyTangentConnectingCylinderKeepsItsChords) {
  ShapeDoc doc;
  RightCylinderParameters& p = ShapeState().rightCylinder;
  p.leftContour = kLeftContourCylinder;
  p.leftMeasuringPoint = kMeasureCylinderCentre;
  p.angleA = 15;
  p.angleA2 = 0;
  p.dimC = 500.5;
  p.dimD = 0;
  RightCylinderWork work;
  // Validation must come first, since it supplies the start angle and circumference in work that
  // the reference curve below is computed from.
  ASSERT_EQ(ValidateRightCylinder(ShapeState(), p, work), 1);
  ASSERT_EQ(DevelopRightCylinder(&doc.draw, doc.design, 0, 0), 1);
  std::vector<Point> v = Vertices(doc.Profiles()[0]);
  // Moves the reference so that it passes through x = 0 at the start angle, which is where the
  // pattern drawn at the origin begins.
  double shift = -RightCylinderEndOffset(p, work, false, work.startAngleL);
  double worst = 0;
  // Every vertex left of the right end belongs to the left edge; between
  // two of them the true edge stays within Accuracy of their chord.
  for (std::size_t i = 0; i + 1 < v.size(); ++i) {
    Point a = v[i], b = v[i + 1];
    if (a.x > 700 || b.x > 700 || std::fabs(a.y - b.y) < 1e-9) continue;
    for (int k = 1; k < 20; ++k) {
      double y = a.y + (b.y - a.y) * k / 20;
      double theta = work.startAngleL + y / work.circumference * 360;
      Point truePoint{-RightCylinderEndOffset(p, work, false, theta) - shift, y};
      worst = std::max(worst, DistanceToSegment(truePoint, a, b));
    }
  }
  EXPECT_LE(worst, 0.1 + 1e-6);
  // This check is needed beside the one above: std::max(worst, NaN) returns worst, so a non-finite
  // vertex would leave the measured maximum untouched.
  for (const Point& q : v) EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
}

TEST(RightCylinderDevelopment, TooShortIsRefusedBeforeDrawing) {
  ShapeDoc doc;
  RightCylinderParameters& p = ShapeState().rightCylinder;
  // The 45 degree cut takes 500 off the far side of a 500 pipe, so a length of 100 leaves nothing
  // there. The refusal must set the error code and leave both the profiles and the design list
  // empty.
  p.length = 100;
  p.angleA = 45;
  p.leftMeasuringPoint = kMeasureHighPoint;
  EXPECT_EQ(DevelopRightCylinder(&doc.draw, doc.design, 0, 0), 0);
  EXPECT_EQ(ShapeState().developmentError, kErrorLength);
  EXPECT_TRUE(doc.Profiles().empty());
  EXPECT_EQ(doc.design.first, nullptr);
}

TEST(ObliqueCylinderDevelopment, SquareEndsGiveTheTruePerimeterRectangle) {
  ShapeDoc doc;
  ObliqueCylinderParameters& p = ShapeState().obliqueCylinder;
  p.angleA = 0;
  p.angleA2 = 0;
  ASSERT_EQ(ValidateObliqueCylinder(ShapeState()), 1);
  ASSERT_EQ(DevelopObliqueCylinder(&doc.draw, doc.design, 0, 0), 1);
  ExpectFinishedPieces(doc, 1);
  // The copy held in the shared state must be gone once the development has succeeded.
  EXPECT_FALSE(ShapeState().obliqueCylinderCopy.has_value());
  std::vector<Point> v = Vertices(doc.Profiles()[0]);
  // Ramanujan's second approximation of the ellipse 100 x 50.
  double a = 100, b = 50, h = (a - b) * (a - b) / ((a + b) * (a + b));
  double perimeter = PI * (a + b) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h)));
  testing::Box box = testing::BoxOf(v);
  EXPECT_NEAR(box.maxX - box.minX, perimeter, 0.01);
  EXPECT_NEAR(box.maxY - box.minY, 1000, 0.01);
  EXPECT_NEAR(testing::ShoelaceArea(v), perimeter * 1000, 0.01 * 1000);
}

TEST(ObliqueCylinderDevelopment, GeneratorsFollowTheEndPlanes) {
  ShapeDoc doc;
  ProgramConfiguration().user.SDLOption.Accuracy = 0;
  ShapeState().obliqueCylinder.leftMeasuringPoint = kMeasureMidPoint;
  ShapeState().obliqueCylinder.rightMeasuringPoint = kMeasureMidPoint + kRightEndOffset;
  ASSERT_EQ(DevelopObliqueCylinder(&doc.draw, doc.design, 0, 0), 1);
  std::vector<Point> v = Vertices(doc.Profiles()[0]);
  // Mid-point measuring: the generators spread symmetrically about the
  // length by a·(1 - cos)·cot of each end's angle to the axis.
  double a = 100;
  // Both ends reach their extremes on the same generators, so their spreads add: 200 / tan 60° +
  // 200 / tan 70° = 115.47 + 72.79 = 188.26. The lengths therefore run from about 905.87 to
  // 1094.13, with 1000 midway.
  double spread = 2 * a / std::tan(DegreesToRadians(60)) + 2 * a / std::tan(DegreesToRadians(70));
  double longest = 0, shortest = 1e300;
  testing::Box box = testing::BoxOf(v);
  for (int i = 0; i <= 720; ++i) {
    double u = box.minX + (box.maxX - box.minX) * i / 720;
    double g = testing::SpanAcross(v, u, false);
    longest = std::max(longest, g);
    shortest = std::min(shortest, g);
  }
  EXPECT_NEAR(longest - shortest, spread, 0.05);
  EXPECT_NEAR((longest + shortest) / 2, 1000, 0.05);
}

// The developed angle of a cone edge's station, worked out apart from the
// development: a cone develops without stretching, so along the edge
// dpsi/dtheta = rho * sqrt(1 - (dl/ds)^2) / l, with l^2 = rho^2 + e^2 -
// 2 e rho cos(theta) + h^2; integrated by Simpson's rule in small steps.
double ReferenceDevelopedAngle(double apexHeight, double diameter, double offset, double start, double walked) {
  const double rho = diameter / 2;
  auto rate = [&](double phi) {
    double theta = DegreesToRadians(phi + start);
    double l = std::sqrt(rho * rho + offset * offset - 2 * offset * rho * std::cos(theta) + apexHeight * apexHeight);
    // This is dl/ds: dl/dtheta = e·rho·sin(theta) / l, divided by ds/dtheta = rho, which cancels
    // rho.
    double slope = offset * std::sin(theta) / l;
    return rho * std::sqrt(1 - slope * slope) / l;
  };
  // Simpson's rule needs an even number of steps, hence the doubling. A full turn gets 14400 steps
  // of 0.025 degrees; a walk of 0 still gets 2 steps of zero width and returns 0.
  const int steps = std::max(2, 2 * static_cast<int>(std::ceil(walked * 20)));
  const double h = walked / steps;
  double sum = rate(0) + rate(walked);
  for (int i = 1; i < steps; ++i) sum += rate(i * h) * (i % 2 == 1 ? 4 : 2);
  // The rate is per radian but h is in degrees, so the conversion applies to the whole sum.
  return DegreesToRadians(sum * h / 3);
}

// A cone's stations: each at its true distance from the apex and at its
// true developed angle, so within Accuracy of the true developed edge;
// the edge's polyline as long as the edge circle within Accuracy.
void ExpectTrueStations(const ConeWork& w, double apexHeight, double diameter, double offset, double start,
                        double accuracy) {
  std::vector<ConeStation> s = SampleConeEdgeStations(w, apexHeight, diameter, offset, 0, start, accuracy);
  ASSERT_GT(s.size(), 10u);
  double polyline = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "station " << i << " at " << s[i].theta);
    double l = ConeGeneratorLength(apexHeight, diameter, offset, s[i].theta);
    // Adding 720 keeps the fmod argument positive when the station's angle is below the start:
    // with start 90, a station at 45 gives 675, hence 315 walked.
    double walked = std::fmod(s[i].theta - start + 720, 360);
    // On a full turn the last station folds back to 0, which would compare it with the first one.
    // It is put back to 360; the first station keeps its 0.
    if (i + 1 == s.size() && walked < 1) walked += 360;
    double psi = ReferenceDevelopedAngle(apexHeight, diameter, offset, start, walked);
    // The apex is the origin of the pattern and the start generator lies along the positive x
    // axis, so length and developed angle are plain polar coordinates.
    Point expected{l * std::cos(psi), l * std::sin(psi)};
    EXPECT_LE(std::hypot(s[i].point.x - expected.x, s[i].point.y - expected.y), accuracy);
    if (i > 0) polyline += std::hypot(s[i].point.x - s[i - 1].point.x, s[i].point.y - s[i - 1].point.y);
  }
  // Development keeps lengths, so the flattened edge must still measure the circumference of the
  // circle it came from.
  EXPECT_NEAR(polyline, PI * diameter, accuracy);
}

TEST(ConeDevelopment, RightConeSectorsAgainstClosedForms) {
  struct Case {
    const char* name;
    double d, D, H;
    int full;
    double finish;
    double inner, outer, angleDegrees;
  };
  double R = std::sqrt(1000.0 * 1000 + 400 * 400);
  // The base circumference π·800 becomes an arc of radius R, so the sector angle in radians is
  // that length over R.
  double sector = RadiansToDegrees(PI * 800 / R);
  // With full set, the height reaches the apex. Otherwise it is the frustum's own height: 500
  // between diameters 400 and 800 extends to 500 / (1 - 400/800) = 1000, so both frustum rows
  // describe the same cone.
  const Case cases[] = {
      {"full cone", 0, 800, 1000, 1, 0, 0, R, sector},
      {"frustum", 400, 800, 1000, 1, 0, R / 2, R, sector},
      {"frustum height", 400, 800, 500, 0, 0, R / 2, R, sector},
      {"half sector", 0, 800, 1000, 1, 180, 0, R, sector / 2},
  };
  EXPECT_NEAR(R, 1077.033, 0.001);
  EXPECT_NEAR(sector, 133.7, 0.05);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeDoc doc;
    RightConeParameters& p = ShapeState().rightCone;
    p.smallDiameter = c.d;
    p.largeDiameter = c.D;
    p.height = c.H;
    p.fullHeight = c.full;
    p.topCutAngle = p.bottomCutAngle = 0;
    p.finishAngle = c.finish;
    ASSERT_EQ(ValidateRightCone(ShapeState()), 1);
    EXPECT_NEAR(ShapeState().rightConeCopy->height, 1000, 1e-9);
    ASSERT_EQ(DevelopRightCone(&doc.draw, doc.design, 0, 0), 1);
    ExpectFinishedPieces(doc, 1);
    std::vector<Point> v = Vertices(doc.Profiles()[0]);
    double maxAngle = 0, minR = 1e300, maxR = 0;
    for (const Point& q : v) {
      double r = std::hypot(q.x, q.y);
      minR = std::min(minR, r);
      maxR = std::max(maxR, r);
      // A vertex at the apex has no meaningful direction, so it counts towards the smallest radius
      // only.
      if (r <= 1) continue;
      double angle = RadiansToDegrees(std::atan2(q.y, q.x));
      // A vertex below the x axis reads as an angle near 360 and so fails the maximum check, while
      // rounding just under 0 is let through.
      maxAngle = std::max(maxAngle, angle < -1e-9 ? angle + 360 : angle);
      EXPECT_TRUE(std::fabs(r - c.outer) < 0.01 || std::fabs(r - c.inner) < 0.01) << r;
    }
    EXPECT_NEAR(minR, c.inner, 0.01);
    EXPECT_NEAR(maxR, c.outer, 0.01);
    EXPECT_NEAR(maxAngle, c.angleDegrees, 0.001);
    // The lengths of both arcs together; times the accuracy of 0.1 they bound the area that chords
    // can lose or gain.
    double arcs = DegreesToRadians(c.angleDegrees) * (c.outer + c.inner);
    double area = DegreesToRadians(c.angleDegrees) / 2 * (c.outer * c.outer - c.inner * c.inner);
    EXPECT_NEAR(testing::ShoelaceArea(v), area, 0.1 * arcs);
    // Chords cut area off at the outer arc and add some at the inner one. The outer arc is the
    // longer, so the net result is expected not to exceed the true sector.
    EXPECT_LE(testing::ShoelaceArea(v), area);
  }
}

TEST(ConeDevelopment, BottomCutShortensTheFarGenerator) {
  ShapeDoc doc;
  ProgramConfiguration().user.SDLOption.Accuracy = 0;
  RightConeParameters& p = ShapeState().rightCone;
  p.smallDiameter = 0;
  p.topCutAngle = 0;
  p.bottomCutAngle = 20;
  ASSERT_EQ(DevelopRightCone(&doc.draw, doc.design, 0, 0), 1);
  ExpectFinishedPieces(doc, 1);
  double R = std::hypot(1000.0, 400.0);
  double alpha = std::atan(400.0 / 1000);
  double sector = PI * 800 / R;
  // In the axial section the cut plane meets the far generator that much
  // nearer the apex; the near one keeps its full length.
  double far = R - 2 * 400 * std::sin(DegreesToRadians(20)) / std::cos(DegreesToRadians(20) - alpha);
  double nearest = 1e300, atHalf = 0, atStart = 0;
  for (const Point& q : Vertices(doc.Profiles()[0])) {
    double r = std::hypot(q.x, q.y);
    if (r < 1) continue;
    double angle = std::atan2(q.y, q.x);
    if (angle < -1e-9) angle += 2 * PI;
    // The far generator develops at the middle of the sector, so the vertex closest to that angle
    // is taken as its end.
    if (std::fabs(angle - sector / 2) < nearest) {
      nearest = std::fabs(angle - sector / 2);
      atHalf = r;
    }
    if (std::fabs(angle) < 1e-9) atStart = r;
  }
  EXPECT_NEAR(atStart, R, 0.01);
  EXPECT_NEAR(atHalf, far, 0.01);
}

TEST(ConeDevelopment, ObliqueConeStationsLieAtTheirTrueDistances) {
  ShapeDoc doc;
  ObliqueConeParameters& p = ShapeState().obliqueCone;  // 400 / 800 high / 500, offset 250
  ASSERT_EQ(ValidateObliqueCone(ShapeState()), 1);
  ASSERT_EQ(DevelopObliqueCone(&doc.draw, doc.design, 0, 0), 1);
  ExpectFinishedPieces(doc, 1);
  // The frustum is extended to its apex: 800 / (500/400 - 1) + 800 = 4000. The apex offset grows
  // in proportion, 250 / 800 · 4000 = 1250.
  double Ha = p.height / (p.largeDiameter / p.smallDiameter - 1) + p.height;  // 4000
  double offset = p.offset / p.height * Ha;
  ConeWork w;
  w.sweep = 360;
  double top = Ha - p.height;
  for (double accuracy : {0.1, 1.0})
    for (double side : {1.0, -1.0})
      for (double start : {0.0, 90.0}) {
        SCOPED_TRACE(::testing::Message() << "accuracy " << accuracy << " offset " << side * offset << " start "
                                          << start);
        ExpectTrueStations(w, Ha, p.largeDiameter, side * offset, start, accuracy);
        // The top circle belongs to the same cone scaled by 3200 / 4000: diameter 400 and offset
        // 1000.
        ExpectTrueStations(w, top, top * p.largeDiameter / Ha, side * offset * top / Ha, start, accuracy);
      }
  // The outline's corners are those stations: each vertex lies at a true
  // generator length of the base or the top circle.
  for (const Point& q : Vertices(doc.Profiles()[0])) {
    double l = std::hypot(q.x, q.y);
    // The squared generator length is linear in cos(theta), so its extremes lie at 0 and 180
    // degrees. The base spans about 4123 to 4272 and the top 3298 to 3418; the ranges do not
    // overlap. Taking min and max keeps this valid for either sign of offset.
    auto within = [&](double h, double dia, double off) {
      double lo = ConeGeneratorLength(h, dia, off, 0), hi = ConeGeneratorLength(h, dia, off, 180);
      return l >= std::min(lo, hi) - 0.01 && l <= std::max(lo, hi) + 0.01;
    };
    EXPECT_TRUE(within(Ha, p.largeDiameter, offset) || within(top, top * p.largeDiameter / Ha, offset * top / Ha));
  }
}

TEST(ConeDevelopment, ObliqueConeWithoutOffsetIsARightCone) {
  ShapeDoc doc;
  ObliqueConeParameters& p = ShapeState().obliqueCone;
  p.offset = 0;
  ASSERT_EQ(DevelopObliqueCone(&doc.draw, doc.design, 0, 0), 1);
  double Ha = 800 / (500.0 / 400 - 1) + 800;
  // Without offset both edges become circular arcs about the apex: R = √(4000² + 250²) = 4007.8,
  // and the top at 400/500 of it.
  double R = std::hypot(Ha, 250.0);
  for (const Point& q : Vertices(doc.Profiles()[0])) {
    double r = std::hypot(q.x, q.y);
    EXPECT_TRUE(std::fabs(r - R) < 0.01 || std::fabs(r - R * 0.8) < 0.01) << r;
  }
}

// Reads a piece's turn back from its generators: the girth runs along y
// for right-cylinder pieces and along x for oblique ones.
double PieceTurn(const Element* profile, double diameter, bool rightMethod, bool endPiece) {
  std::vector<Point> v = Vertices(profile);
  testing::Box b = testing::BoxOf(v);
  double longest = 0, shortest = 1e300;
  for (const Point& q : v) {
    double c = rightMethod ? q.y : q.x;
    if (c <= (rightMethod ? b.minY : b.minX) + 1e-6 || c >= (rightMethod ? b.maxY : b.maxX) - 1e-6) {
      // The seam generators themselves.
    }
    double g = testing::SpanAcross(v, c, rightMethod);
    longest = std::max(longest, g);
    shortest = std::min(shortest, g);
  }
  double spread = longest - shortest;
  // An oblique piece has circular ends of the given diameter, each tilted by half the turn, so the
  // spread is 2·d·sin(turn/2). For d = 500 and a turn of 30 that is 258.8.
  if (!rightMethod) return RadiansToDegrees(2 * std::asin(spread / (2 * diameter)));
  // An end piece is cut at one end only, by the full angle it turns: spread = d·tan(turn), or
  // 207.1 for 22.5 degrees at d = 500.
  if (endPiece) return RadiansToDegrees(std::atan(spread / diameter));
  // A middle piece is cut at both ends by half its turn: spread = 2·d·tan(turn/2), or 414.2 for 45
  // degrees at d = 500.
  return RadiansToDegrees(2 * std::atan(spread / (2 * diameter)));
}

TEST(LobsterBackDevelopment, LabelsAndTurnsPerMethodAndSeam) {
  struct Case {
    int method;
    int pieces;
    int seam;
    std::vector<std::string> labels;  // the counts, in layout order
  };
  // The labels of each row add up to its number of pieces. A right-method row always holds two end
  // pieces, so N = 3 means one middle and two ends.
  const Case cases[] = {
      {kLobsterObliqueMethod, 3, kSeamInside, {"3"}},
      {kLobsterObliqueMethod, 3, kSeamOutside, {"3"}},
      {kLobsterObliqueMethod, 3, kSeamAlternate, {"2", "1"}},
      {kLobsterObliqueMethod, 4, kSeamInside, {"4"}},
      {kLobsterObliqueMethod, 4, kSeamOutside, {"4"}},
      {kLobsterObliqueMethod, 4, kSeamAlternate, {"2", "2"}},
      {kLobsterRightMethod, 3, kSeamInside, {"1", "2"}},
      {kLobsterRightMethod, 3, kSeamOutside, {"1", "2"}},
      {kLobsterRightMethod, 3, kSeamAlternate, {"1", "1", "1"}},
      {kLobsterRightMethod, 4, kSeamInside, {"2", "2"}},
      {kLobsterRightMethod, 4, kSeamOutside, {"2", "2"}},
      {kLobsterRightMethod, 4, kSeamAlternate, {"1", "1", "1", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "method " << c.method << " N " << c.pieces << " seam " << c.seam);
    ShapeDoc doc;
    ProgramConfiguration().user.SDLOption.Accuracy = 0;
    LobsterBackParameters& p = ShapeState().lobsterBack;
    p.method = c.method;
    p.pieces = c.pieces;
    p.seamOption = c.seam;
    ASSERT_EQ(ValidateLobsterBack(ShapeState()), 1);
    ASSERT_EQ(DevelopLobsterBack(&doc.draw, doc.design, 0, 0), 1);
    std::vector<Element*> texts = doc.OfKind(kTextKind);
    std::vector<Element*> pieces = doc.Profiles();
    // Labels and profiles are paired by index below, so both counts must match first.
    ASSERT_EQ(texts.size(), c.labels.size());
    ASSERT_EQ(pieces.size(), c.labels.size());
    ExpectFinishedPieces(doc, c.labels.size());
    double total = 0;
    auto width = [](const Element* piece) {
      testing::Box b = testing::BoxOf(Vertices(piece));
      return b.maxX - b.minX;
    };
    double widest = 0;
    for (Element* piece : pieces) widest = std::max(widest, width(piece));
    for (std::size_t i = 0; i < texts.size(); ++i) {
      bool right = c.method == kLobsterRightMethod;
      std::string expected = right ? "Right Cylinder\n for\nLobster Back Bend\n" + c.labels[i] + " needed"
                                   : " Oblique Cylinder for Lobster Back Bend, " + c.labels[i] + " needed ";
      EXPECT_EQ(texts[i]->text, expected);
      // Right-method pieces alternate middle and end in each set; a set
      // without middle pieces starts with its end piece.
      bool endPiece = right && width(pieces[i]) < 0.75 * widest;
      // Two right-method end pieces turn as much as one middle piece, so 90 degrees are shared
      // among N - 1. For N = 3 a middle turns 45 and an end 22.5; for N = 4 it is 30 and 15.
      // Oblique pieces share equally, 90 / N.
      double expectedTurn = right ? (endPiece ? 90.0 / (c.pieces - 1) / 2 : 90.0 / (c.pieces - 1)) : 90.0 / c.pieces;
      double turn = PieceTurn(pieces[i], 500, right, endPiece);
      EXPECT_NEAR(turn, expectedTurn, 0.01) << "piece " << i;
      // Weighted by the labelled count, the turns must make up the whole bend: 45 + 2 · 22.5 = 90.
      // A wrong count fails here even if each turn is right.
      total += turn * std::stoi(c.labels[i]);
    }
    EXPECT_NEAR(total, 90, 0.05);
  }
}

TEST(LobsterBackDevelopment, NoLabelsWithoutTextSize) {
  ShapeDoc doc;
  // A text size of 0 drops the labels but must leave the two profiles of the alternate seam
  // layout.
  ProgramConfiguration().user.SDLOption.TextSize = 0;
  ASSERT_EQ(DevelopLobsterBack(&doc.draw, doc.design, 0, 0), 1);
  EXPECT_TRUE(doc.OfKind(kTextKind).empty());
  EXPECT_EQ(doc.Profiles().size(), 2u);
}

TEST(LobsterBackDevelopment, AlternateKindsNestOneGapApart) {
  ShapeDoc doc;  // oblique, d 500, R 1000, A 90, N 3, alternate
  ProgramConfiguration().user.SDLOption.Accuracy = 0;
  ASSERT_EQ(DevelopLobsterBack(&doc.draw, doc.design, 0, 0), 1);
  std::vector<Element*> pieces = doc.Profiles();
  ASSERT_EQ(pieces.size(), 2u);
  std::vector<Point> first = Vertices(pieces[0]);
  std::vector<Point> second = Vertices(pieces[1]);
  // Along each girth line the second piece starts 10 mm above the first.
  double smallest = 1e300;
  for (const Point& q : second) {
    double below = -1e300;
    for (std::size_t i = 0; i < first.size(); ++i) {
      Point a = first[i], b = first[(i + 1) % first.size()];
      // The product is zero or negative when q lies between a and b in x. Vertical edges are left
      // out because the interpolation divides by b.x - a.x.
      if ((a.x - q.x) * (b.x - q.x) <= 0 && a.x != b.x) {
        below = std::max(below, a.y + (b.y - a.y) * (q.x - a.x) / (b.x - a.x));
      }
    }
    // The sentinel remains where no edge of the first piece lies on this girth line, and such
    // vertices have no gap to measure.
    if (below > -1e300) smallest = std::min(smallest, q.y - below);
  }
  EXPECT_NEAR(smallest, 10, 0.01);
}

TEST(CurveSampler, EdgeCases) {
  auto circle = [](double phi) { return Point{100 * std::cos(DegreesToRadians(phi)), 100 * std::sin(DegreesToRadians(phi))}; };
  // Accuracy 0: whole degrees, the last station on the sweep.
  SampledEdge e = AdaptiveCurveSampler(SamplerVariant::RightCylinder, 10.5, 0, circle);
  // Stations 0 to 10 make eleven, and the sweep's end at 10.5 makes the twelfth.
  ASSERT_EQ(e.phis.size(), 12u);
  EXPECT_EQ(e.phis[10], 10.0);
  EXPECT_EQ(e.phis.back(), 10.5);
  // A sweep shorter than the window still gives its stations.
  e = AdaptiveCurveSampler(SamplerVariant::RightCylinder, 1.5, 0.1, circle);
  EXPECT_EQ(e.phis.back(), 1.5);
  EXPECT_GE(e.points.size(), 2u);
  // A tiny accuracy ends, and every chord stays within it.
  for (double accuracy : {1e-9, 0.001, 0.1, 5.0}) {
    e = AdaptiveCurveSampler(SamplerVariant::Cone, 360, accuracy, circle);
    EXPECT_EQ(e.phis.back(), 360);
    for (std::size_t i = 1; i < e.points.size(); ++i) {
      // The sagitta is the radius less the distance from the centre to the chord's midpoint.
      double sagitta = 100 - std::hypot((e.points[i].x + e.points[i - 1].x) / 2, (e.points[i].y + e.points[i - 1].y) / 2);
      // Steps at the floor are exempt: an accuracy as small as 1e-9 may ask for finer ones than
      // the sampler takes. The factor 1.01 absorbs rounding.
      if (e.phis[i] - e.phis[i - 1] > kSamplerStepFloor * 1.01) {
        EXPECT_LE(sagitta, accuracy * 1.0001 + 1e-12);
      }
      EXPECT_TRUE(std::isfinite(e.points[i].x));
    }
  }
}

TEST(LayoutHelpers, AnglesAndChords) {
  struct Case {
    double in, out;
  };
  // The range includes 0 but not 360. For 1e20 repeated subtraction would never end, since taking
  // 360 from it leaves the double unchanged.
  for (const Case& c : {Case{-90, 270}, Case{450, 90}, Case{360, 0}, Case{1e20, std::fmod(1e20, 360.0)}}) {
    double a = c.in;
    NormaliseAngle(a, 0, 360);
    EXPECT_NEAR(a, c.out, 1e-9) << c.in;
    EXPECT_GE(a, 0);
    EXPECT_LT(a, 360);
  }
  // Points on one line have no circle through them, which is reported as radius 0.
  EXPECT_EQ(CircleRadiusThroughPoints({0, 0}, {1, 1}, {2, 2}), 0);
  EXPECT_NEAR(AngleFromSides(1, 1, 1), PI / 3, 1e-9);
  // The cosine rule gives (1 + 1 - 9) / 2 = -3.5, outside the domain of acos, so the result has to
  // be limited to π instead of becoming NaN.
  EXPECT_NEAR(AngleFromSides(3, 1, 1), PI, 1e-9) << "a triangle that cannot close lies flat";
  // The direction (1, 0) turned by a quarter becomes (0, 1); at radius 2 from the centre (10, 10)
  // that is (10, 12).
  Point p = TurnPointAboutCentre(1, 0, {10, 10}, 2, PI / 2);
  EXPECT_NEAR(p.x, 10, 1e-9);
  EXPECT_NEAR(p.y, 12, 1e-9);
}

}  // namespace
}  // namespace korv
