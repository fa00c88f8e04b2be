#include <gtest/gtest.h>

#include <new>
#include <optional>

#include "common/geom/line_construct.h"
#include "common/paths/dialog_controls.h"
#include "common/paths_ui/save_as_dialog.h"
#include "design/shell/document_commands.h"
#include "design/tests/shell/shell_fixture.h"
#include "platform/clock/clock.h"
#include "platform/testing/pdf_pages.h"

namespace korv::testing {
namespace {

TEST(DesignWindowTitle, ShowsNameAndModifiedMark) {
  DesignDatabase design;
  struct Case {
    const char* drive;
    const char* directory;
    const char* name;
    bool modified;
    bool minimised;
    const char* title;
  } cases[] = {
      {"", "", "", false, false, "Design - <UNTITLED> "},
      {"", "", "", true, false, "Design - <UNTITLED>*"},
      {"c:", "parts", "b1.des", false, false, "Design - c:parts\\b1.des "},
      {"c:", "parts", "b1.des", true, false, "Design - c:parts\\b1.des*"},
      {"c:", "parts", "b1.des", true, true, "Design - b1.des"},
  };
  for (const Case& c : cases) {
    design.drive = c.drive;
    design.directory = c.directory;
    design.name = c.name;
    design.modified = c.modified;
    EXPECT_EQ(DesignWindowTitle(design, c.minimised), c.title);
  }
}

TEST_F(DesignProgramTest, NewAsksBeforeLosingChanges) {
  ASSERT_TRUE(Start());
  CreateLineTwoPoints(CurrentDesign(), {0, 0}, {10, 0}, 1);
  CurrentDesign().modified = 1;

  // Cancel keeps everything.
  ScriptMessageBoxAnswer(IDCANCEL);
  Command(1050);
  EXPECT_NE(CurrentDesign().first, nullptr);

  // Yes on an unnamed design opens Save As; cancelling that keeps it.
  ScriptMessageBoxAnswer(IDYES);
  ScriptDialog("SAVEAS", [](HWND dialog) { PressDialogButton(dialog, IDCANCEL); });
  Command(1050);
  EXPECT_NE(CurrentDesign().first, nullptr);
  EXPECT_EQ(Title(), "Design - <UNTITLED>*");

  // No clears it.
  ScriptMessageBoxAnswer(IDNO);
  Command(1050);
  EXPECT_EQ(CurrentDesign().first, nullptr);
  for (const ShownMessageBox& box : ShownMessageBoxes()) {
    if (box.caption == "Design") {
      EXPECT_EQ(box.text, "Save Modified Data?");
    }
  }
}

TEST_F(DesignProgramTest, ADeletedRecentFileIsReportedAndTheDesignStays) {
  ProgramConfiguration();  // read at start-up below
  ASSERT_TRUE(Start());
  ProgramConfiguration().user.RecentDesignFiles[0] = "c:..\\parts..\\gone.des";
  CreateLineTwoPoints(CurrentDesign(), {0, 0}, {10, 0}, 1);
  CurrentDesign().modified = 0;
  ScriptMessageBoxAnswer(IDOK);
  Command(1301);
  EXPECT_NE(CurrentDesign().first, nullptr);
  EXPECT_EQ(ShownMessageBoxes().back().text, "The file could not be located");
}

TEST_F(DesignProgramTest, AFailedSaveKeepsTheDesignModifiedAndOutOfTheRecentList) {
  ASSERT_TRUE(Start());
  DesignDatabase& design = CurrentDesign();
  CreateLineTwoPoints(design, {0, 0}, {10, 0}, 1);
  design.modified = 1;
  design.drive = "c:";
  design.directory = "nowhere";  // no such design folder
  design.name = "lost.des";
  const auto before = ProgramConfiguration().user.RecentDesignFiles;
  ScriptMessageBoxAnswer(IDOK);
  Command(1150);
  ASSERT_FALSE(ShownMessageBoxes().empty());
  EXPECT_EQ(ShownMessageBoxes().back().text,
            "Can't open c:\\nest\\user\\design\\nowhere\\geometry\\lost.des!\n"
            "The folder c:\\nest\\user\\design\\nowhere\\geometry does not exist.");
  EXPECT_EQ(design.modified, 1);
  EXPECT_EQ(ProgramConfiguration().user.RecentDesignFiles, before);
  EXPECT_EQ(Title(), "Design - c:nowhere\\lost.des*");
}

// A workstation whose data moved to N: while its user settings still name
// the design folder c: parts: Save As, left on the folder it opened on,
// cannot write there, and the box says why and where that folder came from.
// Choosing the drive in Save As, as the box says, saves the design.
class MovedDataTest : public DesignProgramTest {
 protected:
  void BeforeStart() override {
    install_.Map("N:", install_.driveC());
    std::filesystem::create_directories(install_.path() / "old-c");
    install_.Map("C:", install_.path() / "old-c");
    install_.SetSystem("NestHomeDrive", "n:");
  }
};

TEST_F(MovedDataTest, ASaveIntoTheFolderOfTheUserSettingsSaysWhereItCameFrom) {
  ASSERT_TRUE(Start());
  ASSERT_EQ(ProgramConfiguration().user.CurrentDesignDrive, "c:");
  DesignDatabase& design = CurrentDesign();
  CreateLineTwoPoints(design, {0, 0}, {10, 0}, 1);
  design.modified = 1;
  ScriptDialog("SAVEAS", [](HWND dialog) {
    SetDlgItemText(dialog, kSaveAsNameField, "gusset");
    PressDialogButton(dialog, IDOK);
  });
  ScriptMessageBoxAnswer(IDOK);
  Command(1200);
  ASSERT_FALSE(ShownMessageBoxes().empty());
  EXPECT_EQ(ShownMessageBoxes().back().text,
            "Can't open c:\\nest\\user\\design\\parts\\geometry\\gusset.des!\n"
            "The folder c:\\nest\\user\\design\\parts\\geometry does not exist.\n"
            "The design folder c: parts comes from the user settings n:\\nest\\network\\user1\\nestuser.ini; "
            "this installation's home drive is n:. Choose the drive and folder in File/Save As.");
  EXPECT_EQ(design.modified, 1);

  // Chosen in the dialog, the drive of the installation takes the design.
  ScriptDialog("SAVEAS", [](HWND dialog) {
    const HWND drives = GetDlgItem(dialog, kSaveAsDriveList);
    ASSERT_GE(SelectExactComboLine(drives, "[-n-]"), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kSaveAsDriveList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(drives));
    SetDlgItemText(dialog, kSaveAsNameField, "gusset");
    PressDialogButton(dialog, IDOK);
  });
  Command(1200);
  EXPECT_TRUE(std::filesystem::exists(install_.designFolder("parts") / "gusset.des"));
  EXPECT_EQ(CurrentDesign().drive, "n:");
  EXPECT_FALSE(CurrentDesign().folderFromSettings);
  EXPECT_EQ(UnusedScriptEntries(), 0);
}

TEST_F(DesignProgramTest, FileDialogsOfferThePatternOrTheImportedName) {
  ASSERT_TRUE(Start());
  std::string offered;
  auto takeName = [&](HWND dialog) {
    offered = GetDlgItemTextBytes(dialog, kSaveAsNameField);
    PressDialogButton(dialog, IDCANCEL);
  };
  ScriptDialog("SAVEAS", takeName);
  Command(1100);
  EXPECT_EQ(offered, "*.des");
  // An import names the unnamed design after the file it came from.
  CurrentDesign().proposedName = "PART7";
  ScriptDialog("SAVEAS", takeName);
  Command(1200);
  EXPECT_EQ(offered, "PART7");
  EXPECT_EQ(UnusedScriptEntries(), 0);
}

// A command that runs out of memory, here in its dialog, ends with the box
// of memory that ran out: the dialog goes with it, the main window takes
// input again and the next command runs.
TEST_F(DesignProgramTest, ACommandThatRunsOutOfMemoryEndsWithTheBoxAndTheProgramGoesOn) {
  ASSERT_TRUE(Start());
  const std::size_t boxesBefore = ShownMessageBoxes().size();
  ScriptDialog("SAVEAS", [](HWND) { throw std::bad_alloc(); });
  ScriptMessageBoxAnswer(IDOK);
  Command(1100);
  const auto boxes = ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), boxesBefore + 1);
  EXPECT_EQ(boxes.back().text,
            "Not enough memory to finish the command\nFree memory by closing other applications and try again.");
  EXPECT_TRUE(IsWindowEnabled(shell_.mainWindow));
  EXPECT_EQ(GetActiveWindow(), shell_.mainWindow);
  std::string offered;
  ScriptDialog("SAVEAS", [&](HWND dialog) {
    offered = GetDlgItemTextBytes(dialog, kSaveAsNameField);
    PressDialogButton(dialog, IDCANCEL);
  });
  Command(1100);
  EXPECT_EQ(offered, "*.des");
  EXPECT_EQ(ShownMessageBoxes().size(), boxesBefore + 1);
  EXPECT_EQ(UnusedScriptEntries(), 0);
}

