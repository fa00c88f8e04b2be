/*
 * Checks that MakeSpline turns an unfinished chain of lines into a new chain through the corners
 * where those lines meet. The outer ends of the source are not corners, so the result begins at
 * the second point and stops at the last but one. The source is hidden, not changed in place, and
 * a chain that is closed or too short gives a null result.
 */
#include "common/profile/spline.h"

#include <gtest/gtest.h>

#include "common/model/active_set.h"
#include "common/tests/profile/profile_fixtures.h"

namespace korv {
namespace {

using testing::Destinations;
using testing::Near;
using testing::ProfileDoc;

// An unfinished chain of lines through the points (the first is the start).
Element* Chain(ProfileDoc& doc, const std::vector<Point>& pts) {
  Element* p = CreateProfile(doc.design);
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    Element* line = doc.Line(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y);
    // Both ends are passed in, so no crossing is computed. Lines in a straight row have none, and
    // this chain must allow such rows.
    AddProfileElement(doc.design, p, line, pts[i], pts[i + 1], kProfileElemKind, 0);
  }
  return p;
}

TEST(SplineTest, ChordDistance) {
  struct Case {
    Point a, b, x;
    double d;
  };
  // The distance is to the endless line through the chord: x = 20 lies beyond its end and still
  // gives 4. A chord of no length gives 0.
  const Case cases[] = {
      {{0, 0}, {10, 0}, {5, 3}, 3.0},
      {{0, 0}, {10, 0}, {20, -4}, 4.0},
      {{1, 1}, {1, 1}, {5, 5}, 0.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(PointChordDistance(c.a, c.b, c.x), c.d, 1e-12);
}

TEST(SplineTest, StraightRowGivesOneLinePerSpan) {
  ProfileDoc doc;
  // Five elements: corners at x = 10, 20, 30, 40 (the last end is provisional).
  Element* p = Chain(doc, {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {45, 0}});
  AddToActiveSet(nullptr, doc.design, p, false);
  Element* q = MakeSpline(nullptr, doc.design, p, kSplineTolerance);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(p->hidden, 1u);
  EXPECT_FALSE(IsElementActive(p));
  EXPECT_TRUE(Near(q->profile.startPoint, {10, 0}));
  auto d = Destinations(q);
  std::vector<Point> expected{{20, 0}, {30, 0}, {40, 0}};
  ASSERT_EQ(d.size(), expected.size());
  for (std::size_t i = 0; i < d.size(); ++i) EXPECT_TRUE(Near(d[i], expected[i], 1e-9)) << i;
  EXPECT_EQ(q->profile.flags, 0);
}

TEST(SplineTest, CurvedRowStaysWithinTolerance) {
  ProfileDoc doc;
  std::vector<Point> pts;
  for (int i = 0; i <= 8; ++i) {
    double a = i * 3.141592654 / 8;
    pts.push_back({100 * std::cos(a), 100 * std::sin(a)});
  }
  Element* p = Chain(doc, pts);
  Element* q = MakeSpline(nullptr, doc.design, p, kSplineTolerance);
  ASSERT_NE(q, nullptr);
  // Eight elements have seven corners and thus six spans. One line per span would bulge 100 * (1 -
  // cos 11.25°) = 1.92 from the circle, so spans must be subdivided.
  EXPECT_GT(q->profile.count, 6);  // the spans bend more than 0.25 from their chords
  // Every vertex lies close to the circle the corners came from.
  for (const Point& v : Destinations(q)) EXPECT_NEAR(std::hypot(v.x, v.y), 100.0, 1.0);
  EXPECT_TRUE(Near(q->profile.last->pfElem.destination, pts[7], 1e-9));
}

TEST(SplineTest, RefusesFinishedOrShortProfiles) {
  ProfileDoc doc;
  Element* closed = doc.Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  EXPECT_EQ(MakeSpline(nullptr, doc.design, closed, kSplineTolerance), nullptr);
  EXPECT_EQ(closed->hidden, 0u);
  // Two elements meet in a single corner, which makes no span.
  Element* shortChain = Chain(doc, {{0, 0}, {10, 0}, {20, 5}});
  EXPECT_EQ(MakeSpline(nullptr, doc.design, shortChain, kSplineTolerance), nullptr);
  // Repeated corners (spans of no length) are skipped.
  Element* repeated = Chain(doc, {{0, 0}, {10, 0}, {20, 0}, {20, 0.0001}, {30, 0}, {40, 0}, {50, 0}});
  Element* q = MakeSpline(nullptr, doc.design, repeated, kSplineTolerance);
  ASSERT_NE(q, nullptr);
  // Dividing by the length of a vanishing span would show up here as an infinite or NaN
  // coordinate.
  for (const Element* e = q->profile.first; e != nullptr; e = e->next) {
    EXPECT_TRUE(std::isfinite(e->pfElem.destination.x));
  }
}

}  // namespace
}  // namespace korv
