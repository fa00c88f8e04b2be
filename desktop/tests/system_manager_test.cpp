// The system manager driven by the mouse: a modal editor closed by its
// Close button gives the main window back, so the next click opens the next
// editor; a question answered No gives the focus back to the button that
// asked it.
#include <gtest/gtest.h>

#include <filesystem>

#include "desktop/desktop_fixture.h"
#include "desktop/form_layout.h"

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
