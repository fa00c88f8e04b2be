#include <gtest/gtest.h>

#include <cmath>

#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/geom/predicates.h"
#include "common/model/design_database.h"
#include "geom_fixtures.h"

namespace korv {
namespace {

using testing::Arc;
using testing::Endless;
using testing::Full;
using testing::Segment;

class ConstructTest : public ::testing::Test {
 protected:
  void SetUp() override { ConstructDesign(d); }
  Element* CircleElement(Point c, double r) {
    Element* e = AppendElement(d, kCircleKind);
    e->circle = Full(c, r);
    return e;
  }
  Element* LineElement(Point a, Point b) {
    Element* e = AppendElement(d, kLineKind);
    e->line = Segment(a, b);
    return e;
  }
  DesignDatabase d;
};

TEST_F(ConstructTest, LineRecipes) {
  EXPECT_EQ(CreateLineTwoPoints(d, {0, 0}, {0.0005, 0}, 1), nullptr);
  EXPECT_EQ(d.elementCount, 0);
  Element* l = CreateLineTwoPoints(d, {0, 0}, {0.0006, 0}, 1);
  ASSERT_NE(l, nullptr);
  EXPECT_NEAR(l->line.t2 - l->line.t1, 0.0006, 1e-12);

  Element* up = CreateLinePointAngle(d, {1, 2}, 90);
  EXPECT_EQ(up->line.segment, 0);
  EXPECT_NE(up->line.cos, 0.0);  // pi is 3.141592654, not exact
  EXPECT_NEAR(up->line.cos, 0, 1e-9);
  EXPECT_NEAR(up->line.sin, 1, 1e-12);
  EXPECT_POINT_NEAR(up->line.end, 1, 102, 1e-7);

  Element* ref = LineElement({0, 0}, {10, 0});
  Point through{3, 7};
  Element* par = CreateParallelLine(d, ref, &through, 0);
  EXPECT_NEAR(par->line.d, 7, 1e-12);
  Point right{3, -1};
  par = CreateParallelLine(d, ref, &right, 10);
  EXPECT_NEAR(par->line.d, -10, 1e-12);
  EXPECT_EQ(par->line.segment, 1);
  EXPECT_EQ(par->line.t1, ref->line.t1);
  EXPECT_EQ(par->line.t2, ref->line.t2);
  EXPECT_POINT_NEAR(par->line.start, 0, -10, 1e-12);

  // Tangent at an angle: the pick chooses the side; the pick holds the touch point.
  Element* circle = CircleElement({0, 0}, 5);
  Point pick{0, 3};
  Element* tangent = CreateLineCircleAngle(d, circle, pick, 0);
  EXPECT_EQ(tangent->line.segment, 0);
  EXPECT_POINT_NEAR(pick, 0, 5, 1e-9);
  // On the upper half arc a pick below takes the tangent on the arc's side.
  CircleData half = Arc({0, 0}, 5, 0, 180);
  LineData out{};
  Point below{0, -3};
  EXPECT_EQ(SetLineCircleAngle(out, below, half, 0, 0.0005), -1);
  EXPECT_POINT_NEAR(below, 0, 5, 1e-9);
}

TEST_F(ConstructTest, CommonTangents) {
  Element* c1 = CircleElement({0, 0}, 2);
  Element* c2 = CircleElement({10, 0}, 2);
  struct Case {
    const char* name;
    Point pick1, pick2;
    Point start, end;
  };
  const Case cases[] = {
      {"upper outer", {0, 3}, {10, 3}, {0, 2}, {10, 2}},
      {"lower outer", {0, -3}, {10, -3}, {0, -2}, {10, -2}},
  };
  for (const Case& c : cases) {
    Element* l = CreateLineCircleCircle(d, c1, c2, c.pick1, c.pick2, 1);
    ASSERT_NE(l, nullptr) << c.name;
    EXPECT_POINT_NEAR(l->line.start, c.start.x, c.start.y, 1e-9);
    EXPECT_POINT_NEAR(l->line.end, c.end.x, c.end.y, 1e-9);
    EXPECT_EQ(l->line.segment, 1);
  }
  // Picks on opposite sides: the inner tangent, crossing the centre line.
  Element* inner = CreateLineCircleCircle(d, c1, c2, {0, 3}, {10, -3}, 0);
  ASSERT_NE(inner, nullptr);
  EXPECT_GT(inner->line.start.y, 0);
  EXPECT_LT(inner->line.end.y, 0);
  EXPECT_NEAR(std::fabs(LineSide(c1->circle.centre, inner->line)), 2, 1e-9);
  EXPECT_NEAR(std::fabs(LineSide(c2->circle.centre, inner->line)), 2, 1e-9);

  // Overlapping circles have no inner tangent: the outer one on the picks'
  // first fallback is made, never a line with undefined coordinates.
  Element* c3 = CircleElement({3, 0}, 2);
  Element* fallback = CreateLineCircleCircle(d, c1, c3, {0, 3}, {3, -3}, 1);
  ASSERT_NE(fallback, nullptr);
  EXPECT_TRUE(std::isfinite(fallback->line.start.x));
  EXPECT_NEAR(std::fabs(LineSide({0, 0}, fallback->line)), 2, 1e-9);

  int count = d.elementCount;
  EXPECT_EQ(CreateLineCircleCircle(d, c1, CircleElement({0.5, 0}, 1), {0, 3}, {0, 3}, 1), nullptr);
  EXPECT_EQ(CreateLinePointCircle(d, {1, 0}, c1, {0, 3}, 1), nullptr);  // inside
  EXPECT_EQ(CreateLinePointCircle(d, {2, 0}, c1, {0, 3}, 1), nullptr);  // on it
  EXPECT_EQ(d.elementCount, count + 1);
  Element* fromPoint = CreateLinePointCircle(d, {10, 0}, c1, {0, 3}, 1);
  ASSERT_NE(fromPoint, nullptr);
  EXPECT_POINT_NEAR(fromPoint->line.start, 10, 0, 1e-9);
  EXPECT_GT(fromPoint->line.end.y, 0);
  EXPECT_NEAR(std::hypot(fromPoint->line.end.x, fromPoint->line.end.y), 2, 1e-9);
}

TEST_F(ConstructTest, CircleRecipes) {
  struct ThreePoints {
    Point p1, p2, p3;
    Point centre;
    double radius;
    Point start, end;
  };
  const ThreePoints three[] = {
      {{1, 0}, {0, 1}, {-1, 0}, {0, 0}, 1, {1, 0}, {-1, 0}},
      {{-1, 0}, {0, 1}, {1, 0}, {0, 0}, 1, {1, 0}, {-1, 0}},  // clockwise input reversed
      {{0, 0}, {0, 0}, {4, 0}, {2, 0}, 2, {0, 0}, {4, 0}},    // first two equal
      {{0, 0}, {4, 0}, {4, 0}, {2, 0}, 2, {0, 0}, {4, 0}},    // last two equal
  };
  for (const auto& t : three) {
    Element* c = CreateCirclePointPointPoint(d, t.p1, t.p2, t.p3, 1);
    ASSERT_NE(c, nullptr);
    EXPECT_POINT_NEAR(c->circle.centre, t.centre.x, t.centre.y, 1e-9);
    EXPECT_NEAR(c->circle.radius, t.radius, 1e-9);
    EXPECT_POINT_NEAR(c->circle.start, t.start.x, t.start.y, 1e-9);
    EXPECT_POINT_NEAR(c->circle.end, t.end.x, t.end.y, 1e-9);
  }
  EXPECT_EQ(CreateCirclePointPointPoint(d, {0, 0}, {1, 0}, {2, 0}, 1), nullptr);

  Element* ring = CircleElement({10, 0}, 3);
  EXPECT_NEAR(CreateCircleCentreTangent(d, ring, {0, 0}, {7, 0.1}, 0)->circle.radius, 7, 1e-12);
  EXPECT_NEAR(CreateCircleCentreTangent(d, ring, {0, 0}, {13, 0.1}, 0)->circle.radius, 13, 1e-12);
  Element* line = LineElement({0, 0}, {10, 0});
  EXPECT_NEAR(CreateCircleCentreTangent(d, line, {3, -4}, {0, 0}, 0)->circle.radius, 4, 1e-12);
  EXPECT_EQ(CreateCircleCentreTangent(d, AppendElement(d, kTextKind), {0, 0}, {0, 0}, 0), nullptr);

  Element* base = CircleElement({0, 0}, 3);
  Point inside{1, 0};
  Point outside{10, 0};
  EXPECT_NEAR(CreateConcentricCircle(d, base, &outside, 0)->circle.radius, 10, 1e-12);
  EXPECT_EQ(CreateConcentricCircle(d, base, &inside, 5), nullptr);
  EXPECT_NEAR(CreateConcentricCircle(d, base, &outside, 2)->circle.radius, 5, 1e-12);
  EXPECT_NEAR(CreateConcentricCircle(d, base, nullptr, -1)->circle.radius, 2, 1e-12);

  Element* left = CreateCirclePointPointRadius(d, {0, 0}, {6, 0}, {3, 1}, 5, 1);
  ASSERT_NE(left, nullptr);
  EXPECT_POINT_NEAR(left->circle.centre, 3, 4, 1e-9);
  EXPECT_EQ(left->circle.start, (Point{0, 0}));
  EXPECT_EQ(left->circle.end, (Point{6, 0}));
  Element* rightSide = CreateCirclePointPointRadius(d, {0, 0}, {6, 0}, {3, -1}, 5, 0);
  EXPECT_POINT_NEAR(rightSide->circle.centre, 3, -4, 1e-9);
  EXPECT_EQ(CreateCirclePointPointRadius(d, {0, 0}, {20, 0}, {3, 1}, 5, 0), nullptr);

  Element* arc = CreateArcThreePoints(d, {0, 0}, {1, 0}, {0, 1}, 1);
  EXPECT_EQ(arc->circle.arc, 1);
  SetCircleRadius(arc, 2);
  EXPECT_POINT_NEAR(arc->circle.end, 0, 2, 1e-12);
  Element* dot = CreateCircle(d, {5, 5}, 0);
  SetCircleRadius(dot, 3);  // no rays to follow: no division by zero
  EXPECT_POINT_NEAR(dot->circle.start, 8, 5, 1e-12);

  CircleData chord{};
  chord.start = {0, 0};
  chord.end = {2, 0};
  chord.radius = 0.9;
  chord.centre = {7, 7};
  EXPECT_EQ(CircleFromPoints(chord), 0);
  EXPECT_EQ(chord.centre, (Point{7, 7}));
  chord.radius = std::sqrt(2.0);
  EXPECT_EQ(CircleFromPoints(chord), 1);
  EXPECT_POINT_NEAR(chord.centre, 1, 1, 1e-9);  // left of the chord

  CircleData made{};
  EXPECT_EQ(MakeArcFromEnds({5, 0}, {0, 5}, {0, 0}, made, -1), 1);
  EXPECT_EQ(made.start, (Point{0, 5}));
  EXPECT_EQ(made.arc, 1);
  EXPECT_EQ(MakeArcFromEnds({5, 0}, {0, 6}, {0, 0}, made, 1), 0);
}

TEST_F(ConstructTest, TangentTangentRadius) {
  const double r = 2;
  Element* x = LineElement({-10, 0}, {10, 0});
  Element* y = LineElement({0, -10}, {0, 10});
  struct Case {
    Point pick1, pick2;
    Point centre, start, end;
  };
  const Case cases[] = {
      {{5, 0}, {0, 5}, {r, r}, {0, r}, {r, 0}},     // the quarter arc facing the origin
      {{-5, 0}, {0, 5}, {-r, r}, {0, r}, {-r, 0}},  // the three-quarter arc
      {{5, 0}, {0, -5}, {r, -r}, {0, -r}, {r, 0}},
  };
  for (const Case& c : cases) {
    Element* e = CreateCircleTanTanRadius(d, x, y, c.pick1, c.pick2, r, nullptr, 1);
    ASSERT_NE(e, nullptr);
    EXPECT_POINT_NEAR(e->circle.centre, c.centre.x, c.centre.y, 1e-8);
    EXPECT_POINT_NEAR(e->circle.start, c.start.x, c.start.y, 1e-8);
    EXPECT_POINT_NEAR(e->circle.end, c.end.x, c.end.y, 1e-8);
  }
  Element* parallel = LineElement({-10, 3}, {10, 3});
  EXPECT_EQ(CreateCircleTanTanRadius(d, x, parallel, {0, 0}, {0, 3}, 1, nullptr, 0), nullptr);

  // Line and circle: a circle of radius 2 on the line, outside a circle
  // whose gap to the line (3) fits its diameter; radius 1 does not fit.
  Element* ring = CircleElement({0, 5}, 2);
  EXPECT_EQ(CreateCircleTanTanRadius(d, x, ring, {3, 0}, {1, 4}, 1, nullptr, 0), nullptr);
  Element* lc = CreateCircleTanTanRadius(d, x, ring, {3, 0}, {1, 4}, 2, nullptr, 0);
  ASSERT_NE(lc, nullptr);
  EXPECT_POINT_NEAR(lc->circle.centre, std::sqrt(7.0), 2, 1e-9);
  EXPECT_POINT_NEAR(lc->circle.end, std::sqrt(7.0), 0, 1e-9);  // s_c·s_v·s_u > 0: ends on the line

  // Two circles apart, radius too large: status 1, nothing made.
  Element* a = CircleElement({0, 0}, 1);
  Element* b = CircleElement({4, 0}, 1);
  std::int32_t status = -5;
  int count = d.elementCount;
  EXPECT_EQ(CreateCircleTanTanRadius(d, a, b, {0, 1}, {4, 1}, 10, &status, 0), nullptr);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(d.elementCount, count);
  // ...and with a side point the circle is made with its centre on that side.
  // Left of the picks' line it touches both from outside; right of it, it
  // encloses both.
  const struct {
    double side;
    double centreDistance;
  } sides[] = {{5.0, 11.0}, {-5.0, 9.0}};
  for (const auto& s : sides) {
    Element* big = CreateCircleTangentTwoCircles(d, a, b, {0, 1}, {4, 1}, {2, s.side}, 10, 0);
    ASSERT_NE(big, nullptr);
    EXPECT_NEAR(std::hypot(big->circle.centre.x, big->circle.centre.y), s.centreDistance, 1e-9);
    EXPECT_NEAR(std::hypot(big->circle.centre.x - 4, big->circle.centre.y), s.centreDistance, 1e-9);
    EXPECT_GT(big->circle.centre.y * s.side, 0);
  }

  status = -5;
  Element* small = CreateCircleTanTanRadius(d, a, b, {0, 1}, {4, 1}, 1, &status, 0);
  EXPECT_EQ(status, 0);
  ASSERT_NE(small, nullptr);
  EXPECT_NEAR(std::hypot(small->circle.centre.x, small->circle.centre.y), 2, 1e-9);
  EXPECT_NEAR(std::hypot(small->circle.centre.x - 4, small->circle.centre.y), 2, 1e-9);
  EXPECT_NEAR(small->circle.centre.y, 0, 1e-9);  // the one circle between them
  EXPECT_POINT_NEAR(small->circle.start, 1, 0, 1e-9);
  EXPECT_POINT_NEAR(small->circle.end, 3, 0, 1e-9);
}

TEST_F(ConstructTest, ThroughAPointTangentToAnElement) {
  Element* ring = CircleElement({10, 0}, 3);
  std::int32_t status = -1;
  Element* c = CreateCirclePointTanRadius(d, {5, 0}, ring, {10, 3}, 2, &status, 1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_POINT_NEAR(c->circle.centre, 5.4, std::sqrt(3.84), 1e-9);
  EXPECT_POINT_NEAR(c->circle.start, 5, 0, 1e-9);  // a point circle touches at itself
  EXPECT_NEAR(std::hypot(c->circle.end.x - 10, c->circle.end.y), 3, 1e-9);
  EXPECT_NEAR(std::hypot(c->circle.end.x - 5.4, c->circle.end.y - std::sqrt(3.84)), 2, 1e-9);
  // Too far away for the radius.
  EXPECT_EQ(CreateCirclePointTanRadius(d, {0, 0}, ring, {10, 3}, 2, &status, 1), nullptr);
  EXPECT_EQ(status, 0);

  Element* x = LineElement({-10, 0}, {10, 0});
  Element* onLine = CreateCirclePointTanRadius(d, {0, 3}, x, {5, 0}, 2, &status, 0);
  ASSERT_NE(onLine, nullptr);
  EXPECT_POINT_NEAR(onLine->circle.centre, std::sqrt(3.0), 2, 1e-9);

  // With a side point: left of the point→pick line the circle touches the
  // ring from outside; right of it, it would have to be enclosed by the
  // ring, which a radius-2 circle through (5, 0) cannot be.
  Element* side = CreateCirclePointCircleRadius(d, {5, 0}, ring, {10, 3}, {0, 5}, 2, 0);
  ASSERT_NE(side, nullptr);
  EXPECT_POINT_NEAR(side->circle.centre, 5.4, std::sqrt(3.84), 1e-9);
  EXPECT_EQ(CreateCirclePointCircleRadius(d, {5, 0}, ring, {10, 3}, {5, -5}, 2, 0), nullptr);
}

TEST_F(ConstructTest, ThreeLines) {
  Element* bottom = LineElement({-10, 0}, {10, 0});
  Element* left = LineElement({0, -10}, {0, 10});
  Element* top = LineElement({-10, 6}, {10, 6});
  // Two parallel lines and a line across: the circle between them.
  Element* c = CreateCircleLineLineLine(d, bottom, left, top, {3, 0}, {0, 3}, {3, 6}, 1);
  ASSERT_NE(c, nullptr);
  EXPECT_POINT_NEAR(c->circle.centre, 3, 3, 1e-8);
  EXPECT_NEAR(c->circle.radius, 3, 1e-8);
  // A triangle's incircle.
  Element* diag = LineElement({0, 3}, {4, 0});
  Element* in = CreateCircleLineLineLine(d, bottom, left, diag, {1, 0}, {0, 1}, {2, 1.5}, 0);
  ASSERT_NE(in, nullptr);
  EXPECT_POINT_NEAR(in->circle.centre, 1, 1, 1e-8);
  EXPECT_NEAR(in->circle.radius, 1, 1e-8);
  EXPECT_EQ(CreateCircleLineLineLine(d, bottom, left, CircleElement({0, 0}, 1), {1, 0}, {0, 1},
                                     {1, 1}, 0),
            nullptr);
}

}  // namespace
}  // namespace korv
