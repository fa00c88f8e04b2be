#include <gtest/gtest.h>

#include <cmath>

#include "common/geom/intersect.h"
#include "geom_fixtures.h"

namespace korv {
namespace {

using testing::Arc;
using testing::Endless;
using testing::Full;
using testing::Segment;

TEST(IntersectTest, LineLine) {
  struct Case {
    const char* name;
    LineData a;
    LineData b;
    int code;
    Point at;
  };
  const Case cases[] = {
      {"crossing inside", Segment({0, 0}, {10, 0}), Segment({5, -5}, {5, 5}), 1, {5, 0}},
      {"shared end point is outside", Segment({0, 0}, {10, 0}), Segment({10, 0}, {10, 5}), 2, {10, 0}},
      {"outside first span", Segment({0, 0}, {10, 0}), Segment({12, -1}, {12, 1}), 2, {12, 0}},
      {"outside second span", Segment({0, 0}, {10, 0}), Segment({5, 1}, {5, 2}), 2, {5, 0}},
      {"endless lines", Endless({0, 0}, {1, 1}), Endless({0, 2}, {1, 1}), 1, {1, 1}},
      {"parallel", Segment({0, 0}, {10, 0}), Segment({0, 1}, {10, 1}), 0, {99, 99}},
      {"anti-parallel", Segment({0, 0}, {10, 0}), Segment({10, 1}, {0, 1}), 0, {99, 99}},
  };
  for (const Case& c : cases) {
    Point p{99, 99};
    EXPECT_EQ(IntersectLineLine(c.a, c.b, p), c.code) << c.name;
    EXPECT_POINT_NEAR(p, c.at.x, c.at.y, 1e-9);
  }
  // Directions within 1e-9 count as parallel.
  LineData nearly = Segment({0, 1}, {10, 1});
  nearly.sin = 1e-10;
  Point p{7, 7};
  EXPECT_EQ(IntersectLineLine(Segment({0, 0}, {10, 0}), nearly, p), 0);
  EXPECT_EQ(p, (Point{7, 7}));

  // A short, almost level second line still crosses where both lines are.
  LineData shallow = Endless({0, 1}, {0.1, 1.0004});
  Point q{};
  ASSERT_NE(IntersectLineLine(Endless({0, 0}, {1, 0}), shallow, q), 0);
  EXPECT_NEAR(q.y, 0, 1e-9);
  EXPECT_NEAR(shallow.sin * q.x - shallow.cos * q.y + shallow.d, 0, 1e-6);
}

TEST(IntersectTest, LineArc) {
  struct Case {
    const char* name;
    LineData line;
    CircleData circle;
    Point ref;
    int code;
    Point at;
  };
  const Case cases[] = {
      {"two on spans, ref picks right", Endless({-20, 0}, {20, 0}), Full({0, 0}, 5), {3, 0}, 1, {5, 0}},
      {"two on spans, ref picks left", Endless({-20, 0}, {20, 0}), Full({0, 0}, 5), {-1, 9}, 1, {-5, 0}},
      // Upward vertical line through the centre of the upper half arc, ref
      // below: the lower crossing misses, the upper one is returned.
      {"second candidate", Endless({0, -20}, {0, 20}), Arc({0, 0}, 5, 0, 180), {0, -9}, 1, {0, 5}},
      {"touching", Endless({-20, 5.0003}, {20, 5.0003}), Full({0, 0}, 5), {0, 0}, -1, {0, 5.0003}},
      {"touching off segment", Segment({10, 5}, {20, 5}), Full({0, 0}, 5), {0, 0}, -2, {0, 5}},
      {"miss", Endless({-20, 6}, {20, 6}), Full({0, 0}, 5), {0, 0}, 0, {0, 0}},
      {"off both spans", Segment({6, 0}, {9, 0}), Full({0, 0}, 5), {7, 0}, 2, {5, 0}},
  };
  for (const Case& c : cases) {
    Point p = c.ref;
    EXPECT_EQ(IntersectLineArc(c.line, c.circle, p), c.code) << c.name;
    EXPECT_POINT_NEAR(p, c.at.x, c.at.y, 1e-9);
  }
}

TEST(IntersectTest, ArcArc) {
  struct Case {
    const char* name;
    CircleData a;
    CircleData b;
    Point ref;
    int code;
    Point at;
  };
  const double h = std::sqrt(25.0 - 16.0);
  const Case cases[] = {
      {"two, ref above", Full({0, 0}, 5), Full({8, 0}, 5), {4, 10}, 1, {4, h}},
      {"two, ref below", Full({0, 0}, 5), Full({8, 0}, 5), {4, -10}, 1, {4, -h}},
      {"touching", Full({0, 0}, 5), Full({10, 0}, 5), {0, 0}, -1, {5, 0}},
      {"apart", Full({0, 0}, 5), Full({20, 0}, 5), {1, 1}, 0, {1, 1}},
      {"nested", Full({0, 0}, 5), Full({1, 0}, 1), {1, 1}, 0, {1, 1}},
      {"other crossing on arcs", Arc({0, 0}, 5, 0, 180), Full({8, 0}, 5), {4, -10}, 1, {4, h}},
      {"no crossing on arcs", Arc({0, 0}, 5, 100, 170), Full({8, 0}, 5), {4, -10}, 2, {4, -h}},
      // A point lying on a full circle: 1 and the point is not written.
      {"point on circle", Full({5, 0}, 0), Full({0, 0}, 5), {7, 7}, 1, {7, 7}},
      {"point on arc off span", Full({-5, 0}, 0), Arc({0, 0}, 5, 270, 90), {7, 7}, 2, {7, 7}},
      {"point off circle", Full({6, 0}, 0), Full({0, 0}, 5), {7, 7}, 0, {7, 7}},
      {"concentric arcs sharing an end", Arc({0, 0}, 5, 0, 90), Arc({0, 0}, 5, 90, 180), {0, 6}, 1, {0, 5}},
      {"concentric identical", Arc({0, 0}, 5, 0, 90), Arc({0, 0}, 5, 0, 90), {0, 6}, 0, {0, 6}},
      {"concentric full", Full({0, 0}, 5), Full({0, 0}, 5), {0, 6}, 0, {0, 6}},
  };
  for (const Case& c : cases) {
    Point p = c.ref;
    EXPECT_EQ(IntersectArcArc(c.a, c.b, p), c.code) << c.name;
    EXPECT_POINT_NEAR(p, c.at.x, c.at.y, 1e-9);
  }
}

TEST(IntersectTest, BothCrossingsAndDispatch) {
  Point p1{};
  Point p2{};
  LineData line = Endless({-10, 3}, {10, 3});
  EXPECT_EQ(IntersectLineCircleBoth(line, Full({0, 0}, 5), p1, p2), 2);
  EXPECT_POINT_NEAR(p1, -4, 3, 1e-9);  // lower parameter first
  EXPECT_POINT_NEAR(p2, 4, 3, 1e-9);
  EXPECT_NEAR(std::hypot(p1.x - p2.x, p1.y - p2.y), 8, 1e-9);
  EXPECT_EQ(IntersectLineCircleBoth(Endless({-10, 5}, {10, 5}), Full({0, 0}, 5), p1, p2), 1);
  EXPECT_EQ(p1, p2);
  EXPECT_EQ(IntersectLineCircleBoth(Endless({-10, 6}, {10, 6}), Full({0, 0}, 5), p1, p2), 0);

  EXPECT_EQ(IntersectCircleCircleBoth(Full({0, 0}, 5), Full({8, 0}, 5), p1, p2), 2);
  EXPECT_POINT_NEAR(p1, 4, 3, 1e-9);  // left of the axis first
  EXPECT_POINT_NEAR(p2, 4, -3, 1e-9);
  EXPECT_EQ(IntersectCircleCircleBoth(Full({0, 0}, 5), Full({0, 0}, 3), p1, p2), 0);

  Element point{};
  point.kind = kPointKind;
  Element l{};
  l.kind = kLineKind;
  l.line = Endless({-10, 0}, {10, 0});
  Element c{};
  c.kind = kCircleKind;
  c.circle = Full({0, 0}, 5);
  Point p{1, 0};
  EXPECT_EQ(IntersectElements(&point, &l, p), 0);
  EXPECT_EQ(IntersectElements(&c, &l, p), 1);  // circle first: the line goes first
  EXPECT_POINT_NEAR(p, 5, 0, 1e-9);
}

}  // namespace
}  // namespace korv
