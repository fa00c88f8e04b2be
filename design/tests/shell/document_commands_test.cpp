#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <regex>

#include "common/geom/line_construct.h"
#include "common/paths/dialog_controls.h"
#include "common/paths_ui/save_as_dialog.h"
#include "design/shell/document_commands.h"
#include "design/tests/shell/shell_fixture.h"
#include "platform/clock/clock.h"
#include "platform/process/process.h"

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

TEST_F(DesignProgramTest, PrintWritesTheHeadingAndTheDesign) {
  ASSERT_TRUE(Start());
  CreateLineTwoPoints(CurrentDesign(), {0, 0}, {100, 0}, 1);
  std::optional<TestClock> clock(std::in_place, LocalDateTime{1998, 12, 25, 14, 5, 9, 0});
  TempDir out;
  const auto pdf = out.path() / "design.pdf";
  ScriptPrintDialog(true, 0, pdf.string());
  Command(1250);
  clock.reset();
  ASSERT_TRUE(std::filesystem::exists(pdf));
  const std::filesystem::path tool = "/usr/bin/pdftotext";
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "pdftotext is not installed";
  auto child = StartProgram(tool, {pdf.string(), (out.path() / "design.txt").string()});
  ASSERT_TRUE(child);
  WaitForProgram(*child, 60000, true);
  const std::string text = ReadFileBytes(out.path() / "design.txt");
  // The text extractor closes up the heading's letter spacing.
  std::string packed;
  for (char ch : text) {
    if (ch != ' ') packed += ch;
  }
  EXPECT_NE(packed.find("HARBISOLHARDCOPY"), std::string::npos) << text;
  EXPECT_NE(text.find("25/12/98 - 14:05:09"), std::string::npos) << text;
  EXPECT_NE(text.find("Design File: <UNTITLED>"), std::string::npos) << text;

  // The header is printed in the printer's own font size, readable on paper:
  // each of its words stands several points high on the page.
  auto boxes = StartProgram(tool, {"-bbox", pdf.string(), (out.path() / "design.html").string()});
  ASSERT_TRUE(boxes);
  WaitForProgram(*boxes, 60000, true);
  const std::string html = ReadFileBytes(out.path() / "design.html");
  const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  int measured = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
    const std::string shown = (*it)[5];
    if (shown != "Design" && shown != "File:" && shown != "14:05:09") continue;
    const double height = std::stod((*it)[4]) - std::stod((*it)[2]);
    EXPECT_GE(height, 6.0) << shown << " is " << height << " pt high";
    ++measured;
  }
  EXPECT_EQ(measured, 3) << html;
}

}  // namespace
}  // namespace korv::testing
