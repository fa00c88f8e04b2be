#include "tapetools/viewer/view_logic.h"

#include <gtest/gtest.h>

#include "tapetools/tape/tape_loader.h"
#include "tapetools/tests/viewer/viewer_fixture.h"

namespace korv {
namespace {

TEST(ViewLogicTest, ZoomAllWidensTheUnionWithTheDatumByATwentieth) {
  struct Case {
    const char* tape;
    CPoint min, max;
  } cases[] = {
      {testing::kPlateTape, {-51.05, -26.05}, {1050.05, 525.05}},
      {"", {-1.1, -1.1}, {1.1, 1.1}},
  };
  for (const Case& c : cases) {
    TapeEntityList entities;
    entities.push_back(std::make_unique<CDatum>());
    TapeDisplaySwitches switches;
    LoadTapeText(c.tape, entities, switches);
    CPoint min, max;
    ZoomAllRectangle(entities, min, max);
    EXPECT_NEAR(min.X, c.min.X, 1e-9) << c.tape;
    EXPECT_NEAR(min.Y, c.min.Y, 1e-9) << c.tape;
    EXPECT_NEAR(max.X, c.max.X, 1e-9) << c.tape;
    EXPECT_NEAR(max.Y, c.max.Y, 1e-9) << c.tape;
  }
}

TEST(ViewLogicTest, AnEntityTouchingTheViewIsVisible) {
  CLine line;
  line.LStart = CPoint{10, 0};
  line.LEnd = CPoint{20, 0};
  EXPECT_TRUE(EntityVisible(line, CPoint{0, 0}, CPoint{10, 10}));    // touches the right edge
  EXPECT_TRUE(EntityVisible(line, CPoint{12, -5}, CPoint{15, 5}));   // crosses the view
  EXPECT_FALSE(EntityVisible(line, CPoint{0, 1}, CPoint{30, 10}));   // below it
  EXPECT_FALSE(EntityVisible(line, CPoint{21, -5}, CPoint{30, 5}));  // left of it
}

TEST(ViewLogicTest, StatusTextsUseTwoDecimalsInTheCLocale) {
  EXPECT_EQ(MousePositionText(CPoint{120.5, -3.25}), "X120.50, Y-3.25 (mm)");
  EXPECT_EQ(MousePositionText(CPoint{0.004, -0.004}), "X0.00, Y0.00 (mm)");
  EXPECT_EQ(MousePositionText(CPoint{0.126, 1234567.891}), "X0.13, Y1234567.89 (mm)");
  EXPECT_EQ(MeasureText(CPoint{0, 0}, CPoint{30, 40}), "( X0.00, Y0.00 )-( X30.00, Y40.00 ) Distance = 50.00 (mm)");
}

}  // namespace
}  // namespace korv
