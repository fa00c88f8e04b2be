// The DNC server driven by the mouse: its About form opens from the main
// window's button, closes by its own, and gives the main window back for the
// next click.
#include <gtest/gtest.h>

#include "desktop/desktop_fixture.h"
#include "desktop/form_layout.h"

namespace korv::desktop {
namespace {

constexpr const char* kMainTitle = "DNC Server - ";
constexpr const char* kAboutTitle = "About DNC Server";

constexpr Twips kAboutButton{4440, 4320, 1335, 375};
constexpr Twips kAboutOk{2160, 1560, 1095, 375};

class DncServerTest : public DesktopTest {
 protected:
  void ClickIn(const TopWindow& window, Twips control) {
    ScreenRect r = FormControlRect(window.client, control);
    input().Click(r.CentreX(), r.CentreY());
  }
};

TEST_F(DncServerTest, AboutClosedByOkGivesTheMainWindowBackForTheNextClick) {
  Start("yarlow");
  TopWindow main = WaitForWindow(kMainTitle, true);
  ASSERT_NE(main.id, 0u);
  ClickIn(main, kAboutButton);
  TopWindow about = WaitForWindow(kAboutTitle);
  ASSERT_NE(about.id, 0u);
  ExpectScreenMatches(about, "yarlow_about");
  ClickIn(about, kAboutOk);
  ASSERT_TRUE(WaitForWindowGone(kAboutTitle)) << Diagnose();
  ClickIn(main, kAboutButton);
  EXPECT_NE(WaitForWindow(kAboutTitle).id, 0u);
}

}  // namespace
}  // namespace korv::desktop
