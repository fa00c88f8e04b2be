// Printing an area of the drawing at real size: the print dialog and the
// page frame, the page measured on the rendered PDF, a selection printed
// alone, a job cancelled from its Cancel box or refused by the printing
// system, and the screen's view, pens and lead display put back.
#include <filesystem>
#include <optional>

#include "common/device/area_printing.h"
#include "common/device/printout.h"
#include "common/geom/line_construct.h"
#include "common/model/active_set.h"
#include "common/tests/frame/window_fixture.h"
#include "common/view/display_switches.h"
#include "platform/testing/pdf_pages.h"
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

// The box of what is drawn on a page, in millimetres from the page's top-
// left corner; none when the renderer is not installed.
std::optional<PdfBox> RenderedInkBox(const std::filesystem::path& pdf) {
  if (!PdfToolsInstalled()) return std::nullopt;
  std::optional<PdfBox> box = InkBoxOf(pdf, 1, 254);
  if (box) *box = {box->left / kPointsPerMm, box->top / kPointsPerMm, box->right / kPointsPerMm,
                   box->bottom / kPointsPerMm};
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

  const auto ink = RenderedInkBox(pdf);
  if (!ink) GTEST_SKIP() << "no PDF renderer here to measure the page";
  EXPECT_NEAR(ink->right - ink->left, 100.0, 1.0) << "100 mm wide on paper";
  EXPECT_NEAR(ink->bottom - ink->top, 50.0, 1.0) << "50 mm high on paper";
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
  const auto ink = RenderedInkBox(pdf);
  if (!ink) GTEST_SKIP() << "no PDF renderer here to measure the page";
  EXPECT_NEAR(ink->right - ink->left, 50.0, 1.0) << "only the selected rectangle";
  EXPECT_NEAR(ink->bottom - ink->top, 50.0, 1.0);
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

TEST_F(PrintTest, AFailedJobSaysWhy) {
  CreateLineTwoPoints(design, {10, 10}, {50, 10}, 1);
  const auto pdf = dir.path() / "no" / "such" / "folder" / "x.pdf";
  ScriptPrintDialog(true, 0, pdf.string());
  // The dialog's answer is taken as it stands; the output is refused only
  // when the job starts, and that refusal must reach the user.
  ASSERT_EQ(PrintSetup(main, design), 1);
  ScriptMessageBoxAnswer(IDOK);
  EXPECT_EQ(PrintDrawing(0, main, design, {}, {0, 0}), 0);
  // A print dialog that leaves no printer to print on.
  ScriptPrintDialog(true, 0, "");
  ScriptMessageBoxAnswer(IDOK);
  EXPECT_EQ(PrintSetup(main, design), 0);
  EXPECT_EQ(Printing().record, nullptr);
  auto shown = ShownMessageBoxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "The file " + pdf.string() + " could not be written.\n" + kPrintAgainText);
  EXPECT_EQ(shown[0].caption, "Design");
  EXPECT_EQ(shown[1].text, std::string("No printer was found.\n") + kPrintAgainText);
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_TRUE(Switches().leadDisplay);
}

// The paper chosen in the print dialog is the page of the frame and of the
// print, turned between portrait and landscape as it is: a 200 by 100 mm
// part printed on A5 landscape measures 200 by 100 mm on the page.
TEST_F(PrintTest, ThePaperChosenIsKeptWhenThePageIsTurned) {
  const Point corners[4] = {{10, 10}, {210, 10}, {210, 110}, {10, 110}};
  for (int i = 0; i < 4; ++i) CreateLineTwoPoints(design, corners[i], corners[(i + 1) % 4], 1);
  const auto pdf = dir.path() / "a5.pdf";
  ScriptPrintDialog(true, 0, pdf.string(), SetUpPage(DMPAPER_A5, DMORIENT_PORTRAIT, {3, 3, 3, 3}));
  ASSERT_EQ(PrintSetup(main, design), 1);
  EXPECT_NEAR(Feedback().frameWorldSize.x, 142, 1.0) << "A5 less its margins";
  EXPECT_NEAR(Feedback().frameWorldSize.y, 204, 1.0);
  ToggleOrientation(main);
  EXPECT_NEAR(Feedback().frameWorldSize.x, 204, 1.0) << "A5 landscape";
  EXPECT_NEAR(Feedback().frameWorldSize.y, 142, 1.0);
  EXPECT_EQ(PrintDrawing(0, main, design, {}, {8, 8}), 0);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  if (!PdfToolsInstalled()) GTEST_SKIP() << "poppler's PDF tools are not installed";
  const auto pages = ReadPdfPages(pdf);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NEAR(pages[0].width, 210 * kPointsPerMm, 1.0);
  EXPECT_NEAR(pages[0].height, 148 * kPointsPerMm, 1.0);
  const auto ink = RenderedInkBox(pdf);
  ASSERT_TRUE(ink);
  EXPECT_NEAR(ink->right - ink->left, 200.0, 1.0) << "200 mm wide on paper";
  EXPECT_NEAR(ink->bottom - ink->top, 100.0, 1.0) << "100 mm high on paper";
  EXPECT_NEAR(ink->left, 5.0, 1.0) << "2 mm from the picked corner, inside a margin of 3 mm";
}

}  // namespace
}  // namespace korv::testing
