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
  enum class Answer { kPrinted, kRefused, kNoPrinter, kCancelledInTheBox, kDialogCancelled };
  struct Case {
    const char* name;
    Answer answer;
    bool started;
    bool finished;
    bool file;
    PrintFault fault;
  };
  const Case cases[] = {
      {"printed", Answer::kPrinted, true, true, true, PrintFault::kNone},
      {"its file not written", Answer::kRefused, false, false, false, PrintFault::kFileNotWritten},
      {"no printer to print on", Answer::kNoPrinter, false, false, false, PrintFault::kNoPrinter},
      {"cancelled in the Cancel box", Answer::kCancelledInTheBox, false, false, false, PrintFault::kNone},
      {"print dialog cancelled", Answer::kDialogCancelled, false, false, false, PrintFault::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Progress() = ProgressState{};
    const auto pdf = c.answer == Answer::kRefused ? dir.path() / "no" / "such" / "folder" / "job.pdf"
                                                  : dir.path() / (std::string(c.name) + ".pdf");
    // A PDF printer without a file to write is no printer.
    ScriptPrintDialog(c.answer != Answer::kDialogCancelled, 0, c.answer == Answer::kNoPrinter ? "" : pdf.string());
    if (c.answer == Answer::kCancelledInTheBox) {
      ScriptDialog("CPRINT", [](HWND box) { PostMessage(box, WM_COMMAND, IDCANCEL, 0); });
    }
    const ViewMapping before = View();
    Printout printout;
    const bool chosen = c.answer != Answer::kDialogCancelled && c.answer != Answer::kNoPrinter;
    ASSERT_EQ(printout.Choose(main), chosen);
    if (chosen) {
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
    EXPECT_EQ(printout.Failure().fault, c.fault);
    if (c.fault == PrintFault::kFileNotWritten) {
      EXPECT_EQ(printout.Failure().file, pdf.string());
    }
  }
}

// What a failed printout says: what failed, then what to do.
TEST_F(PrintoutTest, AFailureIsReportedWithWhatToDo) {
  ScriptMessageBoxAnswer(IDOK);
  ReportPrintFailure(main, "Design", {PrintFault::kFileNotWritten, "", "/tmp/x/job.pdf"});
  ReportPrintFailure(main, "Design", {});
  const auto shown = ShownMessageBoxes();
  ASSERT_EQ(shown.size(), 1u) << "no failure shows nothing";
  EXPECT_EQ(shown[0].text,
            "The file /tmp/x/job.pdf could not be written.\n"
            "Choose a printer or a PDF file in the print dialog and print again.");
  EXPECT_EQ(shown[0].caption, "Design");
  EXPECT_EQ(shown[0].type & MB_ICONEXCLAMATION, static_cast<UINT>(MB_ICONEXCLAMATION));
}

// A rule is as long as fits its width in the font it is drawn in, measured
// as drawn: in a proportional font "=" is wider than the average character.
TEST_F(PrintoutTest, ARuleFitsItsWidthInTheFontItIsDrawnIn) {
  HDC printer = CreateDC("korvaline", kPdfDevice, (dir.path() / "rule.pdf").c_str(), nullptr);
  ASSERT_NE(printer, nullptr);
  const int width = GetDeviceCaps(printer, HORZRES) / 2;
  for (int font : {SYSTEM_FONT, ANSI_VAR_FONT, ANSI_FIXED_FONT}) {
    SCOPED_TRACE(font);
    SelectObject(printer, GetStockObject(font));
    for (char character : {'=', '-'}) {
      const std::string rule = PrintedRule(printer, character, width);
      ASSERT_FALSE(rule.empty());
      EXPECT_EQ(rule.find_first_not_of(character), std::string::npos);
      SIZE drawn{}, longer{};
      GetTextExtentPoint32(printer, rule.c_str(), static_cast<int>(rule.size()), &drawn);
      const std::string more = rule + character;
      GetTextExtentPoint32(printer, more.c_str(), static_cast<int>(more.size()), &longer);
      EXPECT_LE(drawn.cx, width);
      EXPECT_GT(longer.cx, width) << "as many as fit";
    }
  }
  EXPECT_EQ(PrintedRule(printer, '=', width, 20).size(), 20u);
  EXPECT_EQ(PrintedRule(printer, '=', 0), "");
  DeleteDC(printer);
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
