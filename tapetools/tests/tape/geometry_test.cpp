#include "tapetools/tape/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korv {
namespace {

TEST(GeometryTest, AngleCoversEveryQuadrantAndTheDegenerateCases) {
  struct Case {
    CPoint a, b;
    double expected;
  } cases[] = {
      {{0, 0}, {0, 0}, 3 * kPi / 2},  // equal points
      {{0, 0}, {0, 5}, kPi / 2},
      {{0, 0}, {0, -5}, 3 * kPi / 2},
      {{0, 0}, {-1, 0}, kPi},
      {{0, 0}, {1, 0}, 0},
      {{0, 0}, {1, -1}, 7 * kPi / 4},
      {{0, 0}, {1, 1}, kPi / 4},
      {{0, 0}, {-1, 1}, 3 * kPi / 4},
      {{0, 0}, {-1, -1}, 5 * kPi / 4},
      {{10, 10}, {11, 10 + std::sqrt(3.0)}, kPi / 3},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Angle(c.a, c.b), c.expected, 1e-12) << c.b.X << "," << c.b.Y;
  }
}

TEST(GeometryTest, HelpersWorkOnPoints) {
  CPoint m;
  MidPoint(CPoint{2, -4}, CPoint{6, 10}, m);
  EXPECT_DOUBLE_EQ(m.X, 4);
  EXPECT_DOUBLE_EQ(m.Y, 3);
  EXPECT_DOUBLE_EQ(Distance(CPoint{0, 0}, CPoint{30, 40}), 50);
  EXPECT_EQ(Min(3, 2), 2);
  EXPECT_EQ(Max(3.5, 7.0), 7.0);
  EXPECT_EQ(Rgb(191, 191, 191), 191 + 256 * 191 + 65536 * 191);
}

}  // namespace
}  // namespace korv
