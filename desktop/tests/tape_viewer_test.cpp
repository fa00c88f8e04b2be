// The tape viewer on the demo's tape: the tape's window framed inside the
// viewer's frame as the reference shows it, and its About box opened from
// the Help menu.
#include <gtest/gtest.h>

#include "desktop/desktop_fixture.h"

namespace korv::desktop {
namespace {

constexpr const char* kFrameTitle = "Orvane Tape Viewing Utility";
constexpr const char* kTape = "C:\\nest\\user\\prod\\job1\\tape\\HANGERS.TAP";

TEST_F(DesktopTest, TheTapeViewerShowsATapeNamedOnItsCommandLine) {
  Start("jorrel", {kTape});
  TopWindow frame = WaitForWindow(kFrameTitle, true);
  ASSERT_NE(frame.id, 0u);
  ExpectScreenMatches(frame, "jorrel_hangers");
}

TEST_F(DesktopTest, TheTapeViewersAboutBoxOpensFromTheHelpMenu) {
  Start("jorrel");
  TopWindow frame = WaitForWindow(kFrameTitle, true);
  ASSERT_NE(frame.id, 0u);
  ASSERT_TRUE(WaitForActive(frame.title)) << Diagnose();
  input().Key("alt+h");
  input().Key("a");
  TopWindow about = WaitForWindow("About");
  ASSERT_NE(about.id, 0u);
  EXPECT_EQ(about.transientFor, frame.id);
  ExpectScreenMatches(about, "jorrel_about");
}

}  // namespace
}  // namespace korv::desktop
