/*
 * Checks offset copies of rectangular, circular and open profiles. OffsetProfile takes a source
 * profile, one of its elements, a side point and a distance: the side point picks the direction
 * and the distance says how far to go, except that 0 takes the distance from the side point
 * itself. The result is a separate profile, or null when nothing would be left or the source has
 * too few elements. PickOffsetElement is the step before it, turning a pick into the profile and
 * the element to offset against.
 */
#include "common/profile_edit/offset.h"

#include <gtest/gtest.h>

#include "common/tests/profile/profile_fixtures.h"

namespace korv {
namespace {

using testing::Near;
using testing::ProfileDoc;

// Counts by the geometry an element rests on, not by its own kind, which tells the corner arcs
// from the lines. Each element must have a base.
int CountOn(const Element* profile, int baseKind) {
  int n = 0;
  for (const Element* e = profile->profile.first; e != nullptr; e = e->next) {
    n += e->pfElem.base->kind == baseKind ? 1 : 0;
  }
  return n;
}

TEST(OffsetTest, RectangleInAndOut) {
  const double pi = 3.141592654;
  struct Case {
    const char* name;
    Point side;
    double distance;
    int lines;
    int arcs;
    double area;
    Point lowerLeft;
  };
  // Outward by 5 the area grows by 5 times the perimeter of 300 plus four quarter discs: 5000 +
  // 1500 + 78.54 = 6578.54. Inward the corners stay sharp, 90 * 40 = 3600. At 0.1 a corner arc
  // would be only about 0.16 long, so the corners are square. At 0 the side point lies 2 below the
  // bottom line, so 2 is used.
  const Case cases[] = {
      {"out 5", {50, -10}, 5, 4, 4, 5000 + 5 * 300 + pi * 25, {-5, -5}},
      {"in 5", {50, 10}, 5, 4, 0, 90 * 40, {5, 5}},
      {"out 0.1: arcs too short", {50, -10}, 0.1, 4, 0, 100.2 * 50.2, {-0.1, -0.1}},
      {"distance 0: through the side point", {50, -2}, 0, 4, 4, 5000 + 2 * 300 + pi * 4, {-2, -2}},
  };
  for (const Case& c : cases) {
    ProfileDoc doc;
    Element* p = doc.Polygon({{0, 0}, {100, 0}, {100, 50}, {0, 50}});
    Element* q = OffsetProfile(doc.design, p, p->profile.first, c.side, c.distance);
    ASSERT_NE(q, nullptr) << c.name;
    EXPECT_EQ(q->profile.flags, kProfileComplete) << c.name;
    EXPECT_EQ(CountOn(q, kLineKind), c.lines) << c.name;
    EXPECT_EQ(CountOn(q, kCircleKind), c.arcs) << c.name;
    EXPECT_NEAR(q->profile.area, c.area, 1e-6) << c.name;
    // This is the corner of the bounding box: with rounded corners the outline itself does not
    // reach (-5, -5).
    EXPECT_TRUE(Near(q->profile.lowerLeft, c.lowerLeft, 1e-9)) << c.name;
    for (const Element* e = q->profile.first; e != nullptr; e = e->next) {
      if (e->pfElem.base->kind == kCircleKind) {
        // A corner arc has the offset distance as its radius. The 0.1 row has no arcs, so only 5
        // and the derived 2 occur.
        EXPECT_NEAR(e->pfElem.base->circle.radius, c.distance == 0 ? 2 : 5, 1e-9);
      }
    }
    EXPECT_NEAR(p->profile.area, 5000.0, 1e-9) << "the source stays";
  }
}

TEST(OffsetTest, PickFindsTheElementToOffsetAgainst) {
  ProfileDoc doc;
  Element* p = doc.Polygon({{0, 0}, {100, 0}, {100, 50}, {0, 50}});
  Element* found = nullptr;
  // The pick is 0.3 off the side at x = 100, within the tolerance of 1; that side is the element
  // ending at (100, 50).
  Element* e = PickOffsetElement(doc.design, {100.3, 20}, 1.0, &found);
  EXPECT_EQ(found, p);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(Near(e->pfElem.destination, {100, 50}));
  EXPECT_EQ(PickOffsetElement(doc.design, {50, 25}, 1.0, &found), nullptr);
  EXPECT_EQ(doc.status.LastError(), 50000);
}

TEST(OffsetTest, CircleOutwardAndVanishingInward) {
  struct Case {
    Point side;
    double distance;
    bool made;
    double radius;
  };
  // From radius 4, outward gives 4 + 5 = 9 and inward 4 - 3 = 1, while 4 - 5 is below zero and
  // leaves no circle.
  const Case cases[] = {
      {{20, 0}, 5, true, 9},
      {{1, 0}, 5, false, 0},  // inward by more than the radius
      {{1, 0}, 3, true, 1},
  };
  for (const Case& c : cases) {
    ProfileDoc doc;
    Element* circle = doc.Circle(0, 0, 4);
    Element* p = CreateProfile(doc.design);
    Point at{4, 0};
    JoinElementToProfile(nullptr, doc.design, p, circle, at, false);
    ASSERT_EQ(CloseProfile(nullptr, doc.design, p, nullptr, 0.0005), 1);
    Element* q = OffsetProfile(doc.design, p, p->profile.first, c.side, c.distance);
    if (!c.made) {
      EXPECT_EQ(q, nullptr);
      continue;
    }
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->profile.count, 1);
    EXPECT_NEAR(q->profile.first->pfElem.base->circle.radius, c.radius, 1e-9);
  }
}

TEST(OffsetTest, OpenProfiles) {
  ProfileDoc doc;
  // Two elements and the fixed ends are too few for an offset.
  Element* shortOne = CreateProfile(doc.design);
  Point a{0, 0};
  JoinElementToProfile(nullptr, doc.design, shortOne, doc.Line(0, 0, 50, 0), a, true);
  shortOne->profile.first->pfElem.destination = {50, 0};
  shortOne->profile.flags = kProfileOpen;
  EXPECT_EQ(OffsetProfile(doc.design, shortOne, shortOne->profile.first, {25, 5}, 2), nullptr);

  // An L of two lines fixed at both ends, offset to its inside by 2.
  Element* p = CreateProfile(doc.design);
  Element* l1 = doc.Line(0, 0, 50, 0);
  Element* l2 = doc.Line(50, 0, 50, 30);
  Point s{0, 0};
  JoinElementToProfile(nullptr, doc.design, p, l1, s, true);
  Point e{50, 30};
  JoinElementToProfile(nullptr, doc.design, p, l2, e, true);
  // Each fixed end adds an element, so the two lines become four. The order matters: the start
  // points checked below depend on the far end being fixed first.
  ASSERT_EQ(FixProfileEndPoint(nullptr, doc.design, p, {50, 30}, 0.0005), 1);
  ASSERT_EQ(FixProfileEndPoint(nullptr, doc.design, p, {0, 0}, 0.0005), 1);
  ASSERT_EQ(p->profile.flags, 3);
  ASSERT_EQ(p->profile.count, 4);
  // first->next steps past the fixed end to the line at x = 50. The side point is to its left, so
  // the copy of that line runs at x = 48.
  Element* q = OffsetProfile(doc.design, p, p->profile.first->next, {25, 2}, 2);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->profile.flags, kProfileComplete | kProfileOpen);
  // Fixing the far end first reversed the source: it runs from (50, 30).
  EXPECT_TRUE(Near(p->profile.startPoint, {50, 30}, 1e-9));
  EXPECT_TRUE(Near(q->profile.startPoint, {48, 30}, 1e-9));
  EXPECT_TRUE(Near(q->profile.last->pfElem.destination, {0, 2}, 1e-9));
  EXPECT_EQ(q->profile.first->pfElem.base->kind, kPointKind);
  EXPECT_EQ(q->profile.last->pfElem.base->kind, kPointKind);
  EXPECT_NEAR(q->profile.perimeter, 48 + 28, 1e-9);
}

}  // namespace
}  // namespace korv
