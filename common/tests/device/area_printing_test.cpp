// Printing an area of the drawing at real size: the print dialog and the
// page frame, the page measured on the rendered PDF, a selection printed
// alone, a job cancelled from its Cancel box or refused by the printing
// system, and the screen's view, pens and lead display put back.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/device/area_printing.h"
#include "common/device/printout.h"
#include "common/geom/line_construct.h"
#include "common/model/active_set.h"
#include "common/tests/frame/window_fixture.h"
#include "common/view/display_switches.h"
#include "platform/process/process.h"
#include "platform/testing/test_files.h"

namespace korv::testing {
namespace {

class PrintTest : public FrameWindowTest {
 protected:
  void SetUp() override {
    FrameWindowTest::SetUp();
    Printing() = PrintingState{};
    Switches() = DisplaySwitches{};
    design.name = "PLATE.DES";
    ProgramConfiguration().system.PlotLineWidth = 0.5;
  }
  void TearDown() override {
    FreePrinter(main);
    ProgramConfiguration().system.PlotLineWidth = 0;
    FrameWindowTest::TearDown();
  }
  TempDir dir;
};

TEST(PrintFormatTest, TitleAndThickPen) {
  EXPECT_EQ(PrintJobTitle("Design", "PART.DES"), "Design - PART.DES");
  EXPECT_EQ(PrintJobTitle("Design", std::string(40, 'N')).size(), 31u);
  struct Case {
    double plot;
    int dpi;
    int expected;
  };
  const Case cases[] = {{0.5, 600, 11}, {0.0, 600, 1}, {0.5, 1200, 23}, {0.01, 300, 1}};
  for (const Case& c : cases) EXPECT_EQ(ThickPenWidth(c.plot, c.dpi), c.expected) << c.plot << " " << c.dpi;
}

TEST_F(PrintTest, CancelInThePrintDialogStartsNothing) {
  ScriptPrintDialog(false, 0, (dir.path() / "none.pdf").string());
  EXPECT_EQ(PrintSetup(main, design), 0);
  EXPECT_EQ(Printing().record, nullptr);
  EXPECT_EQ(IsRubberBandShown(), 0);
}

// The dark pixels' box of a page rendered at 10 pixels per millimetre, in
// millimetres from the page's top-left corner; empty when the renderer is
// not installed.
struct Box {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool found = false;
};
Box RenderedInkBox(const std::filesystem::path& pdf, const std::filesystem::path& dir) {
  Box box;
  const std::filesystem::path renderer = "/usr/bin/pdftoppm";
  if (!std::filesystem::exists(renderer)) return box;
  auto child = StartProgram(renderer, {"-r", "254", "-gray", "-singlefile", pdf.string(), (dir / "page").string()});
  if (!child) return box;
  WaitForProgram(*child, 60000, true);
  std::ifstream in(dir / "page.pgm", std::ios::binary);
  std::string magic;
  int w = 0, h = 0, maxval = 0;
  in >> magic >> w >> h >> maxval;
  in.get();
  std::vector<unsigned char> px(static_cast<size_t>(w) * static_cast<size_t>(h));
  in.read(reinterpret_cast<char*>(px.data()), static_cast<std::streamsize>(px.size()));
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] < 128) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
    }
  }
  if (x1 < 0) return box;
  box = {x0 / 10.0, y0 / 10.0, (x1 + 1) / 10.0, (y1 + 1) / 10.0, true};
  return box;
}

