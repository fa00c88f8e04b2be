/*
 * Compares the signed area, the perimeter and the area ratio of profiles with figures worked out
 * by hand. A case builds its profile in a ProfileDoc, through the Polygon helper or by joining
 * elements and then calling CloseProfile. Some cases go on to change direction, preCut or flags on
 * the finished profile, and the measuring functions must answer from the changed fields.
 */
#include "common/profile/profile_area.h"

#include <gtest/gtest.h>

#include "common/tests/profile/profile_fixtures.h"

namespace korv {
namespace {

using testing::ProfileDoc;

TEST(ProfileAreaTest, PolygonsGiveSignedAreaAndPerimeter) {
  struct Case {
    const char* name;
    std::vector<Point> corners;
    double area;
    double perimeter;
  };
  // The sign follows the run of the corners: counter-clockwise is positive. The L is a 20 x 20
  // square less a 10 x 10 one, 400 - 100 = 300, and its perimeter stays that of the full square,
  // 80.
  const Case cases[] = {
      {"square ccw", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 100.0, 40.0},
      {"square cw", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, -100.0, 40.0},
      {"rectangle off origin", {{20, 30}, {120, 30}, {120, 80}, {20, 80}}, 5000.0, 300.0},
      {"triangle", {{0, 0}, {4, 0}, {0, 3}}, 6.0, 12.0},
      {"concave L", {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}, 300.0, 80.0},
  };
  for (const Case& c : cases) {
    ProfileDoc doc;
    Element* p = doc.Polygon(c.corners);
    ASSERT_EQ(p->profile.flags, kProfileComplete) << c.name;
    EXPECT_NEAR(GetProfileArea(p), c.area, 1e-6) << c.name;
    EXPECT_NEAR(p->profile.area, c.area, 1e-6) << c.name;
    EXPECT_NEAR(GetProfilePerimeter(p, 0), c.perimeter, 1e-6) << c.name;
    // The second argument selects the elements: 1 those marked preCut, 2 those not marked, 0 both.
    // No edge is marked here, so 1 gives nothing and 2 the whole.
    EXPECT_NEAR(GetProfilePerimeter(p, 1), 0.0, 1e-12) << c.name;
    EXPECT_NEAR(GetProfilePerimeter(p, 2), c.perimeter, 1e-6) << c.name;
  }
}

TEST(ProfileAreaTest, FullCircleUsesTheStoredPi) {
  for (int direction : {1, -1}) {
    ProfileDoc doc;
    Element* c = doc.Circle(3, 4, 5);
    Element* p = CreateProfile(doc.design);
    Point at{8, 4};
    JoinElementToProfile(nullptr, doc.design, p, c, at, false);
    p->profile.first->pfElem.direction = static_cast<std::int8_t>(direction);
    ASSERT_EQ(CloseProfile(nullptr, doc.design, p, nullptr, 0.0005), 1);
    EXPECT_NEAR(GetProfileArea(p), direction * 78.5398163, 1e-6);
    EXPECT_NEAR(GetProfilePerimeter(p, 0), 31.4159265, 1e-6);
    p->profile.first->pfElem.preCut = 1;
    EXPECT_NEAR(GetProfilePerimeter(p, 1), 31.4159265, 1e-6);
    EXPECT_EQ(GetProfilePerimeter(p, 2), 0.0);
  }
}

TEST(ProfileAreaTest, HalfCircleAndDiameter) {
  ProfileDoc doc;
  Element* arc = doc.Arc(0, 0, 10, 0, 180);
  Element* diameter = doc.Line(-10, 0, 10, 0);
  Element* p = CreateProfile(doc.design);
  Point a{10, 0};
  JoinElementToProfile(nullptr, doc.design, p, arc, a, false);
  // The arc was joined without a computed end, so its far end is written in before the diameter
  // follows on.
  p->profile.first->pfElem.destination = {-10, 0};
  Point b{0, 0};
  ASSERT_NE(JoinElementToProfile(nullptr, doc.design, p, diameter, b, true), nullptr);
  ASSERT_EQ(CloseProfile(nullptr, doc.design, p, &a, 0.0005), 1);
  EXPECT_NEAR(p->profile.area, 157.0796327, 1e-5);
  EXPECT_NEAR(p->profile.perimeter, 10 * 3.141592654 + 20, 1e-6);
}

TEST(ProfileAreaTest, PreCutSplitAndOpenChord) {
  ProfileDoc doc;
  Element* p = doc.Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  p->profile.first->pfElem.preCut = 1;  // the edge ending at (10,0)
  EXPECT_NEAR(GetProfilePerimeter(p, 1), 10.0, 1e-9);
  EXPECT_NEAR(GetProfilePerimeter(p, 2), 30.0, 1e-9);
  // Open: measured as if closed by the chord back to the start.
  p->profile.flags = kProfileOpen;
  p->profile.startPoint = {0, 0};
  EXPECT_NEAR(GetProfileArea(p), 100.0, 1e-9);
}

TEST(ProfileAreaTest, AreaRatioOfProfile) {
  ProfileDoc doc;
  Element* p = doc.Polygon({{0, 0}, {10, 0}, {0, 10}});
  // The triangle covers 50 of its 10 x 10 box, so the ratio is a percentage; a box of no area
  // gives 0.
  EXPECT_EQ(GetAreaRatio(p), 50);
  Element* empty = CreateProfile(doc.design);
  empty->profile.lowerLeft = {0, 0};
  empty->profile.upperRight = {0, 0};
  EXPECT_EQ(GetAreaRatio(empty), 0);
}

}  // namespace
}  // namespace korv
