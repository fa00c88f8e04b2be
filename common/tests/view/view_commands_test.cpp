/*
 * Checks how view commands reach the view mapping. Immediate commands act at once through
 * ApplyImmediateViewCommand, while area commands wait for two points and end in
 * CompleteAreaViewCommand. Both change the program-wide View(), so it is reset to real size on a
 * 1000 by 700 area before each test and between cases.
 */
#include "common/view/view_commands.h"

#include <gtest/gtest.h>

#include "common/model/design_database.h"
#include "common/view/display_switches.h"
#include "common/view/view_mapping.h"

namespace korv {
namespace {

class ViewCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetView();
    ConstructDesign(design_);
  }
  static void ResetView() {
    View() = ViewMapping{};
    ResizeView(1000, 700);
  }
  void TearDown() override { DestroyDesign(design_); }
  DesignDatabase design_;
};

TEST_F(ViewCommandsTest, ImmediateCommandsChangeTheMapping) {
  struct Case {
    int command;
    double scale;      // after the command, from real size
    double width;      // world window width after it
  };
  // The world window is the pixel width divided by the scale: 1000 / 2.67 is about 374.5 mm.
  const double real = 1000 / 2.67;
  const Case cases[] = {
      {kCommandPanOut, 2.67 / 2, 2 * real},
      {kCommandRefresh, 2.67, real},
      {kCommandZoomAll, 2.67, real},  // an empty design: nothing to show
      {kCommandZoomActive, 2.67, real},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ResetView();
    EXPECT_TRUE(IsImmediateViewCommand(c.command));
    EXPECT_FALSE(IsAreaViewCommand(c.command));
    EXPECT_TRUE(ApplyImmediateViewCommand(c.command, design_, 1000, 700));
    EXPECT_NEAR(View().scale, c.scale, 1e-12);
    EXPECT_NEAR(View().xmax - View().xmin, c.width, 1e-9);
  }
  // Real size after a pan out, without remembering the view; Zoom Last
  // then goes back to the view before the pan out.
  ApplyImmediateViewCommand(kCommandPanOut, design_, 1000, 700);
  // One pixel is taken off each size given here, so 1001 by 701 yields the same window as an area
  // of 1000 by 700.
  ApplyImmediateViewCommand(kCommandRealSize, design_, 1001, 701);
  EXPECT_DOUBLE_EQ(View().scale, 2.67);
  EXPECT_NEAR(View().xmax, 500 / 2.67, 1e-9);
  ApplyImmediateViewCommand(kCommandPanOut, design_, 1000, 700);
  ApplyImmediateViewCommand(kCommandZoomLast, design_, 1000, 700);
  EXPECT_DOUBLE_EQ(View().scale, 2.67);
  // Zoom In needs two points, so the immediate path reports that it did not handle the command.
  EXPECT_FALSE(ApplyImmediateViewCommand(kCommandZoomIn, design_, 1000, 700));
}

TEST_F(ViewCommandsTest, AreaCommandsEndWithTheirTwoPoints) {
  EXPECT_TRUE(IsAreaViewCommand(kCommandZoomIn));
  EXPECT_TRUE(CompleteAreaViewCommand(kCommandZoomIn, {100, 50}, {0, 0}));
  // A rectangle 100 wide fills 1000 pixels, which gives the scale 10; the corners may come in
  // either order.
  EXPECT_NEAR(View().scale, 10.0, 1e-9);
  EXPECT_FALSE(CompleteAreaViewCommand(kCommandZoomIn, {5, 5}, {5, 5}));
  ResetView();
  EXPECT_TRUE(CompleteAreaViewCommand(kCommandTranslate, {0, 0}, {10, 0}));
  EXPECT_NEAR(View().xmin, -500 / 2.67 - 10, 1e-9);
  // A rectangle without height is refused.
  EXPECT_FALSE(CompleteAreaViewCommand(kCommandZoomOut, {0, 0}, {10, 0}));
  EXPECT_TRUE(CompleteAreaViewCommand(kCommandZoomOut, {-100, -70}, {100, 70}));
  EXPECT_LT(View().scale, 2.67);
}

}  // namespace
}  // namespace korv