TEST_F(PrintTest, AnAreaPrintsAtFullSizeAndEverythingIsRestored) {
  // A 100 by 50 mm rectangle 20 mm right and up from the picked corner.
  const Point pick{1000, 2000};
  const Point corners[4] = {{1020, 2020}, {1120, 2020}, {1120, 2070}, {1020, 2070}};
  for (int i = 0; i < 4; ++i) CreateLineTwoPoints(design, corners[i], corners[(i + 1) % 4], 1);
  const auto pdf = dir.path() / "area.pdf";
  ScriptPrintDialog(true, 0, pdf.string());
  ASSERT_EQ(PrintSetup(main, design), 1);
  ASSERT_NE(Printing().record, nullptr);
  EXPECT_NE(Printing().record->Flags & PD_NOPAGENUMS, 0u);
  EXPECT_EQ(Feedback().kind, kFeedbackPageFrame);
  const Point portrait = Feedback().frameWorldSize;
  EXPECT_LT(portrait.x, portrait.y);
  HDC firstDc = Printing().record->hDC;
  ToggleOrientation(main);
  EXPECT_EQ(Feedback().frameWorldSize.x, portrait.y) << "landscape";
  EXPECT_EQ(Feedback().frameWorldSize.y, portrait.x);
  EXPECT_NE(Printing().record->hDC, firstDc) << "a new printer context";
  ToggleOrientation(main);
  EXPECT_EQ(Feedback().frameWorldSize.x, portrait.x) << "twice: back to the first size";
  EXPECT_EQ(Feedback().frameWorldSize.y, portrait.y);

  const int dpi = GetDeviceCaps(Printing().record->hDC, LOGPIXELSX);
  const ViewMapping before = View();
  const int thickBefore = UiResources().thickWidth;
  HostCommands().clear();
  EXPECT_EQ(PrintDrawing(0, main, design, {}, pick), 0);

  const ViewMapping& used = Printing().lastMapping;
  EXPECT_EQ(used.xmin, pick.x);
  EXPECT_EQ(used.ymin, pick.y);
  EXPECT_NEAR(used.scale, dpi / 25.4, dpi / 25.4 * 0.005) << "one millimetre to one millimetre";
  EXPECT_EQ(Printing().lastTitle, "Design - PLATE.DES");
  EXPECT_EQ(Printing().lastThickWidth, ThickPenWidth(0.5, dpi));
  EXPECT_TRUE(SameView(View(), before)) << "the screen's view is back";
  EXPECT_EQ(UiResources().thickWidth, thickBefore);
  EXPECT_TRUE(Switches().leadDisplay);
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_EQ(Printing().record, nullptr);
  EXPECT_EQ(IsRubberBandShown(), 0);
  EXPECT_EQ(Progress().abortDialogWindow, nullptr);
  ASSERT_FALSE(HostCommands().empty());
  EXPECT_EQ(HostCommands().back(), 750u) << "the screen is refreshed";
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_GT(std::filesystem::file_size(pdf), 200u);

  Box ink = RenderedInkBox(pdf, dir.path());
  if (!ink.found) GTEST_SKIP() << "no PDF renderer here to measure the page";
  EXPECT_NEAR(ink.right - ink.left, 100.0, 1.0) << "100 mm wide on paper";
  EXPECT_NEAR(ink.bottom - ink.top, 50.0, 1.0) << "50 mm high on paper";
}

TEST_F(PrintTest, SelectionPrintsOnlyTheActiveElements) {
  // Two 100 by 50 mm rectangles side by side; only the right one is active.
  Element* right[4] = {};
  for (int k = 0; k < 2; ++k) {
    const double x = 20 + 110.0 * k;
    const Point c[4] = {{x, 20}, {x + 50, 20}, {x + 50, 70}, {x, 70}};
    for (int i = 0; i < 4; ++i) {
      Element* line = CreateLineTwoPoints(design, c[i], c[(i + 1) % 4], 1);
      if (k == 1) right[i] = line;
    }
  }
  for (Element* line : right) AddToActiveSet(nullptr, design, line, false);
  const auto pdf = dir.path() / "selection.pdf";
  ScriptPrintDialog(true, PD_SELECTION, pdf.string());
  ASSERT_EQ(PrintSetup(main, design), 1);
  EXPECT_EQ(PrintDrawing(0, main, design, {}, {0, 0}), 0);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  Box ink = RenderedInkBox(pdf, dir.path());
  if (!ink.found) GTEST_SKIP() << "no PDF renderer here to measure the page";
  EXPECT_NEAR(ink.right - ink.left, 50.0, 1.0) << "only the selected rectangle";
  EXPECT_NEAR(ink.bottom - ink.top, 50.0, 1.0);
}

TEST_F(PrintTest, CancelWhilePrintingStillRestores) {
  CreateLineTwoPoints(design, {10, 10}, {50, 10}, 1);
  ScriptPrintDialog(true, 0, (dir.path() / "cancelled.pdf").string());
  ASSERT_EQ(PrintSetup(main, design), 1);
  ScriptDialog("CPRINT", [](HWND box) { PostMessage(box, WM_COMMAND, IDCANCEL, 0); });
  const ViewMapping before = View();
  const int thickBefore = UiResources().thickWidth;
  HostCommands().clear();
  EXPECT_EQ(PrintDrawing(0, main, design, {}, {0, 0}), 0);
  EXPECT_TRUE(Progress().printAborted);
  EXPECT_TRUE(ShownMessageBoxes().empty()) << "a cancelled job is no refusal";
  EXPECT_TRUE(SameView(View(), before));
  EXPECT_EQ(UiResources().thickWidth, thickBefore);
  EXPECT_TRUE(Switches().leadDisplay);
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_EQ(Progress().abortDialogWindow, nullptr);
  EXPECT_EQ(Printing().record, nullptr);
  ASSERT_FALSE(HostCommands().empty());
  EXPECT_EQ(HostCommands().back(), 750u);
}

TEST_F(PrintTest, ARefusedJobSaysSo) {
  CreateLineTwoPoints(design, {10, 10}, {50, 10}, 1);
  ScriptPrintDialog(true, 0, (dir.path() / "no" / "such" / "folder" / "x.pdf").string());
  // The dialog's answer is taken as it stands; the output is refused only
  // when the job starts, and that refusal must reach the user.
  ASSERT_EQ(PrintSetup(main, design), 1);
  ScriptMessageBoxAnswer(IDOK);
  EXPECT_EQ(PrintDrawing(0, main, design, {}, {0, 0}), 0);
  auto shown = ShownMessageBoxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, kPrintRefusedText);
  EXPECT_EQ(shown[0].caption, "Design");
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_TRUE(Switches().leadDisplay);
}

}  // namespace
}  // namespace korv::testing
