/*
 * Checks the mapping between world millimetres, with y upwards, and screen pixels, with y
 * downwards, together with the zoom, extents and clipping built on it. The functions work on one
 * shared View(), which holds the world window, the scale, the toolbar offset and the box gathered
 * for the extents. The fixture resets it to a known real-size view, and tests that run several
 * zooms call SetUp again between them. Extents tests add a design, gather the box of its elements
 * and let ZoomExtents fit the window to it.
 */
#include "common/view/view_mapping.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "common/model/active_point.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/model/design_database.h"
#include "common/view/display_switches.h"
#include "platform/win/gdi.h"

namespace korv {
namespace {

// Real size on a 1000 × 700 drawing area centred on the origin.
class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The mapping must be cleared before the resize: a first resize sets real size about the
    // origin, while a later one keeps the scale in force.
    View() = ViewMapping{};
    Switches() = DisplaySwitches{};
    ResizeView(1000, 700);
  }
  static void ExpectWindow(double xmin, double xmax, double ymax, double ymin, double tol = 1e-9) {
    EXPECT_NEAR(View().xmin, xmin, tol);
    EXPECT_NEAR(View().xmax, xmax, tol);
    EXPECT_NEAR(View().ymax, ymax, tol);
    EXPECT_NEAR(View().ymin, ymin, tol);
  }
};

TEST_F(ViewTest, FirstResizeGivesRealSizeCentredOnTheOrigin) {
  EXPECT_DOUBLE_EQ(View().scale, 2.67);
  ExpectWindow(-500 / 2.67, 500 / 2.67, 350 / 2.67, -350 / 2.67);
  EXPECT_NEAR(View().xmax, 187.27, 0.005);
  EXPECT_NEAR(View().ymax, 131.09, 0.005);
  // A later resize keeps the scale and grows the window on both sides.
  ResizeView(1200, 700);
  EXPECT_DOUBLE_EQ(View().scale, 2.67);
  // The 200 extra pixels add 200 / 2.67, about 75 mm, to the width of the window.
  EXPECT_NEAR(View().xmax - View().xmin, 1200 / 2.67, 1e-9);
}

