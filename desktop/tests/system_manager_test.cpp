// The system manager driven by the mouse: a modal editor closed by its
// Close button gives the main window back, so the next click opens the next
// editor; a question answered No gives the focus back to the button that
// asked it; a listing printed through the print dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desktop/desktop_fixture.h"
#include "desktop/form_layout.h"
#include "desktop/wait_for.h"
#include "platform/testing/pdf_pages.h"
#include "platform/testing/test_files.h"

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

TEST_F(SystemManagerTest, ProcessOpensTheProcessDefaults) {
  Start("quennet");
  TopWindow main = WaitForWindow(kMainTitle);
  ASSERT_NE(main.id, 0u);
  ClickIn(main, kProcessButton, kSystemWideFrame);
  TopWindow process = WaitForWindow(kProcessTitle, true);
  ASSERT_NE(process.id, 0u);
  ExpectScreenMatches(process, "quennet_process_defaults");
}

}  // namespace
}  // namespace korv::desktop
