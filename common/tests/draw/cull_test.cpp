// A full redraw passes over shapes that lie off the window without drawing
// them. Whatever it passes over must have put no pixel in the window: the
// picture of a full redraw is compared, pixel by pixel, with the picture of
// the same elements each drawn with no clip tests at all, for views that
// cut through elements on every side and views deep inside and far off.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "common/draw/dc_sink.h"
#include "common/draw/draw_element.h"
#include "common/draw/draw_state.h"
#include "common/draw/primitives.h"
#include "common/model/active_point.h"
#include "common/model/active_set.h"
#include "common/model/design_database.h"
#include "common/settings/settings.h"
#include "common/settings/user_settings.h"
#include "common/tests/draw/scene.h"
#include "common/ui/ui_resources.h"
#include "common/view/display_switches.h"
#include "common/view/view_mapping.h"
#include "platform/text/c_locale.h"
#include "platform/win/gdi.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv {
namespace {

constexpr int kCullWidth = 300;
constexpr int kCullHeight = 220;

// Cells of 40 mm, each with one group of elements of every kind the design
// program draws, so that any view edge cuts some of them.
std::string DesignScene() {
  std::string s;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 5; ++col) {
      const double x = col * 40.0;
      const double y = row * 40.0;
      s += FormatC("point %g %g\n", x + 3, y + 3);
      s += FormatC("line %g %g %g %g\n", x + 1, y + 2, x + 37, y + 9);
      s += FormatC("line %g %g %g %g\n", x + 39, y + 1, x + 2, y + 38);
      s += FormatC("circle %g %g 7\n", x + 12, y + 26);
      s += FormatC("arc %g %g 9 20 250\n", x + 28, y + 24);
      s += FormatC("polygon %g %g %g %g %g %g\n", x + 20, y + 2, x + 36, y + 6, x + 26, y + 16);
      s += FormatC("text %g %g 4 %d Cell %d\n", x + 4, y + 36, (row + col) % 2 == 0 ? 0 : 30, row * 5 + col);
      s += FormatC("dimline %g %g %g %g %g %g\n", x + 2, y + 12, x + 18, y + 12, x + 10, y + 6);
      s += FormatC("dimradius %g %g 7 %g %g\n", x + 12, y + 26, x + 22, y + 33);
      s += FormatC("dimangle %g %g 10 0 70 %g %g\n", x + 24, y + 2, x + 32, y + 8);
      if ((row + col) % 3 == 0) s += "select\n";
    }
  }
  s += "xline 0 75 10 80\nxline 95 0 95 10\n";
  s += "component 30 20 70 60 2\nholes 1 10 50 3 8 3 10 0\n";
  return s;
}

std::string NestScene() {
  std::string s = "nest 400 250\ngrid 2 1\nplate\npartdef 80 50 2\n";
  int order = 1;
  for (int k = 0; k < 6; ++k) {
    s += FormatC("part %d %d %d %d\n", 30 + k * 60, 40 + (k % 2) * 90, (k * 45) % 180, order++);
  }
  s += "groupdef 90 30\ngroup 310 205 0 7\n";
  s += "icm 60 45 200 45 1\nicm 200 45 180 155 0\n";
  s += "stop 130 235 5\nstart 350 30 5\nheadspacing 385 120 6 150\nskeleton 100 125 5\n";
  return s;
}

class CullTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BeginUiScript();
    UiResources() = UiResourceSet{};
    std::array<COLORREF, kUiColourCount> colours{};
    for (int i = 0; i < kUiColourCount; ++i) colours[i] = DefaultColour(i);
    SetColourSettings(colours);
    Switches() = DisplaySwitches{};
    ProgramDisplay() = DisplayState{};
    Drawing() = DrawingContext{};
    ProgramConfiguration().user.DirectionArrow = MakeDirectionArrow(8, 60);
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc;
      wc.lpfnWndProc = DefWindowProc;
      wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
      wc.lpszClassName = "DrawCull";
      ASSERT_TRUE(RegisterClass(wc));
      registered = true;
    }
    window_ = CreateWindow("DrawCull", "Cull", WS_POPUP | WS_VISIBLE, 0, 0, kCullWidth, kCullHeight, nullptr, nullptr,
                           nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    PumpMessages();
  }
  void TearDown() override {
    DestroyWindow(window_);
    Drawing().document = nullptr;
    DestroyDesign(design_);
    EXPECT_TRUE(UiScriptFailures().empty()) << (UiScriptFailures().empty() ? "" : UiScriptFailures()[0]);
    EndUiScript();
    FreeUiResources();
  }

  void Build(const std::string& scene, bool nesting) {
    LoadUiResources(nesting ? 1 : 2, 1, "Kelvane.DLL", "Ostrel.DLL", nesting ? UiHost::Nesting : UiHost::Design);
    Switches().showCuttingDirection = true;
    ConstructDesign(design_);
    design_.dimensionStyle = {3.0, 1.0, 1.5, 2.0, 30.0, 1};
    BuildNumberFormat(design_);
    korv::testing::Scene built;
    ASSERT_EQ(korv::testing::BuildScene(design_, scene, built), "");
  }

  void Show(Point lowerLeft, Point upperRight) {
    View() = ViewMapping{};
    ResizeView(kCullWidth, kCullHeight);
    ASSERT_EQ(ZoomToWindow(lowerLeft, upperRight), 1);
  }

  std::vector<std::uint32_t> Pixels(bool fullRedraw) {
    HDC dc = GetDrawingDC(window_);
    RECT all{0, 0, kCullWidth, kCullHeight};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (fullRedraw) {
      RedrawDesign(dc, design_, false);
    } else {
      // Every element drawn as DrawElement draws it outside a redraw, where
      // nothing is passed over for lying off the window.
      Redraw() = RedrawState{};
      Drawing().document = &design_;
      if (design_.container != nullptr) {
        DrawContainer(dc, design_.container);
      } else {
        for (Element* e = design_.first; e != nullptr; e = e->next) {
          if (e->hidden == 0 && !IsElementActive(e)) DrawElement(dc, e, nullptr);
        }
        DcDrawSink sink(dc);
        if (GetActiveCount(design_) > 0) DrawActiveSet(&sink, design_, kPenByState);
      }
      DrawOriginMarker(dc);
    }
    ReleaseDC(window_, dc);
    int width = 0;
    int height = 0;
    return BackingPixels(window_, &width, &height);
  }

  // Compares the two pictures of each view; the views that show anything
  // are counted, so a test cannot pass on empty windows alone.
  int ExpectSamePictures(const std::vector<std::pair<Point, Point>>& views) {
    int inkedViews = 0;
    for (const auto& [lowerLeft, upperRight] : views) {
      SCOPED_TRACE(FormatC("view %g %g %g %g", lowerLeft.x, lowerLeft.y, upperRight.x, upperRight.y));
      Show(lowerLeft, upperRight);
      const std::vector<std::uint32_t> culled = Pixels(true);
      const std::vector<std::uint32_t> whole = Pixels(false);
      EXPECT_EQ(culled.size(), static_cast<std::size_t>(kCullWidth) * kCullHeight);
      std::size_t differing = 0;
      bool inked = false;
      for (std::size_t i = 0; i < culled.size() && i < whole.size(); ++i) {
        if (culled[i] != whole[i]) ++differing;
        if ((whole[i] & 0xFFFFFFu) != 0xFFFFFFu) inked = true;
      }
      EXPECT_EQ(differing, 0u);
      if (inked) ++inkedViews;
    }
    return inkedViews;
  }

  // Views of `size` millimetres across stepped diagonally over the scene,
  // so that their edges cut through elements at many places.
  static std::vector<std::pair<Point, Point>> Sweep(std::initializer_list<double> sizes, Point step, int count) {
    std::vector<std::pair<Point, Point>> views;
    for (double size : sizes) {
      for (int k = 0; k < count; ++k) {
        const Point at{k * step.x - 5.0, k * step.y - 5.0};
        views.push_back({at, {at.x + size, at.y + size * 0.7}});
      }
    }
    return views;
  }

  HWND window_ = nullptr;
  DesignDatabase design_;
};