TEST_F(ViewTest, WorldToScreenAndBack) {
  struct Case {
    Point world;
    int toolbar;
    PixelPoint pixel;
  };
  const double px = 1 / 2.67;  // one pixel in mm
  // A pixel is the exact position plus 0.5, cut toward zero. Cutting toward zero makes pixel 0
  // wider than the others: -0.7 gives -0.2 and still lands on 0, while -1.7 gives -1.2 and lands
  // on -1. The toolbar offset is added to y alone, so 350 becomes 376. In the last case x is
  // -500.01 + 500.5 = 0.49, hence 0.
  const Case cases[] = {
      {{0, 0}, 0, {500, 350}},
      {{0, 0}, 26, {500, 376}},
      {{10, 10}, 0, {527, 323}},  // 500.5 + 26.7, 350.5 - 26.7
      {{-500 * px - 0.3 * px, 0}, 0, {0, 350}},  // -0.3 + 0.5 → 0
      {{-500 * px - 0.7 * px, 0}, 0, {0, 350}},  // -0.2 truncated toward zero
      {{-500 * px - 1.7 * px, 0}, 0, {-1, 350}},
      {{-187.27, 131.09}, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    View().toolbarOffset = c.toolbar;
    EXPECT_EQ(WorldToScreen(c.world), c.pixel) << c.world.x << "," << c.world.y;
    const ExactPixel exact = WorldToScreenExact(c.world);
    // The exact form already contains the half pixel and the toolbar offset, so cutting it must
    // give the same pixel as the direct call.
    EXPECT_EQ(TruncToPixel(exact.x), c.pixel.x);
    EXPECT_EQ(TruncToPixel(exact.y), c.pixel.y);
  }
  View().toolbarOffset = 26;
  // The way back takes the toolbar offset off again, so pixel (500, 376) is the origin.
  const Point back = ScreenToWorld({500, 376});
  EXPECT_NEAR(back.x, 0.0, 1e-12);
  EXPECT_NEAR(back.y, 0.0, 1e-12);
  View().toolbarOffset = 0;
  // Vectors ignore the origin and the toolbar and keep the sign of y, unlike points, whose y is
  // turned over.
  EXPECT_EQ(WorldVectorToPixels({10, -10}), (PixelPoint{27, -26}));  // 26.7+0.5, -26.7+0.5
  const Point v = PixelsToWorldVector({267, -267});
  EXPECT_NEAR(v.x, 100.0, 1e-9);
  EXPECT_NEAR(v.y, -100.0, 1e-9);
  EXPECT_NEAR(PixelsToWorldLength(267), 100.0, 1e-9);
  // A height of 10 mm is 26.7 pixels and is cut to 26, without the half that points and vectors
  // get. A quarter turn of the text gives the same height.
  EXPECT_EQ(WorldTextHeightToPixels(10.0, 0.0), 26);
  EXPECT_EQ(WorldTextHeightToPixels(10.0, 3.141592654 / 2), 26);
}

TEST_F(ViewTest, PixelsSaturateWhenZoomedFarIn) {
  Point p{-1e-9, -1e-9};
  Point q{1e-9, 1e-9};
  // The rectangle is only 2e-9 mm high. Widened to 0.01 mm over 700 pixels, it gives a scale of
  // 70000 pixels per mm, so a point 1e9 mm away lies at about 7e13 pixels, far beyond the range of
  // int.
  ASSERT_EQ(ZoomToWindow(p, q), 1);  // widened to 0.01 mm
  EXPECT_NEAR(View().ymax - View().ymin, 0.01, 1e-12);  // and the width fitted to the area
  EXPECT_EQ(WorldToScreen({1e9, -1e9}), (PixelPoint{INT_MAX, INT_MAX}));
  EXPECT_EQ(WorldToScreen({-1e9, 1e9}), (PixelPoint{INT_MIN, INT_MIN}));
  View().toolbarOffset = 30;
  // The offset of 30 is applied to a y that is already beyond the limit, and the result must stay
  // at INT_MAX and not wrap round to a negative pixel.
  EXPECT_EQ(WorldToScreen({0, -1e9}).y, INT_MAX);
  // Converting a NaN to int is undefined in C++, so the function has to give it a fixed result of
  // its own.
  EXPECT_EQ(TruncToPixel(std::nan("")), 0);
  EXPECT_EQ(AddPixels(INT_MAX, 1), INT_MAX);
  EXPECT_EQ(AddPixels(INT_MIN, -5), INT_MIN);
  EXPECT_EQ(AddPixels(10, -15), -5);
  // The second operand is 64 bits wide: 2 to the power of 40 must arrive whole and then be held at
  // INT_MAX.
  EXPECT_EQ(AddPixels(0, std::int64_t{1} << 40), INT_MAX);
}

TEST_F(ViewTest, ZoomToWindowOrdersCornersAndRefusesAPoint) {
  const Point corners[][2] = {{{0, 0}, {100, 50}}, {{100, 50}, {0, 0}}, {{0, 50}, {100, 0}}, {{100, 0}, {0, 50}}};
  for (const auto& c : corners) {
    // Each order of corners starts from the fresh view, so no case profits from the zoom of the
    // one before.
    SetUp();
    Point p = c[0];
    Point q = c[1];
    ASSERT_EQ(ZoomToWindow(p, q), 1);
    // 100 × 50 fitted to the 10:7 area: the height grows to 70 about the centre.
    ExpectWindow(0, 100, 60, -10);
    EXPECT_NEAR(View().scale, 10.0, 1e-9);
  }
  SetUp();
  Point p{5, 5};
  Point q{5, 5};
  EXPECT_EQ(ZoomToWindow(p, q), 0);
  const ViewMapping before = View();
  ZoomLast();  // the remembered view is the unchanged one
  ExpectWindow(before.xmin, before.xmax, before.ymax, before.ymin);
  EXPECT_DOUBLE_EQ(View().scale, before.scale);
}

TEST_F(ViewTest, ZoomOutPanAndZoomLast) {
  const ViewMapping start = View();
  ZoomOutByTwo();
  EXPECT_NEAR(View().scale, 2.67 / 2, 1e-12);
  ExpectWindow(2 * start.xmin, 2 * start.xmax, 2 * start.ymax, 2 * start.ymin);
  ZoomLast();
  ExpectWindow(start.xmin, start.xmax, start.ymax, start.ymin);
  EXPECT_DOUBLE_EQ(View().scale, 2.67);
  // ZoomLast exchanges the current view with the remembered one, so a second call leads forward
  // again to the zoomed-out view.
  ZoomLast();
  ExpectWindow(2 * start.xmin, 2 * start.xmax, 2 * start.ymax, 2 * start.ymin);

  SetUp();
  TranslateView({10, 20}, {30, 5});  // the drawing moves by (20, -15)
  // Moving the drawing right and down means moving the window left and up, hence the opposite
  // signs.
  ExpectWindow(start.xmin - 20, start.xmax - 20, start.ymax + 15, start.ymin + 15);
  EXPECT_DOUBLE_EQ(View().scale, 2.67);

  SetUp();
  Point p{-100, -70};
  Point q{100, 70};
  ASSERT_EQ(ZoomOutToArea(p, q), 1);
  // The current view shrinks into the rectangle: the window grows by the
  // ratio of the widths, rounded through whole pixels.
  const double ratio = (start.xmax - start.xmin) / 200.0;
  EXPECT_NEAR(View().xmax - View().xmin, (start.xmax - start.xmin) * ratio, 2 * ratio / View().scale * 2.67);
  EXPECT_NEAR(View().scale, 2.67 / ratio, 0.02);
  Point flat1{0, 0};
  Point flat2{10, 0};
  // The two points differ but span no height, so the area is refused just as a single point is.
  EXPECT_EQ(ZoomOutToArea(flat1, flat2), 0);

  SetUp();
  ZoomOutByTwo();
  UnzoomToRealSize(1001, 701);
  EXPECT_DOUBLE_EQ(View().scale, 2.67);
  ExpectWindow(-500 / 2.67, 500 / 2.67, 350 / 2.67, -350 / 2.67);
}

TEST_F(ViewTest, SavedViewDeviceWindowAndPageFit) {
  const ViewMapping start = View();
  SaveView();
  // The window is taken exactly as given and is not fitted to the shape of the device. The scale
  // follows the width alone: 2000 pixels over 400 mm is 5.
  SetDeviceWindow(2000, 1000, {0, 0}, {400, 100});
  EXPECT_EQ(View().clientWidth, 2000);
  ExpectWindow(0, 400, 100, 0);
  EXPECT_DOUBLE_EQ(View().scale, 5.0);
  FitViewToPage(1000, 1000, 1.0);
  // The page is square, so the height grows from 100 to the width of 400 about its centre at 50,
  // giving -150 to 250. The width decides, so the scale stays at 5.
  ExpectWindow(0, 400, 250, -150);
  EXPECT_DOUBLE_EQ(View().scale, 5.0);
  RestoreView();
  ExpectWindow(start.xmin, start.xmax, start.ymax, start.ymin);
  // Restoring also brings back the client size and the size of a pixel, which SetDeviceWindow had
  // replaced, and not just the window.
  EXPECT_EQ(View().clientWidth, 1000);
  EXPECT_DOUBLE_EQ(View().mmPerPixelX, start.mmPerPixelX);
}

// Adds an empty design to the view fixture, so that extents can be gathered from elements the
// tests append. The view is reset first, and the design is built anew and destroyed for each test.
class ExtentsTest : public ViewTest {
 public:
  void SetUp() override {
    ViewTest::SetUp();
    ConstructDesign(design_);
  }
  void TearDown() override { DestroyDesign(design_); }
  Element* Line(Point a, Point b, bool segment) {
    Element* e = AppendElement(design_, kLineKind);
    e->line.segment = segment ? 1 : 0;
    e->line.start = a;
    e->line.end = b;
    const double l = std::hypot(b.x - a.x, b.y - a.y);
    // The direction is stored as the cosine and sine of the line's angle. The two points must
    // differ, as a length of zero would make the division meaningless.
    e->line.cos = (b.x - a.x) / l;
    e->line.sin = (b.y - a.y) / l;
    return e;
  }
  DesignDatabase design_;
};

TEST_F(ExtentsTest, ZoomAllOverTheKinds) {
  struct Case {
    const char* name;
    // A plain function pointer, so the case functions cannot capture anything; they get the
    // fixture passed in to reach its design.
    void (*make)(ExtentsTest&);
    Point lowerLeft, upperRight;  // accumulator box before the margin
  };
  const Case cases[] = {
      {"segment", [](ExtentsTest& t) { t.Line({10, 20}, {110, 70}, true); }, {0, 0}, {110, 70}},
      {"horizontal construction line widens only y",
       [](ExtentsTest& t) { t.Line({-500, 40}, {500, 40}, false); }, {0, 0}, {0, 40}},
      {"vertical construction line widens only x",
       [](ExtentsTest& t) { t.Line({-30, -500}, {-30, 500}, false); }, {-30, 0}, {0, 0}},
      {"slanted construction line adds nothing",
       [](ExtentsTest& t) { t.Line({0, 0}, {100, 100}, false); }, {0, 0}, {0, 0}},
      {"circle", [](ExtentsTest& t) {
         // The box of a circle is its centre plus and minus the radius: 50 + 10 gives 60. Its
         // lower side at 40 does not show, because the box already starts at 0.
         Element* c = AppendElement(t.design_, kCircleKind);
         c->circle.radius = 10;
         c->circle.centre = {50, 50};
       }, {0, 0}, {60, 60}},
      {"hidden element skipped", [](ExtentsTest& t) { t.Line({10, 20}, {110, 70}, true)->hidden = 1; }, {0, 0}, {0, 0}},
      {"dimension while shown", [](ExtentsTest& t) {
         Element* d = AppendElement(t.design_, kDimLineKind);
         d->dimLine.firstPoint = {-40, 5};
         d->dimLine.secondPoint = {20, 9};
       }, {-40, 0}, {20, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Elements of the previous case would otherwise still count in the box of this one.
    ClearDesign(design_);
    ViewTest::SetUp();
    c.make(*this);
    // The box starts as the single point given here and can only grow, which is why the origin
    // belongs to each expected box: the segment from (10, 20) still has its lower left at (0, 0).
    InitExtents(0, 0);
    Point ll{};
    Point ur{};
    ComputeElementExtents(design_, ll, ur, false);
    EXPECT_EQ(View().extXmin, c.lowerLeft.x);
    EXPECT_EQ(View().extYmin, c.lowerLeft.y);
    EXPECT_EQ(View().extXmax, c.upperRight.x);
    EXPECT_EQ(View().extYmax, c.upperRight.y);
    const double w = c.upperRight.x - c.lowerLeft.x;
    // The margin is 5 per cent of the width on each side: a box from 0 to 110 becomes -5.5 to
    // 115.5. A box without width gets no margin.
    EXPECT_NEAR(ll.x, c.lowerLeft.x - 0.05 * w, 1e-9);
    EXPECT_NEAR(ur.x, c.upperRight.x + 0.05 * w, 1e-9);
  }
  // With dimensions hidden they add nothing.
  ClearDesign(design_);
  Element* d = AppendElement(design_, kDimLineKind);
  d->dimLine.firstPoint = {-40, 5};
  d->dimLine.secondPoint = {20, 9};
  ProgramDisplay().showDimensions = false;
  InitExtents(0, 0);
  Point ll{};
  Point ur{};
  ComputeElementExtents(design_, ll, ur, false);
  EXPECT_EQ(View().extXmin, 0.0);
  EXPECT_EQ(View().extXmax, 0.0);
}

TEST_F(ExtentsTest, ZoomAllAndZoomActive) {
  // An empty design whose active point is the origin: a single point, the
  // zoom refuses and the view stays.
  const ViewMapping start = View();
  ZoomExtents(design_, false);
  ExpectWindow(start.xmin, start.xmax, start.ymax, start.ymin);

  // Zoom Active with nothing selected does not even remember the view.
  ZoomOutByTwo();
  const ViewMapping panned = View();
  ZoomExtents(design_, true);
  ExpectWindow(panned.xmin, panned.xmax, panned.ymax, panned.ymin);
  // Going back lands on the view before the pan out. Had the refused zoom remembered its view,
  // this would return the panned one.
  ZoomLast();
  ExpectWindow(start.xmin, start.xmax, start.ymax, start.ymin);

  // With the margin the box is 220 wide and 77 high. The 10:7 area needs a height of 154 for that
  // width, so the height is what gets stretched and the x limits stay exact.
  Line({100, 0}, {200, 70}, true);
  Element* selected = Line({150, 10}, {160, 17}, true);
  ZoomExtents(design_, false);
  // Box (0,0)-(200,70) widened by 5%: x from -10 to 210.
  EXPECT_NEAR(View().xmin, -10, 1e-9);
  EXPECT_NEAR(View().xmax, 210, 1e-9);
  AddToActiveSet(nullptr, design_, selected, true);
  ZoomExtents(design_, true);
  // Active only: from the active point (the origin) to the selected line.
  EXPECT_NEAR(View().xmin, -8, 1e-9);
  EXPECT_NEAR(View().xmax, 168, 1e-9);
}

TEST_F(ExtentsTest, ZoomAllOfANestTakesItsMembers) {
  Element* nest = AppendElement(design_, kNestKind);
  // With a container set, AppendToContainer adds to this nest and the extents are gathered from
  // its members.
  design_.container = nest;
  Element* plate = AllocateElement(design_, kPlateKind);
  plate->cmp.lowerLeft = {0, 0};
  plate->cmp.upperRight = {400, 200};
  AppendToContainer(design_, plate);
  Element* item = AllocateElement(design_, kNestElemKind);
  // The box of a nested item is its position plus the two offsets, here (480, 90) to (520, 110).
  // It reaches past the plate's edge at 400, so it sets the right side of the extents.
  item->nestElem.position = {500, 100};
  item->nestElem.lowerLeftOffset = {-20, -10};
  item->nestElem.upperRightOffset = {20, 10};
  AppendToContainer(design_, item);
  Element* dimension = AllocateElement(design_, kDimLineKind);
  dimension->dimLine.firstPoint = {0, -100};
  dimension->dimLine.secondPoint = {10, -100};
  AppendToContainer(design_, dimension);
  // The count is set by hand and must match the three members appended above.
  nest->nest.count = 3;
  struct Case {
    bool dimensions;
    double ymin;
  };
  for (const Case& c : {Case{true, -100}, Case{false, 0}}) {
    SCOPED_TRACE(c.dimensions);
    ViewTest::SetUp();
    ProgramDisplay().showDimensions = c.dimensions;
    // The box is 520 wide, so its margin is 26 and x runs from -26 to 546 in both cases. That
    // width of 572 calls for a height of 400.4, more than the 330 needed with the dimension, so
    // the dimension moves the centre in y but not the scale.
    ZoomExtents(design_, false);
    // Box (0, ymin)-(520, 200) with 5 per cent margins, fitted to the area.
    EXPECT_NEAR(View().xmin, -26, 1e-9);
    EXPECT_NEAR(View().xmax, 546, 1e-9);
    const double h = 200 - c.ymin;
    EXPECT_NEAR((View().ymin + View().ymax) / 2, (c.ymin + 200) / 2, 1e-9);
    EXPECT_GE(View().ymax - View().ymin, 1.1 * h - 1e-9);
  }
  // The container is cleared again, so TearDown receives a design with no nest open.
  design_.container = nullptr;
}

TEST_F(ViewTest, ClipLineToView) {
  struct Case {
    const char* name;
    LineData line;
    std::int16_t result;
    Point p, q;
  };
  auto line = [](Point a, Point b, bool segment) {
    // The cosine and sine stay zero here, so the clipping result has to come from the two points
    // alone.
    LineData l{};
    l.segment = segment ? 1 : 0;
    l.start = a;
    l.end = b;
    return l;
  };
  const ViewMapping& v = View();
  // A line that is not a segment runs on without end and is cut to the window, whatever its two
  // points are. The ends come back left then right for a horizontal line and top then bottom for a
  // vertical one. The window is wider than high, so the diagonal leaves through the top and
  // bottom, at y of about plus and minus 131.
  const Case cases[] = {
      {"segment passes as it is", line({-1000, 0}, {1000, 5}, true), 1, {-1000, 0}, {1000, 5}},
      {"horizontal inside", line({0, 10}, {5, 10}, false), 1, {v.xmin, 10}, {v.xmax, 10}},
      {"horizontal above", line({0, 500}, {5, 500}, false), 0, {}, {}},
      {"vertical", line({20, 0}, {20, 5}, false), 1, {20, v.ymax}, {20, v.ymin}},
      {"vertical outside", line({400, 0}, {400, 5}, false), 0, {}, {}},
      {"diagonal through the origin", line({0, 0}, {1, 1}, false), 1, {v.ymax, v.ymax}, {v.ymin, v.ymin}},
      {"misses the view", line({0, 1000}, {1, 1001}, false), 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Point p{};
    Point q{};
    ASSERT_EQ(ClipLineToView(c.line, p, q), c.result);
    // When nothing is visible the two points have no meaning, so they are compared only for a
    // result of 1.
    if (c.result == 1) {
      EXPECT_NEAR(p.x, c.p.x, 1e-9);
      EXPECT_NEAR(p.y, c.p.y, 1e-9);
      EXPECT_NEAR(q.x, c.q.x, 1e-9);
      EXPECT_NEAR(q.y, c.q.y, 1e-9);
    }
  }
}

TEST_F(ViewTest, GuardBoxClipping) {
  // Area 1000 × 700: the guard box is x -1000..2000, y -700..1400.
  struct Case {
    const char* name;
    ExactPixel p, q;
    std::int16_t result;
    ExactPixel cp, cq;
  };
  // Pixel y grows downwards, so a large y means below. In the corner miss the line has passed x =
  // -1000 only at y = -2000, already above the top at -700, so it is dropped although neither side
  // alone rules out both ends. Points 0.0001 pixels apart count as one and are refused.
  const Case cases[] = {
      {"inside", {10, 10}, {500, 600}, 1, {10, 10}, {500, 600}},
      {"same point", {10, 10}, {10.0001, 10}, 0, {}, {}},
      {"both left", {-5000, 0}, {-2000, 100}, 0, {}, {}},
      {"both below", {0, 2000}, {100, 3000}, 0, {}, {}},
      {"end beyond the right edge", {0, 100}, {10000, 100}, 1, {0, 100}, {2000, 100}},
      {"start above the top", {100, -10000}, {100, 100}, 1, {100, -700}, {100, 100}},
      {"through the whole box", {-5000, 350}, {5000, 350}, 1, {-1000, 350}, {2000, 350}},
      {"vertical through", {500, 1e9}, {500, -1e9}, 1, {500, 1400}, {500, -700}},
      {"corner miss", {-3000, 0}, {0, -3000}, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExactPixel p = c.p;
    ExactPixel q = c.q;
    ASSERT_EQ(ClipSegmentToGuardBox(p, q), c.result);
    if (c.result == 1) {
      EXPECT_NEAR(p.x, c.cp.x, 1e-6);
      EXPECT_NEAR(p.y, c.cp.y, 1e-6);
      EXPECT_NEAR(q.x, c.cq.x, 1e-6);
      EXPECT_NEAR(q.y, c.cq.y, 1e-6);
    }
  }
  ExactPixel out;
  EXPECT_EQ(RayAtX({0, 0}, {10, 10}, -5, out), 0);  // behind the start
  // The ray is almost vertical, so a crossing at a given x would be far away and poorly defined;
  // it is refused like a parallel one.
  EXPECT_EQ(RayAtX({0, 0}, {0.0001, 10}, 5, out), 0);
  // The ray goes on past its second point: y = 40 is twice the distance to (10, 20), which gives x
  // = 20.
  ASSERT_EQ(RayAtY({0, 0}, {10, 20}, 40, out), 1);
  EXPECT_DOUBLE_EQ(out.x, 20);
}

TEST_F(ViewTest, WorldFontHeightIsHeldInRange) {
  // A text height below two pixels gives a one-pixel font; the font is made.
  HFONT tiny = CreateWorldFont(0.5, 0.0);
  EXPECT_NE(tiny, nullptr);
  DeleteObject(tiny);
  // At 2.67 pixels per mm this height would be 2.67e9 pixels, more than an int can hold, so it
  // must be limited before the font is made.
  HFONT huge = CreateWorldFont(1e9, 0.0);
  EXPECT_NE(huge, nullptr);
  DeleteObject(huge);
  // The element stands alone, outside any design, since the line break check looks at its text.
  Element text{};
  text.text = "a\nb";
  EXPECT_TRUE(TextHasLineBreak(&text));
  text.text = "ab";
  EXPECT_FALSE(TextHasLineBreak(&text));
}

}  // namespace
}  // namespace korv
