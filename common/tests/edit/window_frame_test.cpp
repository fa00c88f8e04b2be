#include <gtest/gtest.h>

#include "common/annot/dimension_commands.h"
#include "common/draw/dc_sink.h"
#include "common/draw/draw_state.h"
#include "common/edit/drag.h"
#include "common/edit/window_frame.h"
#include "common/model/active_set.h"
#include "common/tests/model/model_fixtures.h"
#include "common/tests/ui/ui_fixture.h"
#include "common/view/view_mapping.h"
#include "edit_fixtures.h"
#include "platform/win/gdi.h"
#include "platform/win/window.h"

namespace korv {
namespace {

class WindowFrameTest : public testing::UiFixture {
 protected:
  void SetUp() override {
    testing::UiFixture::SetUp();
    LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
    main_ = MainWindow({"&File"});
    ShowWindow(main_, SW_SHOW);
    PumpMessages();
    View() = ViewMapping{};
    ViewMapping& v = View();
    v.clientWidth = 400;
    v.clientHeight = 300;
    v.xmax = 400;
    v.ymax = 300;
    v.scale = 1.0;
    RecomputePixelSizes();
    services_ = std::make_unique<WindowFrameServices>(main_);
    SetFrameServices(services_.get());
    Drawing().document = &doc_.design;
    doc_.design.dimensionStyle.textSize = 10;
  }
  void TearDown() override {
    SetFrameServices(nullptr);
    Drawing().document = nullptr;
    services_.reset();
    testing::UiFixture::TearDown();
  }
  std::vector<std::uint32_t> Pixels() {
    int w = 0;
    int h = 0;
    return BackingPixels(main_, &w, &h);
  }
  HWND main_ = nullptr;
  testing::TestDocument doc_;
  std::unique_ptr<WindowFrameServices> services_;
};

TEST_F(WindowFrameTest, TextsMeasureWithTheWorldFont) {
  Pixel one = Frame().MeasureTextPixels("W", 20, 0, kTextLayoutFlags);
  Pixel three = Frame().MeasureTextPixels("WWW", 20, 0, kTextLayoutFlags);
  Pixel two = Frame().MeasureTextPixels("W\r\nW", 20, 0, kTextLayoutFlags);
  EXPECT_GT(one.x, 0);
  EXPECT_GT(one.y, 0);
  EXPECT_GT(three.x, 2 * one.x);
  EXPECT_GT(two.y, one.y);
}

TEST_F(WindowFrameTest, TheDragImageComesAndGoesWithoutATrace) {
  Element* text = testing::AddText(doc_.design, "Drag me", {100, 200}, 20);
  AddToActiveSet(nullptr, doc_.design, text, false);
  HDC dc = GetDC(main_);
  DcDrawSink sink(dc);
  std::vector<std::uint32_t> before = Pixels();
  Pixel grab = Frame().WorldToScreen({100, 200});
  ASSERT_EQ(StartDrag(&sink, doc_.design, text, 100, 200, grab.x, grab.y, true), 1);
  EXPECT_NE(Pixels(), before);
  MoveDragImage(&sink, {grab.x + 40, grab.y + 25});
  EXPECT_NE(Pixels(), before);
  WithdrawDragImage(&sink, false);
  EXPECT_EQ(Pixels(), before);
  CancelDrag(&sink, doc_.design, nullptr);
  ReleaseDC(main_, dc);
}

TEST_F(WindowFrameTest, DimensionCommandsPickThroughTheFrame) {
  Element* circle = testing::AddCircle(doc_.design, {200, 150}, 50);
  HDC dc = GetDC(main_);
  DcDrawSink sink(dc);
  Point onCircle{250, 150};
  EXPECT_EQ(DimensionRadiusCommand(0, &sink, doc_.design, Frame().WorldToScreen(onCircle), onCircle), 1);
  Point textAt{300, 200};
  EXPECT_EQ(DimensionRadiusCommand(1, &sink, doc_.design, Frame().WorldToScreen(textAt), textAt), 0);
  ASSERT_EQ(doc_.design.last->kind, kDimRadiusKind);
  EXPECT_EQ(doc_.design.last->dimRadius.value, 50);
  EXPECT_EQ(doc_.design.last->dimRadius.centre, circle->circle.centre);
  EXPECT_GT(doc_.design.last->dimRadius.textPixels, 0);
  ReleaseDC(main_, dc);
}

}  // namespace
}  // namespace korv
