// The system manager driven by the mouse: a modal editor closed by its
// Close button gives the main window back, so the next click opens the next
// editor.
#include <gtest/gtest.h>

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
