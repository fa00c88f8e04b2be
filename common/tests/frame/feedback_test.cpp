/*
 * Checks the shapes that follow the cursor, which are drawn by inverting pixels and so must vanish
 * without a trace when drawn again. A shape is begun by BeginRubberBand, BeginPageFrame or a
 * preview call, moved by DrawElasticShape and ended by EraseRubberBand; RestoreRubberBand suspends
 * it and brings it back. These calls share the state behind Feedback(), which the tests read and
 * sometimes set directly. Snapshots of the window's pixels before and after show whether anything
 * was left behind.
 */
#include "common/frame/window/feedback.h"

#include "common/draw/draw_element.h"
#include "common/geom/line_construct.h"
#include "common/tests/frame/window_fixture.h"

namespace korv::testing {
namespace {

class FeedbackTest : public FrameWindowTest {
 protected:
  void SetUp() override {
    FrameWindowTest::SetUp();
    design.dimensionStyle.leaderExtension = 3;
    design.dimensionStyle.arrowSize = 3;
    // Something drawn under the shapes, so inversion meets mixed pixels.
    CreateLineTwoPoints(design, {10, 10}, {200, 150}, 1);
    CreateLineTwoPoints(design, {10, 150}, {200, 10}, 1);
    // Paints the lines now. A paint still pending would arrive after a test took its first
    // snapshot and make the later comparison fail.
    InvalidateRect(main, nullptr, true);
    UpdateWindow(main);
  }
};

TEST_F(FeedbackTest, EveryShapeErasesToTheSameBytes) {
  const auto before = Pixels(main);
  struct Case {
    const char* name;
    int kind;
  };
  const Case cases[] = {{"rectangle", kFeedbackRectangle}, {"line", kFeedbackLine},
                        {"circle", kFeedbackCircle},       {"line dimension", kFeedbackLineDimension},
                        {"radius dimension", kFeedbackRadiusDimension},
                        {"diameter dimension", kFeedbackDiameterDimension},
                        {"angle dimension", kFeedbackAngleDimension},
                        {"page frame", kFeedbackPageFrame}};
  for (const Case& c : cases) {
    // Dimension previews need their own geometry and so have their own starting calls. The page
    // frame is given no position, so the cursor is placed first; the remaining kinds share
    // BeginRubberBand.
    switch (c.kind) {
      case kFeedbackLineDimension:
        PreviewLineDimension(main, {100, 200}, {300, 220}, 0);
        break;
      case kFeedbackRadiusDimension:
        PreviewRadiusDimension(main, {300, 200}, {380, 230}, 50);
        break;
      case kFeedbackDiameterDimension:
        PreviewDiameterDimension(main, {300, 200}, {320, 210}, 50);
        break;
      case kFeedbackAngleDimension:
        PreviewAngleDimension(main, {300, 200}, {360, 150}, {1, 0}, {0, -1});
        break;
      case kFeedbackPageFrame:
        SetCursorPos(100, 300);
        BeginPageFrame(main, 50, 40);
        break;
      default:
        BeginRubberBand(main, 120, 130, c.kind, 0);
        break;
    }
    ASSERT_EQ(IsRubberBandShown(), 1) << c.name;
    // Each move has to remove the shape at its last place before drawing the new one; one missed
    // removal would show in the final comparison.
    for (POINT p : {POINT{250, 260}, POINT{180, 90}, POINT{400, 300}}) DrawElasticShape(main, p.x, p.y);
    EXPECT_NE(Pixels(main), before) << c.name << ": the shape shows";
    const auto shown = Pixels(main);
    // Inverting a second time at the same place would wipe the shape out, so an unchanged position
    // must be skipped.
    DrawElasticShape(main, 400, 300);
    EXPECT_EQ(Pixels(main), shown) << c.name << ": moving to the same pixel draws nothing";
    EXPECT_EQ(EraseRubberBand(main), c.kind) << c.name;
    EXPECT_EQ(Pixels(main), before) << c.name << ": erased byte for byte";
  }
  EXPECT_EQ(EraseRubberBand(main), 0) << "nothing to erase";
  EXPECT_EQ(Pixels(main), before);
}

// Mode 0 leaves the point free, 1 keeps it level with the anchor, 2 keeps it straight above or
// below, and 3 picks the axis with the larger offset. From (100, 100), the point (130, 140) is off
// by 30 and 40, so mode 3 gives (100, 140); (150, 120) is off by 50 and 20 and gives (150, 100).
TEST_F(FeedbackTest, OrthoModesConstrainPoints) {
  struct Case {
    int mode;
    POINT p;
    POINT expected;
  };
  const POINT anchor{100, 100};
  const Case cases[] = {
      {0, {130, 140}, {130, 140}}, {1, {130, 140}, {130, 100}}, {2, {130, 140}, {100, 140}},
      {3, {130, 140}, {100, 140}}, {3, {150, 120}, {150, 100}}, {3, {130, 130}, {130, 100}},  // tie: horizontal
  };
  for (const Case& c : cases) {
    OrthoMode() = c.mode;
    POINT p = c.p;
    OrthoConstrainPixel(p, anchor);
    EXPECT_EQ(p.x, c.expected.x) << c.mode;
    EXPECT_EQ(p.y, c.expected.y) << c.mode;
    // The same case in world coordinates, where y grows upwards: y changes sign for the point, the
    // anchor and the expected result.
    Point w{static_cast<double>(c.p.x), static_cast<double>(-c.p.y)};
    OrthoConstrainPoint(w, {100, -100});
    EXPECT_EQ(w.x, c.expected.x) << c.mode;
    EXPECT_EQ(w.y, -c.expected.y) << c.mode;
  }
  OrthoMode() = 3;
  BeginRubberBand(main, 100, 100, kFeedbackLine, 0);
  DrawElasticShape(main, 130, 130);
  EXPECT_EQ(Feedback().endPixel.y, 100) << "the line rubber band is drawn horizontal";
  EraseRubberBand(main);
  // The first two commands keep the mode passed in, while the third gives 3 although 0 was passed.
  EXPECT_EQ(OrthoModeForCommand(850, 2), 2);
  EXPECT_EQ(OrthoModeForCommand(855, 0), 0);
  EXPECT_EQ(OrthoModeForCommand(870, 0), 3);
}

// Directions are in pixels with y growing downwards, so {0, -1} points up. A line running left or
// straight down is reversed: (200, 100) to (100, 100) gives {1, 0}, not {-1, 0}. Coincident points
// have no direction of their own, so modes 1 and 2 supply their axis and modes 0 and 3 keep the
// earlier direction.
TEST_F(FeedbackTest, LineDimensionDirections) {
  struct Case {
    const char* name;
    int mode;
    POINT first;
    POINT second;
    Direction before;
    Direction expected;
  };
  const Case cases[] = {
      {"to the right", 0, {100, 100}, {200, 100}, {1, 0}, {1, 0}},
      {"to the left turns right", 0, {200, 100}, {100, 100}, {1, 0}, {1, 0}},
      {"straight down turns up", 0, {100, 100}, {100, 200}, {1, 0}, {0, -1}},
      {"coincident points keep the direction", 0, {100, 100}, {100, 100}, {0, -1}, {0, -1}},
      {"coincident, horizontal mode", 1, {100, 100}, {100, 100}, {0, -1}, {1, 0}},
      {"coincident, vertical mode", 2, {100, 100}, {100, 100}, {1, 0}, {0, -1}},
      {"coincident, nearer mode keeps", 3, {100, 100}, {100, 100}, {0, -1}, {0, -1}},
  };
  const auto before = Pixels(main);
  for (const Case& c : cases) {
    OrthoMode() = c.mode;
    // Has to be set before the preview starts, because coincident points fall back on it.
    Feedback().direction = c.before;
    PreviewLineDimension(main, c.first, c.second, 0);
    EXPECT_NEAR(Feedback().direction.x, c.expected.x, 1e-9) << c.name;
    EXPECT_NEAR(Feedback().direction.y, c.expected.y, 1e-9) << c.name;
    EXPECT_EQ(Feedback().previewRecord.kind, kDimLineKind) << c.name;
    EraseRubberBand(main);
    EXPECT_EQ(Pixels(main), before) << c.name;
  }
}

TEST_F(FeedbackTest, OrthoSwitchRedrawsTheLineDimensionPreview) {
  const auto before = Pixels(main);
  PreviewLineDimension(main, {100, 100}, {200, 160}, 0);
  DrawElasticShape(main, 150, 220);
  // A copy taken before the switch. Its y is checked below to be other than 0, which proves that
  // the preview was not horizontal already.
  const Direction free = Feedback().direction;
  EXPECT_EQ(SetOrthoMode(1), 0);
  EXPECT_EQ(Feedback().kind, kFeedbackLineDimension);
  EXPECT_NEAR(Feedback().direction.x, 1.0, 1e-9);
  EXPECT_NEAR(Feedback().direction.y, 0.0, 1e-9);
  EXPECT_NE(free.y, 0.0);
  EXPECT_EQ(Feedback().endPixel.x, 150) << "the cursor end is kept";
  EraseRubberBand(main);
  EXPECT_EQ(Pixels(main), before);
}

// The anchor is held in world coordinates, so after a zoom its pixel has to be worked out again.
// The order matters: the shape is suspended before the view changes, since inverting it over
// repainted content would leave marks.
TEST_F(FeedbackTest, SuspendedShapesComeBackAfterAViewChange) {
  const auto before = Pixels(main);
  BeginRubberBand(main, 100, 100, kFeedbackLine, 0);
  const Point world = Feedback().anchorWorld;
  SetCursorPos(150, 150);
  DrawElasticShape(main, 150, 150);
  RestoreRubberBand(0, 0);
  EXPECT_EQ(IsRubberBandShown(), 0);
  EXPECT_EQ(Pixels(main), before);
  Point p{0, 0};
  Point q{120, 80};
  ZoomToWindow(p, q);
  // Repaints the zoomed view before the snapshot that the returned shape is later erased back to.
  InvalidateRect(main, nullptr, true);
  UpdateWindow(main);
  const auto zoomed = Pixels(main);
  RestoreRubberBand(1, 0);
  EXPECT_EQ(IsRubberBandShown(), 1);
  PixelPoint expected = WorldToScreen(world);
  EXPECT_EQ(Feedback().anchorPixel.x, expected.x);
  EXPECT_EQ(Feedback().anchorPixel.y, expected.y);
  EXPECT_NEAR(Feedback().anchorWorld.x, world.x, 1e-9);
  EraseRubberBand(main);
  EXPECT_EQ(Pixels(main), zoomed);
  RestoreRubberBand(0, 0);
  // Suspending with nothing shown and then passing 1 as the second argument must leave no shape
  // waiting to come back.
  RestoreRubberBand(0, 1);
  EXPECT_EQ(Feedback().pendingKind, 0);
}

TEST_F(FeedbackTest, AnglePreviewTakesTheShorterSweepAndExistingDimensionsComeBack) {
  // Pixel directions: right, and up on screen (y down). The positive sweep
  // from up to right is the long way round, so the two are exchanged.
  PreviewAngleDimension(main, {300, 200}, {360, 150}, {0, -1}, {1, 0});
  EXPECT_NEAR(Feedback().direction.x, 1, 1e-9);
  EXPECT_NEAR(Feedback().direction2.y, -1, 1e-9);
  EXPECT_EQ(Feedback().previewRecord.kind, kDimAngleKind);
  EraseRubberBand(main);

  const auto before = Pixels(main);
  // Added without asking for a repaint, so the snapshot above does not contain the dimension and
  // stays valid for the comparisons below.
  Element* dimension = AppendElement(design, kDimLineKind);
  dimension->dimLine.firstPoint = {20, 20};
  dimension->dimLine.secondPoint = {80, 20};
  dimension->dimLine.anchor = {50, 40};
  DrawDimensionRubberBand(main, dimension, 1);
  EXPECT_EQ(Feedback().kind, kFeedbackLineDimension);
  EXPECT_EQ(Feedback().dimensionElement, dimension);
  PixelPoint text = WorldToScreen({50, 40});
  EXPECT_EQ(Feedback().endPixel.x, text.x) << "the preview sits at the dimension's text";
  RestoreRubberBand(0, 0);
  EXPECT_EQ(Pixels(main), before);
  RestoreRubberBand(1, 0);
  EXPECT_EQ(Feedback().kind, kFeedbackLineDimension) << "a suspended preview comes back";
  EXPECT_EQ(EraseRubberBand(main), kFeedbackLineDimension);
  EXPECT_EQ(Pixels(main), before);
}

// These kinds are set up by writing the state directly. The world anchor must match the pixel
// anchor, because a returning shape is placed from the world point. The end pixel starts at (0,
// 0), away from the first move, since a move to the same pixel draws nothing.
TEST_F(FeedbackTest, NestingLineShapesComeBackCleanly) {
  const auto before = Pixels(main);
  for (int kind : {kFeedbackPolyline, kFeedbackAnchorLine, kFeedbackSecondLine}) {
    FeedbackState& s = Feedback();
    s.kind = kind;
    s.anchorPixel = {100, 100};
    s.anchorWorld = ScreenToWorld(PixelPoint{100, 100});
    s.secondPixel = {300, 120};
    s.endPixel = {0, 0};
    DrawElasticShape(main, 200, 250);
    EXPECT_NE(Pixels(main), before) << kind;
    SetCursorPos(220, 260);
    RestoreRubberBand(0, 0);
    EXPECT_EQ(Pixels(main), before) << kind << ": suspended";
    RestoreRubberBand(1, 0);
    EXPECT_EQ(Feedback().kind, kind);
    // A move after the return checks that the state agrees with what is on screen; otherwise the
    // old shape would not be removed.
    DrawElasticShape(main, 240, 270);
    EXPECT_EQ(EraseRubberBand(main), kind);
    EXPECT_EQ(Pixels(main), before) << kind << ": put back and erased without a trace";
  }
}

// With both senses at 1, x is held at 150 or more and y at 80 or less. So (120, 60) becomes (150,
// 60), and (200, 90) becomes (200, 80).
TEST_F(FeedbackTest, ClampedRectangleStaysOnItsSide) {
  BeginRubberBand(main, 100, 100, kFeedbackRectangle, 0);
  Feedback().clampEnabled = 1;
  Feedback().clampX = 150;
  Feedback().clampY = 80;
  Feedback().clampXSense = 1;
  Feedback().clampYSense = 1;
  DrawElasticShape(main, 120, 60);
  EXPECT_EQ(Feedback().endPixel.x, 150);
  EXPECT_EQ(Feedback().endPixel.y, 60);
  DrawElasticShape(main, 200, 90);
  EXPECT_EQ(Feedback().endPixel.x, 200);
  EXPECT_EQ(Feedback().endPixel.y, 80);
  EraseRubberBand(main);
  // Erasing also switches the clamp off, so it must be set again for each rubber band that needs
  // it.
  EXPECT_EQ(Feedback().clampEnabled, 0);
}

}  // namespace
}  // namespace korv::testing
