#include "common/geom/circle_touching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/model/design_database.h"
#include "geom_fixtures.h"

namespace korv {
namespace {

using testing::Full;

Point Rotated(const Point& p, double angle) {
  return {p.x * std::cos(angle) - p.y * std::sin(angle), p.x * std::sin(angle) + p.y * std::cos(angle)};
}

double Distance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Where two rings about a and b with radii ra and rb cross, left of the
// way from a to b.
Point LeftCrossing(const Point& a, double ra, const Point& b, double rb) {
  double d = Distance(a, b);
  double x = (ra * ra - rb * rb + d * d) / (2 * d);
  double y = std::sqrt(ra * ra - x * x);
  Point u{(b.x - a.x) / d, (b.y - a.y) / d};
  return {a.x + x * u.x - y * u.y, a.y + x * u.y + y * u.x};
}

// Where a circle about `centre` with radius r touches c.
Point Touch(const CircleData& c, const Point& centre, double r, bool outside) {
  double d = Distance(c.centre, centre);
  double k = outside || r < c.radius ? 1.0 : -1.0;
  return {c.centre.x + k * c.radius * (centre.x - c.centre.x) / d,
          c.centre.y + k * c.radius * (centre.y - c.centre.y) / d};
}

// The point of the circle turned from p by the angle about its centre.
Point Beside(const CircleData& circle, const Point& p, double angle) {
  const Point v = Rotated({p.x - circle.centre.x, p.y - circle.centre.y}, angle);
  return {circle.centre.x + v.x, circle.centre.y + v.y};
}

TEST(CircleTouchingTest, TheSolutionNearestTheGuessesInEveryOrientationAndOrder) {
  struct Case {
    const char* name;
    Point centre1;
    double radius1;
    Point centre2;
    double radius2;
    double r;
    bool outside1;
    bool outside2;
  };
  const Case cases[] = {
      {"apart, outside both", {0, 0}, 10, {40, 0}, 10, 15, true, true},
      {"apart, unequal", {0, 0}, 10, {40, 0}, 5, 20, true, true},
      {"overlapping, in the lens", {0, 0}, 10, {12, 0}, 10, 2, false, false},
      {"inside the first, outside the second", {0, 0}, 30, {20, 0}, 5, 3, false, true},
      {"through a point, outside the circle", {0, 0}, 0, {40, 0}, 10, 25, true, true},
  };
  for (const Case& c : cases) {
    for (int quarter = 0; quarter < 4; ++quarter) {
      for (int mirror : {1, -1}) {
        for (bool swapped : {false, true}) {
          SCOPED_TRACE(::testing::Message() << c.name << ", turned " << quarter * 90 << ", mirror " << mirror
                                            << (swapped ? ", picked second first" : ""));
          const double turn = quarter * PI / 2;
          auto place = [&](const Point& p) { return Rotated({p.x + 7, mirror * (p.y + 3)}, turn); };
          const double ring1 = c.outside1 ? c.radius1 + c.r : std::fabs(c.radius1 - c.r);
          const double ring2 = c.outside2 ? c.radius2 + c.r : std::fabs(c.radius2 - c.r);
          const Point centre = LeftCrossing(c.centre1, ring1, c.centre2, ring2);
          CircleData c1 = Full(place(c.centre1), c.radius1);
          CircleData c2 = Full(place(c.centre2), c.radius2);
          const Point expected = place(centre);
          const Point touch1 = Touch(c1, expected, c.r, c.outside1);
          const Point touch2 = Touch(c2, expected, c.r, c.outside2);
          // The user points a little beside the touch points, as a hand does.
          const Point pick1 = Beside(c1, touch1, 0.05);
          const Point pick2 = Beside(c2, touch2, -0.05);
          CircleData out{};
          out.radius = c.r;
          const std::int16_t solved = swapped ? CircleTouchingTwoCircles(c2, c1, pick2, pick1, nullptr, out)
                                              : CircleTouchingTwoCircles(c1, c2, pick1, pick2, nullptr, out);
          ASSERT_EQ(solved, 1);
          EXPECT_NEAR(Distance(out.centre, expected), 0.0, 1e-9);
          EXPECT_NEAR(Distance(out.start, swapped ? touch2 : touch1), 0.0, 1e-9);
          EXPECT_NEAR(Distance(out.end, swapped ? touch1 : touch2), 0.0, 1e-9);
        }
      }
    }
  }
}

TEST(CircleTouchingTest, ASidePointChoosesBetweenEnclosingAndOutsideAndNoSolutionMakesNothing) {
  DesignDatabase design;
  ConstructDesign(design);
  const CircleData c1 = Full({0, 0}, 10);
  const CircleData c2 = Full({40, 0}, 10);
  // Radius 40 could enclose both: without a side point the status asks
  // for one and nothing is made.
  std::int32_t status = -1;
  EXPECT_EQ(CreateCircleTouchingTwoCircles(design, c1, c2, {0, 10}, {40, 10}, nullptr, 40, &status, 0), nullptr);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(design.first, nullptr);
  // Pointed at below both, the side point above: the circle that encloses
  // both, its centre on the side point's side.
  const Point side{20, 20};
  Element* enclosing =
      CreateCircleTouchingTwoCircles(design, c1, c2, {0, -10}, {40, -10}, &side, 40, &status, 1);
  ASSERT_NE(enclosing, nullptr);
  EXPECT_NEAR(enclosing->circle.centre.x, 20, 1e-9);
  EXPECT_NEAR(enclosing->circle.centre.y, std::sqrt(30.0 * 30 - 20 * 20), 1e-9);
  EXPECT_EQ(enclosing->circle.arc, 1);
  // Circles too far apart for the radius: none.
  status = -1;
  EXPECT_EQ(CreateCircleTouchingTwoCircles(design, c1, Full({400, 0}, 10), {0, 10}, {400, 10}, nullptr, 5, &status,
                                           0),
            nullptr);
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace korv
