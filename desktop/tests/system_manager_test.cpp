// The system manager driven by the mouse: a modal editor closed by its
// Close button gives the main window back, so the next click opens the next
// editor; a question answered No gives the focus back to the button that
// asked it; nesting options it saves while the CAD programs run outlast
// their exit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "desktop/desktop_fixture.h"
#include "desktop/form_layout.h"
#include "desktop/wait_for.h"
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
constexpr Twips kMaterialTypesClose{7200, 3720, 900, 375};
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
    ASSERT_TRUE(program->WaitForExit(kWindowWaitMs)) << Diagnose();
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

}  // namespace
}  // namespace korv::desktop
