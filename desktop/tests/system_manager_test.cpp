// The system manager driven by the mouse: a modal editor closed by its
// Close button gives the main window back, so the next click opens the next
// editor; a question answered No gives the focus back to the button that
// asked it; a listing printed through the print dialog; nesting options it
// saves while the CAD programs run outlast their exit; a new folder of a
// thickness the process table has no row for is told so.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/desktop_fixture.h"
#include "desktop/form_layout.h"
#include "desktop/wait_for.h"
#include "platform/testing/pdf_pages.h"
#include "platform/testing/test_files.h"
#include "platform/text/ansi_case.h"

namespace korv::desktop {
namespace {

constexpr const char* kMainTitle = "2.03 - Korvaline System Manager";
constexpr const char* kMaterialTypesTitle = "Edit Material Types";
constexpr const char* kProcessTitle = "Process Defaults";

// The places the forms give their controls (the main window's buttons sit in
// the "System Wide Data" frame).
constexpr Twips kSystemWideFrame{120, 60, 6000, 780};
constexpr Twips kMaterialButton{240, 300, 1700, 375};
constexpr Twips kProcessButton{2150, 300, 1700, 375};
constexpr Twips kDirectoryFrame{120, 960, 4100, 3840};
constexpr Twips kDirectoryList{120, 1020, 3780, 2640};
constexpr Twips kDeleteButton{4440, 1080 + 540, 1680, 375};
constexpr Twips kPrintButton{4440, 1080 + 3 * 540, 1680, 375};
constexpr Twips kMaterialTypesClose{7200, 3720, 900, 375};
// The print form's Print and Setup... buttons.
constexpr Twips kListingPrint{240, 1920, 1215, 375};
constexpr Twips kListingSetup{1680, 1920, 1215, 375};
constexpr Twips kProcessClose{6900, 5520, 1900, 375};
constexpr Twips kDefaultsButton{4060, 300, 1700, 375};
// The material list editor: its Close button and the nesting options'
// frame with two of its check boxes.
constexpr Twips kMaterialListClose{4440 + 4 * 1140, 4800, 1020, 375};
constexpr Twips kNestOptionsFrame{8280, 120, 3600, 4200};
constexpr Twips kAllowKerfBox{120, 300, 3400, 480};
constexpr Twips kNestClearanceBox{120, 900, 3400, 255};

class SystemManagerTest : public DesktopTest {
 protected:
  void ClickIn(const TopWindow& window, Twips control, Twips frame = {0, 0, 0, 0}) {
    ScreenRect r = FormControlRect(window.client, control, frame);
    input().Click(r.CentreX(), r.CentreY());
  }
};

TEST_F(SystemManagerTest, MaterialThenCloseGivesTheMainWindowBackForTheNextEditor) {
  Start("quennet");
  TopWindow main = WaitForWindow(kMainTitle);
  ASSERT_NE(main.id, 0u);
  ClickIn(main, kMaterialButton, kSystemWideFrame);
  TopWindow types = WaitForWindow(kMaterialTypesTitle);
  ASSERT_NE(types.id, 0u);
  ExpectScreenMatches(types, "quennet_material_types");
  ClickIn(types, kMaterialTypesClose);
  ASSERT_TRUE(WaitForWindowGone(kMaterialTypesTitle)) << Diagnose();
  ClickIn(main, kProcessButton, kSystemWideFrame);
  TopWindow process = WaitForWindow(kProcessTitle, true);
  ASSERT_NE(process.id, 0u);
  ClickIn(process, kProcessClose);
  ASSERT_TRUE(WaitForWindowGone(kProcessTitle, true)) << Diagnose();
  ClickIn(main, kMaterialButton, kSystemWideFrame);
  EXPECT_NE(WaitForWindow(kMaterialTypesTitle).id, 0u);
}

// No to the question of Delete... gives the focus back to the Delete...
// button, so Space presses it again and asks again; the directory stays.
TEST_F(SystemManagerTest, NoToDeleteLeavesTheFocusOnDeleteForSpace) {
  constexpr const char* kQuestionTitle = "Korvaline System Manager";
  TopWindow main = StartWithKeys("quennet", kMainTitle, false);
  ASSERT_NE(main.id, 0u);
  // The first name of the directory list ("parts"), then Delete...
  ScreenRect list = FormControlRect(main.client, kDirectoryList, kDirectoryFrame);
  input().Click(list.x + 20, list.y + 6);
  ClickIn(main, kDeleteButton);
  TopWindow question = WaitForWindow(kQuestionTitle);
  ASSERT_NE(question.id, 0u);
  ASSERT_TRUE(WaitForActive(kQuestionTitle)) << Diagnose();
  input().Key("n");
  ASSERT_TRUE(WaitForWindowGone(kQuestionTitle)) << Diagnose();
  ASSERT_TRUE(WaitForKeysIn(main)) << Diagnose();
  input().Key("space");
  TopWindow again = WaitForWindow(kQuestionTitle);
  ASSERT_NE(again.id, 0u) << "Space after No did not press Delete... again";
  ASSERT_TRUE(WaitForActive(kQuestionTitle)) << Diagnose();
  input().Key("n");
  ASSERT_TRUE(WaitForWindowGone(kQuestionTitle)) << Diagnose();
  EXPECT_TRUE(std::filesystem::is_directory(DriveC() + "/nest/user/design/parts"));
}

// A listing printed as a person prints it: Print with no printer on the
// desktop and none chosen says so in a box (the text on the reference
// screen); Setup... takes the PDF file the print dialog offers, and the
// listing comes out in it, its sizes ending and its dates starting at one
// place on the page.
TEST_F(SystemManagerTest, AListingIsPrintedToThePdfFileSetupChooses) {
  namespace fs = std::filesystem;
  constexpr const char* kPrintFormTitle = "Print Directory Data";
  constexpr const char* kBoxTitle = "Korvaline System Manager";
  const fs::path geometry = fs::path(DriveC()) / "nest" / "user" / "design" / "parts" / "geometry";
  const std::vector<std::pair<std::string, std::size_t>> files = {{"a.des", 7}, {"b.des", 1234}, {"c.des", 123456}};
  for (const auto& [name, size] : files) korv::testing::WriteFileBytes(geometry / name, std::string(size, 'x'));
  Start("quennet");
  TopWindow main = WaitForWindow(kMainTitle);
  ASSERT_NE(main.id, 0u);
  const ScreenRect list = FormControlRect(main.client, kDirectoryList, kDirectoryFrame);
  const ScreenRect print = FormControlRect(main.client, kPrintButton);
  // "parts", the first name, then Print... once the list has taken it.
  input().Click(list.x + 20, list.y + 6);
  TopWindow form = ClickUntilWindow({{print.CentreX(), print.CentreY()}}, kPrintFormTitle);
  ASSERT_NE(form.id, 0u);
  ClickIn(form, kListingPrint);
  TopWindow box = WaitForWindow(kBoxTitle);
  ASSERT_NE(box.id, 0u);
  ExpectScreenMatches(box, "quennet_no_printer");
  ASSERT_TRUE(WaitForActive(kBoxTitle)) << Diagnose();
  input().Key("Return");
  ASSERT_TRUE(WaitForWindowGone(kBoxTitle)) << Diagnose();
  ASSERT_TRUE(WaitForWindowGone(kPrintFormTitle)) << Diagnose();

  form = ClickUntilWindow({{print.CentreX(), print.CentreY()}}, kPrintFormTitle);
  ASSERT_NE(form.id, 0u);
  ClickIn(form, kListingSetup);
  ASSERT_NE(WaitForWindow("Print").id, 0u);
  ASSERT_TRUE(WaitForActive("Print")) << Diagnose();
  // The dialog offers printing to a PDF file in the working folder.
  input().Key("Return");
  ASSERT_TRUE(WaitForWindowGone("Print")) << Diagnose();
  ASSERT_TRUE(WaitForActive(kPrintFormTitle)) << Diagnose();
  ClickIn(form, kListingPrint);
  ASSERT_TRUE(WaitForWindowGone(kPrintFormTitle)) << Diagnose();
  if (!korv::testing::PdfToolsInstalled()) GTEST_SKIP() << "poppler's PDF tools are not installed";
  auto printed = [&]() -> std::optional<korv::testing::PdfPage> {
    for (const auto& entry : fs::directory_iterator(HomeDir())) {
      if (entry.path().extension() != ".pdf") continue;
      const auto pages = korv::testing::ReadPdfPages(entry.path());
      if (pages.size() == 1 && !korv::testing::WordsOf(pages[0], "c.des").empty()) return pages[0];
    }
    return std::nullopt;
  };
  const auto page = WaitForValue<korv::testing::PdfPage>(printed);
  ASSERT_TRUE(page) << "no listing was printed\n" << Diagnose();
  std::vector<korv::testing::PdfWord> sizes, names;
  for (const auto& [name, size] : files) {
    const auto named = korv::testing::WordsOf(*page, name);
    const auto sized = korv::testing::WordsOf(*page, std::to_string(size));
    ASSERT_EQ(named.size(), 1u) << name;
    ASSERT_EQ(sized.size(), 1u) << size;
    names.push_back(named[0]);
    sizes.push_back(sized[0]);
  }
  for (std::size_t i = 1; i < files.size(); ++i) {
    EXPECT_NEAR(names[i].box.left, names[0].box.left, 0.5) << names[i].text;
    EXPECT_NEAR(sizes[i].box.right, sizes[0].box.right, 0.5) << sizes[i].text;
  }
}

// The nesting and the design program, started first, read nest clearance
// checking and kerf-compensated programs off; the system manager then saves
// both on in the default material list's nesting options. The CAD programs,
// closed after, leave the two options as the system manager saved them.
TEST_F(SystemManagerTest, NestOptionsSavedWhileTheCadProgramsRunOutlastTheirExit) {
  const std::filesystem::path userIni = std::filesystem::path(DriveC()) / "nest" / "network" / "user1" / "nestuser.ini";
  const auto holds = [&](const std::string& line) {
    return korv::testing::ReadFileBytes(userIni).find(line + "\r\n") != std::string::npos;
  };
  ChildProcess& nesting = Start("pellion");
  const TopWindow nest = WaitForWindow("Nest - ", true);
  ASSERT_NE(nest.id, 0u);
  ChildProcess& design = Start("calvory");
  const TopWindow drawing = WaitForWindow("Design - ", true);
  ASSERT_NE(drawing.id, 0u);

  Start("quennet");
  TopWindow main = WaitForWindow(kMainTitle);
  ASSERT_NE(main.id, 0u);
  ClickIn(main, kDefaultsButton, kSystemWideFrame);
  TopWindow list = WaitForWindow("Edit ", true);
  ASSERT_NE(list.id, 0u);
  ClickIn(list, kAllowKerfBox, kNestOptionsFrame);
  ClickIn(list, kNestClearanceBox, kNestOptionsFrame);
  ClickIn(list, kMaterialListClose);
  constexpr const char* kSaveQuestion = "Save Material List file";
  ASSERT_NE(WaitForWindow(kSaveQuestion).id, 0u);
  ASSERT_TRUE(WaitForActive(kSaveQuestion)) << Diagnose();
  input().Key("y");
  ASSERT_TRUE(WaitFor([&] { return holds("NestCheck=1") && holds("AllowKerfProg=1"); }))
      << korv::testing::ReadFileBytes(userIni) << Diagnose();
  ASSERT_TRUE(WaitForWindowGone(list.title)) << Diagnose();
  ASSERT_TRUE(WaitForKeysIn(main)) << Diagnose();
  input().Key("Escape");
  ASSERT_TRUE(WaitForWindowGone(kMainTitle)) << Diagnose();

  // Each CAD program ended as a person ends it: its window brought to the
  // front by its title bar, then Alt+F4.
  for (auto [window, program] : {std::pair{drawing, &design}, std::pair{nest, &nesting}}) {
    SCOPED_TRACE(window.title);
    input().Click(window.outer.CentreX(), (window.outer.y + window.client.y) / 2);
    ASSERT_TRUE(WaitForKeysIn(window)) << Diagnose();
    input().Key("alt+F4");
    ASSERT_TRUE(WaitForEnd(*program)) << Diagnose();
    EXPECT_EQ(program->ExitCode(), 0);
  }
  const std::string settings = korv::testing::ReadFileBytes(userIni);
  EXPECT_TRUE(holds("NestCheck=1")) << settings;
  EXPECT_TRUE(holds("AllowKerfProg=1")) << settings;
}

TEST_F(SystemManagerTest, ProcessOpensTheProcessDefaults) {
  Start("quennet");
  TopWindow main = WaitForWindow(kMainTitle);
  ASSERT_NE(main.id, 0u);
  ClickIn(main, kProcessButton, kSystemWideFrame);
  TopWindow process = WaitForWindow(kProcessTitle, true);
  ASSERT_NE(process.id, 0u);
  ExpectScreenMatches(process, "quennet_process_defaults");
}

// A new folder of 6 mm plate on a new site, whose process table has rows
// for 10 and 20 mm only, made by the keys of docs/first-part.md: before its
// list shows, a box says that the process has no row for 6 mm, that the
// list will hold 10 mm, and how to add the row (the text on the reference
// screen). Its list, saved, holds 10 mm.
TEST_F(SystemManagerTest, ANewFolderOfAThicknessWithoutARowIsToldBeforeItsListShows) {
  namespace fs = std::filesystem;
  constexpr const char* kCreateTitle = "Create Korvaline Directory";
  constexpr const char* kNoRowTitle = "Thickness Not in Process Table";
  constexpr const char* kSaveQuestion = "Save Material List file";
  TopWindow main = StartWithKeys("quennet", kMainTitle, false);
  ASSERT_NE(main.id, 0u);
  for (const char* key : {"Tab", "Tab", "Tab", "Tab", "Down", "Tab", "Down", "Return"}) input().Key(key);
  ASSERT_NE(WaitForWindow(kCreateTitle).id, 0u);
  ASSERT_TRUE(WaitForActive(kCreateTitle)) << Diagnose();
  input().Type("order6");
  input().Key("Return");
  ASSERT_TRUE(WaitForKeysInWindowStartingWith("Enter Thickness")) << Diagnose();
  input().Type("6");
  input().Key("Return");
  TopWindow box = WaitForWindow(kNoRowTitle);
  ASSERT_NE(box.id, 0u);
  ExpectScreenMatches(box, "quennet_thickness_without_row");
  ASSERT_TRUE(WaitForActive(kNoRowTitle)) << Diagnose();
  input().Key("Return");
  ASSERT_TRUE(WaitForKeysInWindowStartingWith("Edit ")) << Diagnose();
  input().Key("alt+c");
  ASSERT_NE(WaitForWindow(kSaveQuestion).id, 0u);
  ASSERT_TRUE(WaitForActive(kSaveQuestion)) << Diagnose();
  input().Key("Return");

  // The folder and its list, in whatever case the program wrote them. The
  // folder starts with a copy of the site's defaults, whose thickness is
  // empty ("Thickness=mm"); the list is saved once a thickness has a figure.
  const auto list = [&]() -> std::optional<fs::path> {
    const auto named = [](const fs::path& folder, const std::string& name) -> std::optional<fs::path> {
      std::error_code error;
      for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (LowerAscii(entry.path().filename().string()) == name) return entry.path();
      }
      return std::nullopt;
    };
    const auto folder = named(fs::path(DriveC()) / "nest" / "user" / "prod", "order6");
    return folder ? named(*folder, "material.dat") : std::nullopt;
  };
  std::string saved;
  EXPECT_TRUE(WaitFor([&] {
    const auto file = list();
    saved = file ? korv::testing::ReadFileBytes(*file) : std::string();
    constexpr std::string_view kThickness = "Thickness=";
    const std::size_t at = saved.find(kThickness);
    const std::size_t figure = at == std::string::npos ? at : at + kThickness.size();
    return figure < saved.size() && std::isdigit(static_cast<unsigned char>(saved[figure]));
  })) << saved << Diagnose();
  EXPECT_NE(saved.find("Thickness=10mm\r\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("Thickness=6mm"), std::string::npos) << saved;
}

}  // namespace
}  // namespace korv::desktop