TEST_F(CullTest, FullRedrawOfADesignDrawsWhatEveryElementDraws) {
  Build(DesignScene(), false);
  const std::vector<std::pair<Point, Point>> views = {
      {{-10, -10}, {210, 170}},       // all of it
      {{-400, -300}, {600, 500}},     // small: texts in fonts of a pixel or two
      {{13.3, 17.7}, {61.9, 53.2}},   // edges through cells on every side
      {{71.05, 3.3}, {88.4, 16.1}},   // a few millimetres, lines crossing the window
      {{150, 100}, {260, 200}},       // a corner: most of it off the window
      {{-0.37, -0.21}, {0.4, 0.36}},  // deep at the origin
  };
  EXPECT_EQ(ExpectSamePictures(views), static_cast<int>(views.size()));
  const auto sweep = Sweep({9.0, 23.0, 61.0}, {13.7, 11.3}, 14);
  EXPECT_GE(ExpectSamePictures(sweep), static_cast<int>(sweep.size()) * 3 / 4);
}

TEST_F(CullTest, FullRedrawOfANestDrawsWhatEveryElementDraws) {
  Build(NestScene(), true);
  const std::vector<std::pair<Point, Point>> views = {
      {{-20, -20}, {420, 270}},
      {{47.5, 31.2}, {133.3, 96.6}},
      {{133.5, 81.5}, {152.5, 94.8}},  // only the cutting-order label of a part below
      {{290.1, 180.4}, {350.2, 230.9}},
  };
  EXPECT_EQ(ExpectSamePictures(views), static_cast<int>(views.size()));
  const auto sweep = Sweep({19.0, 53.0, 121.0}, {27.7, 17.3}, 14);
  EXPECT_GE(ExpectSamePictures(sweep), static_cast<int>(sweep.size()) / 2);
}

// The active-point marker is erased with the background pen, which wipes
// the lines it crossed: the sink notes what it painted, and the design
// drawn again within the noted box, as the shell draws it once the input is
// handled, leaves the lines without a gap.
TEST_F(CullTest, MovingTheActivePointLeavesNoGapInTheLinesItCrossed) {
  Build("line 0 50 200 50\nline 100 0 100 150\n", false);
  Show({-10, -10}, {210, 170});
  HDC dc = GetDrawingDC(window_);
  RECT all{0, 0, kCullWidth, kCullHeight};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  RedrawDesign(dc, design_, false);
  int width = 0;
  int height = 0;
  const std::vector<std::uint32_t> before = BackingPixels(window_, &width, &height);
  ForgetAreaToRepaint();
  DcDrawSink sink(dc);
  DrawActivePointMarker(*design_.marker, &sink, {100, 50});  // where the lines cross
  DrawActivePointMarker(*design_.marker, &sink, {30, 120});  // away from both
  ReleaseDC(window_, dc);
  RECT erased{};
  ASSERT_TRUE(AreaToRepaint(&erased));
  InvalidateRect(window_, &erased, true);
  PAINTSTRUCT paint{};
  HDC painting = BeginDrawingPaint(window_, &paint);
  if (paint.fErase != 0) FillRect(painting, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  RedrawDesign(painting, design_, false);
  EndPaint(window_, &paint);
  ForgetAreaToRepaint();
  const std::vector<std::uint32_t> after = BackingPixels(window_, &width, &height);
  const PixelPoint old = WorldToScreen({100, 50});
  int differing = 0;
  int inked = 0;
  for (int y = old.y - 8; y <= old.y + 8; ++y) {
    for (int x = old.x - 8; x <= old.x + 8; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * width + x);
      differing += before[i] != after[i];
      inked += (before[i] & 0xFFFFFFu) != 0xFFFFFFu;
    }
  }
  EXPECT_GT(inked, 0);
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace korv
