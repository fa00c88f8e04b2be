/*
 * Checks the lowest drawing layer, from world coordinates to GDI calls, by drawing single shapes
 * and comparing the recorded calls. The window is 1000 by 700 pixels at one pixel per millimetre
 * with y turned over; the guard box reaches one window size beyond it on each side, x -1000 to
 * 2000 and y -700 to 1400. The shared Redraw state can also suppress shapes, so it has to be set
 * before the draw it concerns.
 */
#include "common/draw/primitives.h"

#include "common/model/element.h"
#include "common/tests/draw/draw_fixture.h"

namespace korv {
namespace {

using PrimitivesTest = testing::DrawFixture;

TEST_F(PrimitivesTest, LinesArcsAndCirclesReachGdiOnlyInsideTheGuardBox) {
  struct Case {
    const char* name;
    void (*draw)(HDC);
    std::vector<std::string> calls;  // empty: nothing drawn
  };
  // Pixels come from adding a half and truncating, so 10 and 10.2 both give column 10 and the
  // short line vanishes. World arcs run counter-clockwise: from (110, 100), pixel (110, 600), up
  // to (100, 110), pixel (100, 590).
  const Case cases[] = {
      {"line", [](HDC dc) { DrawLineWorld(dc, {10, 10}, {20, 30}); }, {"MoveToEx 10 690", "LineTo 20 670"}},
      {"both ends on one pixel", [](HDC dc) { DrawLineWorld(dc, {10, 10}, {10.2, 10.2}); }, {}},
      {"cut at the guard box", [](HDC dc) { DrawLineWorld(dc, {0, 100}, {1e7, 100}); },
       {"MoveToEx 0 600", "LineTo 2000 600"}},
      {"wholly outside", [](HDC dc) { DrawLineWorld(dc, {-5000, 100}, {-3000, 100}); }, {}},
      {"circle inside", [](HDC dc) { DrawCircleWorld(dc, {100, 100}, 10); }, {"Ellipse 90 590 110 610"}},
      {"arc inside", [](HDC dc) { DrawArcWorld(dc, {100, 100}, {110, 100}, {100, 110}, 10); },
       {"Arc 90 590 110 610 110 600 100 590"}},
      {"circle off the guard box", [](HDC dc) { DrawCircleWorld(dc, {5000, 100}, 10); }, {}},
      {"pixel line of zero length", [](HDC dc) { DrawPixelLine(dc, 5, 5, 5, 5); }, {}},
      {"pixel arc wider than 5000", [](HDC dc) { DrawPixelArc(dc, 0, 0, 5002, 100, 0, 0, 100, 100); }, {}},
      {"pixel arc with ends 2 pixels apart", [](HDC dc) { DrawPixelArc(dc, 0, 0, 100, 100, 50, 0, 52, 2); },
       {"MoveToEx 50 0", "LineTo 52 2"}},
      {"pixel arc", [](HDC dc) { DrawPixelArc(dc, 0, 0, 100, 100, 50, 0, 0, 50); },
       {"Arc 0 0 100 100 50 0 0 50"}},
      {"point cross", [](HDC dc) { DrawPointCross(dc, {100, 100}); },
       {"MoveToEx 97 603", "LineTo 103 597", "MoveToEx 103 603", "LineTo 97 597"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    c.draw(dc_);
    EXPECT_EQ(Calls(), c.calls);
  }
}

TEST_F(PrimitivesTest, DeepZoomCirclesAndShortArcsBecomeChords) {
  // A circle far larger than the window: chords, each within the guard box.
  DrawCircleWorld(dc_, {500, 350}, 1200);
  // Radius 1200 about the window's centre passes the guard box at top and bottom, 1050 away, but
  // not at the sides, 1500 away, so chords remain left and right.
  std::vector<std::string> calls = Calls();
  EXPECT_TRUE(Only("Ellipse").empty());
  ASSERT_FALSE(Only("LineTo").empty());
  for (const std::string& c : calls) {
    int x = 0;
    int y = 0;
    if (std::sscanf(c.c_str(), "LineTo %d %d", &x, &y) == 2 || std::sscanf(c.c_str(), "MoveToEx %d %d", &x, &y) == 2) {
      EXPECT_GE(x, -1000);
      EXPECT_LE(x, 2000);
      EXPECT_GE(y, -700);
      EXPECT_LE(y, 1400);
    }
  }
  // An arc whose ends share a pixel is chords, never a whole GDI ellipse.
  Reset();
  // Both ends fall on pixel (110, 600), as 700 - 99.9 rounds to 600.
  DrawArcWorld(dc_, {100, 100}, {110, 100}, {110, 99.9}, 10);  // nearly a full turn
  EXPECT_TRUE(Only("Arc").empty());
  EXPECT_FALSE(Only("LineTo").empty());
  // A radius below half a pixel: the arc is its chord.
  Reset();
  DrawArcWorld(dc_, {100, 100}, {100.1, 100}, {99.9, 100}, 0.1);
  EXPECT_LE(Only("LineTo").size(), 1u);
}

TEST_F(PrimitivesTest, FullRedrawSkipsShapesOutsideTheClipBoxOnly) {
  Redraw().fullRedraw = true;
  Redraw().clipBox = {0, 0, 100, 100};
  DrawLineWorld(dc_, {500, 100}, {600, 100});  // pixel row 600, right of the box
  DrawCircleWorld(dc_, {500, 100}, 10);
  DrawPixelLine(dc_, 500, 500, 600, 600);
  EXPECT_TRUE(Calls().empty());
  // Row 700 - 650 = 50 and columns 50 to 60 lie within the clip box.
  DrawLineWorld(dc_, {50, 650}, {60, 650});
  EXPECT_EQ(Only("LineTo").size(), 1u);
  // Outside a full redraw nothing is skipped.
  Redraw().fullRedraw = false;
  Reset();
  // The clip box is still the small one; only the flag has changed.
  DrawLineWorld(dc_, {500, 100}, {600, 100});
  EXPECT_EQ(Only("LineTo").size(), 1u);
}

TEST_F(PrimitivesTest, ConstructionLinesAndNullDeviceContext) {
  Element* crossing = Line({0, 350}, {10, 350}, false);
  // The slope is 10 / 20, so the line is at y 5005 for x 0 and at 5505 for x 1000, far above the
  // view's 700, and never enters the window.
  Element* missing = Line({-10, 5000}, {10, 5010}, false);
  DrawInfiniteLine(dc_, crossing->line);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"MoveToEx 0 350", "LineTo 1000 350"}));
  Reset();
  DrawInfiniteLine(dc_, missing->line);
  EXPECT_TRUE(Calls().empty());
  // A null device context draws nothing and touches nothing.
  DrawLineWorld(nullptr, {0, 0}, {10, 10});
  DrawCircleWorld(nullptr, {0, 0}, 10);
  DrawElement(nullptr, crossing, nullptr);
  RedrawDesign(nullptr, design_, false);
  // Left set, the flag would make later draws skip shapes outside the clip box.
  EXPECT_FALSE(Redraw().fullRedraw);
}

}  // namespace
}  // namespace korv