TEST(PageHeader, DateReadsDayMonthYear) {
  std::optional<TestClock> clock(std::in_place, LocalDateTime{1998, 12, 25, 14, 5, 9, 0});
  EXPECT_EQ(PageHeaderDateTime(), "25/12/98 - 14:05:09  ");
  clock.reset();
}

// The page of a printout as it lies, with the margins the print dialog's
// page setup chose.
struct PageCase {
  const char* name;
  short paper;
  short orientation;
  PageMargins margins;
};

TEST_F(DesignProgramTest, PrintWritesTheHeadingAndTheDesignInsideThePage) {
  if (!PdfToolsInstalled()) GTEST_SKIP() << "poppler's PDF tools are not installed";
  ASSERT_TRUE(Start());
  CreateLineTwoPoints(CurrentDesign(), {0, 0}, {100, 0}, 1);
  std::optional<TestClock> clock(std::in_place, LocalDateTime{1998, 12, 25, 14, 5, 9, 0});
  TempDir out;
  const PageCase pages[] = {
      {"A4 portrait", DMPAPER_A4, DMORIENT_PORTRAIT, {10, 10, 10, 10}},
      {"A4 landscape", DMPAPER_A4, DMORIENT_LANDSCAPE, {10, 20, 10, 10}},
      {"A5 portrait", DMPAPER_A5, DMORIENT_PORTRAIT, {5, 5, 5, 5}},
  };
  for (const PageCase& c : pages) {
    SCOPED_TRACE(c.name);
    const auto pdf = out.path() / (std::string(c.name) + ".pdf");
    ScriptPrintDialog(true, 0, pdf.string(), SetUpPage(c.paper, c.orientation, c.margins));
    Command(1250);
    const auto printed = ReadPdfPages(pdf);
    ASSERT_EQ(printed.size(), 1u);
    const PdfPage& on = printed[0];
    EXPECT_EQ(on.width > on.height, c.orientation == DMORIENT_LANDSCAPE) << "the orientation chosen";
    const std::string text = PageText(on);
    // The text extractor closes up the heading's letter spacing.
    std::string packed;
    for (char ch : text) {
      if (ch != ' ') packed += ch;
    }
    EXPECT_NE(packed.find("HARBISOLHARDCOPY25/12/98-14:05:09"), std::string::npos) << text;
    EXPECT_NE(text.find("Design File: <UNTITLED>"), std::string::npos) << text;
    for (const PdfWord& w : WordsOutside(on, c.margins)) {
      ADD_FAILURE() << "\"" << w.text << "\" leaves the printable area";
    }
    // The rule of "=" under the heading runs across the heading's width.
    const auto rule = std::find_if(on.words.begin(), on.words.end(), [](const PdfWord& w) {
      return w.text.size() > 20 && w.text.find_first_not_of('=') == std::string::npos;
    });
    ASSERT_NE(rule, on.words.end()) << text;
    EXPECT_GT(rule->box.right - rule->box.left, 0.9 * (on.width - (c.margins.left + c.margins.right) * kPointsPerMm))
        << "the rule runs nearly across the page";
    // The header is printed in the printer's own font size, readable on
    // paper: each of its words stands several points high on the page.
    for (const char* word : {"Design", "File:", "14:05:09"}) {
      ASSERT_EQ(WordsOf(on, word).size(), 1u) << word;
      const PdfBox box = WordsOf(on, word)[0].box;
      EXPECT_GE(box.bottom - box.top, 6.0) << word;
    }
  }
  clock.reset();
}

}  // namespace
}  // namespace korv::testing
