/*
 * Checks the value tests and profile builders for rectangles, slots, cones, segments, ellipses and
 * circles, and the DXF ellipse import. The builders read their sizes from the shared record
 * ShapeState().standard, so a test first makes a ShapeDoc, which resets that record, and only then
 * edits fields and builds into the document's design. Results are judged by closed-form geometry:
 * extents, arc centres, element counts and areas. Areas are compared by magnitude, so the
 * direction a profile runs in does not matter.
 */
#include "design/shapes/standard_profiles.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/model/tolerances.h"
#include "design/shapes/layout_helpers.h"
#include "design/shapes/tests/shape_fixtures.h"

namespace korv {
namespace {

using testing::ShapeDoc;

// Several rows sit on a limit. A corner radius of 25 is exactly half the 50 side and passes, while
// 25.1 fails; equal cone or segment diameters fail. An inner diameter of 0.0008 passes the
// greater-than-zero test but still counts as zero once radiused ends are asked for.
TEST(StandardProfileChecks, FirstFailureWithItsField) {
  struct Case {
    StandardCheck got;
    std::string message;
    // Number of the input field at fault; 0 goes with the empty message of values that pass.
    int field;
  };
  const Case cases[] = {
      {CheckRectangleValues(100, 50, 25), "", 0},
      {CheckRectangleValues(100, 50, 25.1), "Corner Radius is too large.", 105},
      {CheckRectangleValues(100, 50, -1), "Corner Radius can not be less than zero.", 105},
      {CheckRectangleValues(0, 50, 1), "Length must be greater than zero.", 103},
      {CheckRectangleValues(10, -5, 1), "Height must be greater than zero.", 122},
      {CheckSlotValues(0, 5), "Centre Distance must be greater than zero.", 103},
      {CheckSlotValues(10, 0), "Width must be greater than zero.", 122},
      {CheckConeValues(-1, 10, 10, 1), "Small Diameter must be at least zero.", 184},
      {CheckConeValues(10, 10, 10, 1), "Large Diameter must be greater than Small Diameter.", 187},
      {CheckConeValues(0, 10, 0, 1), "Height must be greater then zero.", 122},
      {CheckConeValues(0, 10, 10, 0), "Number of Pieces must be an integer greater than zero.", 177},
      {CheckSegmentValues(0, 10, 90, false), "Outer Diameter must be greater then zero.", 103},
      {CheckSegmentValues(100, 100, 90, false), "Inner Diameter must be less than Outer Diameter.", 122},
      {CheckSegmentValues(100, 0, 90, false), "Inner Diameter must be greater then zero.", 122},
      {CheckSegmentValues(100, 50, 0, false), "Angle must be greater then zero.", 159},
      {CheckSegmentValues(100, 50, 360, false), "Angle must be less than 360 degrees.", 159},
      {CheckSegmentValues(100, 0.0008, 90, true), "Can't have Radiused Ends with zero Inner Diameter.", 246},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got.message, c.message);
    EXPECT_EQ(c.got.field, c.field) << c.message;
  }
}

TEST(StandardProfiles, RectangleAndSlotDatums) {
  ShapeDoc doc;
  StandardProfileParameters& s = ShapeState().standard;
  SetRectangleCentreDatum(true);
  s.rectAngle = 90;
  s.rectCornerRadius = 0;
  Element* r = BuildRectangleProfile(doc.design, 10, 20);
  ASSERT_EQ(r->profile.flags, kProfileComplete);
  // Turned by 90 degrees, the 100 by 50 rectangle reaches 25 either way in x and 50 in y. With the
  // centre datum the given point (10, 20) is its middle.
  testing::Box b = testing::BoxOf(testing::Vertices(r));
  EXPECT_NEAR(b.minX, 10 - 25, 1e-6);
  EXPECT_NEAR(b.maxX, 10 + 25, 1e-6);
  EXPECT_NEAR(b.minY, 20 - 50, 1e-6);
  EXPECT_NEAR(b.maxY, 20 + 50, 1e-6);
  EXPECT_NEAR(std::fabs(r->profile.area), 5000, 1e-6);
  // Rounded corners: four arcs more and the area less four corner pieces.
  s.rectCornerRadius = 25;
  SetRectangleCentreDatum(false);
  s.rectAngle = 0;
  Element* rounded = BuildRectangleProfile(doc.design, 0, 0);
  // Radius 25 uses up the whole 50 side, yet the count stays at four lines and four arcs. Each
  // corner loses a square of 625 less a quarter disc, so the area is 5000 - 536.5 = 4463.5.
  EXPECT_EQ(rounded->profile.count, 8);
  EXPECT_NEAR(std::fabs(rounded->profile.area), 5000 - (4 - PI) * 625, 0.01);

  SetSlotCentreDatum(true);
  Element* slot = BuildSlotProfile(doc.design, 100, 100);
  ASSERT_EQ(slot->profile.flags, kProfileComplete);
  // The second element in the chain is an end arc. Its centre lies half the centre distance of 100
  // from the datum, hence x = 150.
  Element* arc = slot->profile.first->next->pfElem.base;
  EXPECT_NEAR(arc->circle.centre.x, 150, 1e-9);
  EXPECT_NEAR(arc->circle.centre.y, 100, 1e-9);
  EXPECT_NEAR(std::fabs(slot->profile.area), 100 * 50 + PI * 625, 0.01);
}

TEST(StandardProfiles, FrustumPatternAndSegments) {
  ShapeDoc doc;
  StandardProfileParameters& s = ShapeState().standard;
  Element* p = BuildConeDevelopmentProfile(doc.design, 0, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->profile.flags, kProfileComplete);
  // The build leaves the developed radii and angle in the segment fields, where the test reads
  // them. They fit a frustum with radii 50 and 75 and height 100: the apex distance is sqrt(50² +
  // 200²) = 206.155, the outer radius 1.5 times that, and the angle 360 · 50 / 206.155 = 87.313.
  EXPECT_NEAR(s.segmentInnerRadius, 206.155, 0.001);
  EXPECT_NEAR(s.segmentOuterRadius, 309.233, 0.001);
  EXPECT_NEAR(s.segmentAngle, 87.313, 0.001);
  EXPECT_EQ(p->profile.count, 4);
  double a = DegreesToRadians(s.segmentAngle);
  // The tolerance of 1.0 absorbs the radii being rounded to three decimals; the area itself is
  // about 40479.
  EXPECT_NEAR(std::fabs(p->profile.area), a / 2 * (309.233 * 309.233 - 206.155 * 206.155), 1.0);
  // A full sector from the apex: no inner arc.
  s.coneSmallDiameter = 0;
  Element* sector = BuildConeDevelopmentProfile(doc.design, 0, 0);
  EXPECT_EQ(sector->profile.count, 3);
  EXPECT_EQ(sector->profile.flags, kProfileComplete);
  // Radiused ends turn the straight ends into half circles.
  s.segmentOuterRadius = 150;
  // These are set after the cone builds, because those write the same segment fields. The inner
  // radius must not be zero here, since radiused ends are refused without an inner diameter.
  s.segmentInnerRadius = 100;
  s.segmentAngle = 90;
  s.segmentRadiusEnds = 1;
  Element* ends = BuildSegmentProfile(doc.design, 0, 0);
  EXPECT_EQ(ends->profile.flags, kProfileComplete);
  EXPECT_GT(ends->profile.count, 4);
}

TEST(StandardProfiles, EllipseSegmentsAndCircle) {
  // The count is in steps along the ellipse, and a profile arc covers two of them. So 24 steps
  // give the 12 arcs expected below, and 16 give 8.
  EXPECT_EQ(EllipseSegmentCount(200, 100), 24);
  EXPECT_EQ(EllipseSegmentCount(1000, 10), 16);
  ShapeDoc doc;
  Element* e = BuildEllipseProfile(doc.design, 0, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->profile.count, 12);
  EXPECT_EQ(e->profile.flags, kProfileComplete);
  EXPECT_NEAR(std::fabs(e->profile.area), PI * 100 * 50, 20.0);
  ShapeState().standard.ellipsePrimary = 1000;
  ShapeState().standard.ellipseSecondary = 10;
  Element* flat = BuildEllipseProfile(doc.design, 0, 0);
  EXPECT_EQ(flat->profile.count, 8);
  ShapeState().standard.ellipsePrimary = 300;
  Element* c = BuildCircleProfile(doc.design, 5, 5, 0.0001);
  // The circle takes its diameter from ellipsePrimary, so 300 gives a radius of 150.
  EXPECT_NEAR(c->profile.first->pfElem.base->circle.radius, 150, 1e-9);
  EXPECT_EQ(c->profile.flags, kProfileComplete);
}

// Distance of a point from the ellipse (semi-axes a, b, turned by rot
// about c), by a fine search of the parameter.
double FromEllipse(const Point& p, const Point& c, double a, double b, double rot) {
  // The samples lie on the ellipse itself, so the result can only overstate the true distance,
  // never understate it.
  double best = 1e300;
  for (int i = 0; i < 20000; ++i) {
    double t = 2 * PI * i / 20000;
    double x = a * std::cos(t), y = b * std::sin(t);
    // The point is formed on the unturned ellipse first, then rotated and moved to the centre.
    Point q{c.x + x * std::cos(rot) - y * std::sin(rot), c.y + x * std::sin(rot) + y * std::cos(rot)};
    best = std::min(best, std::hypot(p.x - q.x, p.y - q.y));
  }
  return best;
}

TEST(StandardProfiles, DxfEllipseArcsLieOnTheEllipse) {
  struct Case {
    const char* name;
    std::uint8_t partial;
    double start, end;
    // Expected number of arcs; 0 means the number is not checked, only that there are some.
    std::size_t arcs;
  };
  for (const Case& c : {Case{"full", 0, 0, 0, 12}, Case{"partial", 1, 0.5, 2.5, 0}}) {
    SCOPED_TRACE(c.name);
    ShapeDoc doc;
    // A copy, not a reference, so that it still holds the old values when compared after the
    // import.
    StandardProfileParameters before = ShapeState().standard;
    double rot = DegreesToRadians(30);
    DxfEllipseRecord r;
    r.partial = c.partial;
    r.centreX = 40;
    r.centreY = -20;
    // The major axis is given as a unit direction plus a separate length. Both lengths are
    // semi-axes, unlike ellipsePrimary, which is a full axis.
    r.majorX = std::cos(rot);
    r.majorY = std::sin(rot);
    r.startParameter = c.start;
    r.endParameter = c.end;
    r.majorLength = 100;
    r.minorLength = 50;
    EXPECT_EQ(AddDxfEllipse(&doc.design, &r), 1);
    EXPECT_TRUE(doc.Profiles().empty()) << "loose arcs";
    std::vector<Element*> arcs = doc.OfKind(kCircleKind);
    if (c.arcs != 0) {
      EXPECT_EQ(arcs.size(), c.arcs);
    }
    ASSERT_FALSE(arcs.empty());
    for (Element* a : arcs) {
      EXPECT_EQ(a->circle.arc, 1);
      for (const Point& p : {a->circle.start, a->circle.end}) {
        EXPECT_LE(FromEllipse(p, {40, -20}, 100, 50, rot), 0.01);
      }
      // Between its three ellipse points an arc strays from the ellipse by
      // about 0.31 mm at most for these sizes (twelve arcs round).
      double a1 = std::atan2(a->circle.start.y - a->circle.centre.y, a->circle.start.x - a->circle.centre.x);
      double a2 = std::atan2(a->circle.end.y - a->circle.centre.y, a->circle.end.x - a->circle.centre.x);
      // The arc runs counterclockwise from start to end, so the end angle must not be the smaller.
      // From 3.0 to -3.0 the end becomes 3.283 and the middle 3.14; without this step the middle
      // would come out as 0, on the far side of the circle.
      if (a2 < a1) a2 += 2 * PI;
      Point mid{a->circle.centre.x + a->circle.radius * std::cos((a1 + a2) / 2),
                a->circle.centre.y + a->circle.radius * std::sin((a1 + a2) / 2)};
      EXPECT_LE(FromEllipse(mid, {40, -20}, 100, 50, rot), 0.35);
    }
    if (c.partial) {
      // The arcs run from the start parameter to the end parameter.
      auto at = [&](double t) {
        // Start and end are ellipse parameters, not polar angles. Parameter 0.5 gives (87.8, 24.0)
        // before the turn, which is seen from the centre at about 0.267 radians.
        double x = 100 * std::cos(t), y = 50 * std::sin(t);
        return Point{40 + x * std::cos(rot) - y * std::sin(rot), -20 + x * std::sin(rot) + y * std::cos(rot)};
      };
      bool startFound = false, endFound = false;
      for (Element* a : arcs) {
        for (const Point& p : {a->circle.start, a->circle.end}) {
          // Both ends of every arc are tried, so the test does not depend on the order of the arcs
          // in the design.
          startFound |= std::hypot(p.x - at(c.start).x, p.y - at(c.start).y) < 0.01;
          endFound |= std::hypot(p.x - at(c.end).x, p.y - at(c.end).y) < 0.01;
        }
      }
      EXPECT_TRUE(startFound);
      EXPECT_TRUE(endFound);
    }
    // The import must leave the ellipse settings of the shared record as they were, or the next
    // ellipse built from them would change shape.
    const StandardProfileParameters& after = ShapeState().standard;
    EXPECT_EQ(after.ellipsePrimary, before.ellipsePrimary);
    EXPECT_EQ(after.ellipseSecondary, before.ellipseSecondary);
    EXPECT_EQ(after.ellipseAngle, before.ellipseAngle);
    EXPECT_FALSE(after.ellipsePartial);
    EXPECT_FALSE(after.ellipseElementsOnly);
  }
  EXPECT_EQ(AddDxfEllipse(nullptr, nullptr), 0);
}

}  // namespace
}  // namespace korv
