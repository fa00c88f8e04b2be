// The one print job of the printouts: what a printed, a refused, a
// cancelled and a never-chosen printout leave behind (the owner's input,
// the Cancel box, the view, the file), and the pens widened for paper with
// the current pen triple following them.
#include <filesystem>
#include <string>

#include "common/device/printout.h"
#include "common/tests/frame/window_fixture.h"
#include "platform/testing/test_files.h"

namespace korv::testing {
namespace {

class PrintoutTest : public FrameWindowTest {
 protected:
  TempDir dir;
};

TEST_F(PrintoutTest, EachEndGivesTheOwnerAndTheViewBack) {
  enum class Answer { kPrinted, kRefused, kCancelledInTheBox, kDialogCancelled };
  struct Case {
    const char* name;
    Answer answer;
    bool started;
    bool finished;
    bool file;
  };
  const Case cases[] = {
      {"printed", Answer::kPrinted, true, true, true},
      {"refused by the printing system", Answer::kRefused, false, false, false},
      {"cancelled in the Cancel box", Answer::kCancelledInTheBox, false, false, false},
      {"print dialog cancelled", Answer::kDialogCancelled, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Progress() = ProgressState{};
    const auto pdf = c.answer == Answer::kRefused ? dir.path() / "no" / "such" / "folder" / "job.pdf"
                                                  : dir.path() / (std::string(c.name) + ".pdf");
    ScriptPrintDialog(c.answer != Answer::kDialogCancelled, 0, pdf.string());
    if (c.answer == Answer::kCancelledInTheBox) {
      ScriptDialog("CPRINT", [](HWND box) { PostMessage(box, WM_COMMAND, IDCANCEL, 0); });
    }
    const ViewMapping before = View();
    Printout printout;
    ASSERT_EQ(printout.Choose(main), c.answer != Answer::kDialogCancelled);
    if (c.answer != Answer::kDialogCancelled) {
      EXPECT_EQ(printout.Start(main, {.title = "job", .cancelText = "job", .mapView = FitViewToPrinterPage}), c.started);
      EXPECT_TRUE(printout.Running());
      EXPECT_FALSE(SameView(View(), before)) << "the view is the page's";
      if (c.answer != Answer::kCancelledInTheBox) {
        EXPECT_FALSE(IsWindowEnabled(main)) << "the owner takes no input while it prints";
        EXPECT_NE(Progress().abortDialogWindow, nullptr) << "the Cancel box is up";
      }
      if (c.started) TextOut(printout.Dc(), 100, 100, "printed", 7);
    }
    EXPECT_EQ(printout.End(), c.finished);
    EXPECT_FALSE(printout.Running());
    EXPECT_EQ(Progress().printAborted, c.answer == Answer::kCancelledInTheBox);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(Progress().abortDialogWindow, nullptr);
    EXPECT_TRUE(SameView(View(), before));
    EXPECT_EQ(std::filesystem::exists(pdf), c.file);
    if (c.file) {
      EXPECT_GT(std::filesystem::file_size(pdf), 0u);
    }
  }
}

// A width change makes the pens of that width anew; the current pen triple
// (which a hole set of a component draws with) must then hold the new pens,
// never the deleted ones.
TEST_F(PrintoutTest, WiderPensCarryTheCurrentPenTripleAlong) {
  const UiPens& pens = UiResources().pens;
  const int thick = UiResources().thickWidth;
  const int thin = UiResources().thinWidth;
  HPEN const untouched = pens.BlackDotPen;
  CurrentPens() = {pens.ProfilePen, pens.ElementPen, untouched};
  {
    const PrintPenWidths widths(4, 2);
    EXPECT_EQ(UiResources().thickWidth, 4);
    EXPECT_EQ(UiResources().thinWidth, 2);
    EXPECT_EQ(widths.OldElementWidth(), thin);
    EXPECT_EQ(CurrentPens().outlinePen, pens.ProfilePen);
    EXPECT_EQ(CurrentPens().leadPen, pens.ElementPen);
    EXPECT_EQ(CurrentPens().preCutPen, untouched) << "a pen of no changed width stays";
  }
  EXPECT_EQ(UiResources().thickWidth, thick);
  EXPECT_EQ(UiResources().thinWidth, thin);
  EXPECT_EQ(CurrentPens().outlinePen, pens.ProfilePen);
  EXPECT_EQ(CurrentPens().leadPen, pens.ElementPen);
  EXPECT_EQ(CurrentPens().preCutPen, untouched);
  CurrentPens() = PenTriple{};

  for (int bold : {0, 1}) {
    SCOPED_TRACE(bold);
    ProgramConfiguration().user.BoldPrinting = bold;
    const auto widths = BoldPrintPenWidths();
    EXPECT_EQ(widths != nullptr, bold != 0);
    EXPECT_EQ(UiResources().thickWidth, bold != 0 ? 4 : thick);
    EXPECT_EQ(UiResources().thinWidth, bold != 0 ? 2 : thin);
  }
  ProgramConfiguration().user.BoldPrinting = 0;
}

}  // namespace
}  // namespace korv::testing
