#include "tapetools/tape/view_port.h"

#include <gtest/gtest.h>

#include "tapetools/tape/recording_surface.h"

namespace korv {
namespace {

struct ViewFixture {
  RecordingSurface surface{6000, 4000};
  CViewPort view;
  int beeps = 0;
  ViewFixture() {
    view.SetDevice(&surface);
    view.SetBeep([this] { ++beeps; });
  }
};

TEST(ViewPortTest, MapsBetweenWorldAndClient) {
  ViewFixture f;
  struct Case {
    CPoint world, client;
  } cases[] = {{{0, 0}, {3000, 2000}}, {{100, 50}, {3100, 1950}}, {{-3000, -2000}, {0, 4000}}};
  for (const Case& c : cases) {
    CPoint client;
    f.view.VC(c.world, client);
    EXPECT_DOUBLE_EQ(client.X, c.client.X);
    EXPECT_DOUBLE_EQ(client.Y, c.client.Y);
  }
  CPoint bl, tr;
  f.view.GetExtents(bl, tr);
  EXPECT_DOUBLE_EQ(bl.X, -3000);
  EXPECT_DOUBLE_EQ(bl.Y, -2000);
  EXPECT_DOUBLE_EQ(tr.X, 3000);
  EXPECT_DOUBLE_EQ(tr.Y, 2000);

  // Round trip at an odd scale and centre, converting a point into itself.
  f.view.VScale = 37.5;
  f.view.SetCentre(CPoint{12.25, -7});
  CPoint p{123.456, -78.9};
  CPoint q;
  f.view.VC(p, q);
  f.view.CV(q, q);
  EXPECT_NEAR(q.X, p.X, 1e-9);
  EXPECT_NEAR(q.Y, p.Y, 1e-9);
}

TEST(ViewPortTest, SetExtentsFitsTheRectangle) {
  struct Case {
    CPoint p1, p2;
    double scale;
    CPoint centre;
    int beeps;
  } cases[] = {
      {{10, 20}, {0, 0}, 200, {5, 10}, 0},      // height decides
      {{0, 0}, {30, 10}, 200, {15, 5}, 0},      // width decides
      {{0, 0}, {15, 10}, 400, {7.5, 5}, 0},     // a tie goes to the height, same result
      {{0, 5}, {60, 5}, 100, {30, 5}, 0},       // no height: fitted by width
      {{5, 0}, {5, 40}, 100, {5, 20}, 0},       // no width: fitted by height
      {{0, 0}, {0.01, 0.01}, kMaxViewScale, {0.005, 0.005}, 1},
      {{3, 4}, {3, 4}, 1, {3, 4}, 0},           // a point keeps the scale
  };
  for (const Case& c : cases) {
    ViewFixture f;
    f.view.SetExtents(c.p1, c.p2);
    EXPECT_DOUBLE_EQ(f.view.VScale, c.scale) << c.p2.X;
    EXPECT_DOUBLE_EQ(f.view.Centre().X, c.centre.X);
    EXPECT_DOUBLE_EQ(f.view.Centre().Y, c.centre.Y);
    EXPECT_EQ(f.beeps, c.beeps);
  }
  // A rectangle wider than a double can measure keeps the scale.
  ViewFixture huge;
  huge.view.SetExtents(CPoint{-1e308, -1e308}, CPoint{1e308, 1e308});
  EXPECT_EQ(huge.view.VScale, 1);
  ViewFixture empty;
  empty.surface.Resize(0, 0);
  empty.view.SetExtents(CPoint{0, 0}, CPoint{10, 10});
  EXPECT_EQ(empty.view.VScale, 1);
}

TEST(ViewPortTest, RubberBandIsDrawnInXorAndErasedCleanly) {
  ViewFixture f;
  f.surface.SetLineStyle(kStyleDashDot);
  f.surface.SetLineWidth(3);
  f.view.MouseMove(100, 200);
  f.view.StartRubberBand(1, kStyleSolid);
  f.view.MouseMove(400, 600);
  auto showing = f.surface.XorLinesShowing();
  ASSERT_EQ(showing.size(), 1u);
  EXPECT_EQ(showing[0].a.X, 100);
  EXPECT_EQ(showing[0].b.Y, 600);
  EXPECT_EQ(showing[0].colour, f.surface.BackColour());
  EXPECT_EQ(showing[0].style, kStyleSolid);
  EXPECT_EQ(showing[0].width, 1);

  // A new band erases the old one first and starts at the last mouse position.
  f.view.StartRubberBand(2, kStyleDotted);
  f.view.MouseMove(500, 700);
  showing = f.surface.XorLinesShowing();
  ASSERT_EQ(showing.size(), 4u);
  EXPECT_EQ(showing[0].a.X, 400);
  EXPECT_EQ(showing[0].a.Y, 600);
  EXPECT_EQ(showing[0].b.X, 500);
  EXPECT_EQ(showing[0].b.Y, 600);

  f.view.ClearRubberBand();
  EXPECT_TRUE(f.surface.XorLinesShowing().empty());
  f.view.DrawRubberBand();
  EXPECT_EQ(f.surface.XorLinesShowing().size(), 4u);

  f.view.EndRubberBand();
  EXPECT_TRUE(f.surface.XorLinesShowing().empty());
  EXPECT_EQ(f.view.RubberBandType(), 0);
  EXPECT_EQ(f.surface.LineStyle(), kStyleDashDot);
  EXPECT_EQ(f.surface.LineWidth(), 3);
  EXPECT_EQ(f.surface.GetDrawMode(), DrawMode::kNormal);

  // The band's ends stay readable in world co-ordinates after it ended.
  CPoint s, e;
  f.view.GetRubberBandExtents(s, e);
  EXPECT_DOUBLE_EQ(s.X, -2600);
  EXPECT_DOUBLE_EQ(s.Y, 1400);
  EXPECT_DOUBLE_EQ(e.X, -2500);
  EXPECT_DOUBLE_EQ(e.Y, 1300);
  CPoint mouse;
  f.view.GetMousePosition(mouse);
  EXPECT_DOUBLE_EQ(mouse.X, -2500);
}

}  // namespace
}  // namespace korv
