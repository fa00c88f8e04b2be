// The tape viewer on the demo's tape: a tape named by a host path on its
// command line shows in a tape window with a caption and frame inside the
// viewer's frame, as the reference shows it; the window moves by its
// caption and closes by its close box; a tape that cannot be opened is
// reported over the frame; the About box opens from the Help menu and closes by OK;
// Ctrl+F6 and Ctrl+Tab move between tape windows, and the one left after
// File/Close takes the keys.
#include <QImage>

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <optional>

#include "desktop/desktop_fixture.h"
#include "desktop/screen_image.h"
#include "desktop/wait_for.h"
#include "platform/testing/test_files.h"

namespace korv::desktop {
namespace {

constexpr const char* kFrameTitle = "Orvane Tape Viewing Utility";
constexpr const char* kProgramName = "jorrel";
// The frame's menu bar and the tape window's border, in pixels.
constexpr int kMenuHeight = 19;
constexpr int kBorder = 4;

class TapeViewerTest : public DesktopTest {
 protected:
  // The demo's tape, copied into the folder the viewer runs in.
  std::string TapeInWorkingFolder() {
    std::filesystem::copy_file(DriveC() + "/nest/user/prod/job1/tape/HANGERS.TAP", HomeDir() + "/HANGERS.TAP");
    return "HANGERS.TAP";
  }
  // Whether the screen shows an active caption's colour at (x, y).
  bool ActiveCaptionAt(int x, int y) {
    QImage pixel = GrabScreen(display(), {x, y, 1, 1});
    return pixel.pixel(0, 0) == qRgb(0, 0, 128);
  }
};

TEST_F(TapeViewerTest, ShowsATapeNamedByAHostPathInAWindowThatMovesAndCloses) {
  Start("jorrel", {TapeInWorkingFolder()});
  TopWindow frame = WaitForWindow(kFrameTitle, true);
  ASSERT_NE(frame.id, 0u);
  ExpectScreenMatches(frame, "jorrel_hangers");
  // The tape window's caption, just below the menu bar.
  const int x = frame.client.x + 100;
  const int y = frame.client.y + kMenuHeight + kBorder + 8;
  ASSERT_TRUE(ActiveCaptionAt(x, y)) << Diagnose();
  input().Drag(x, y, x + 150, y + 100);
  EXPECT_TRUE(WaitFor([&] { return ActiveCaptionAt(x + 150, y + 100) && !ActiveCaptionAt(x, y); }))
      << "the tape window did not move with its caption\n" << Diagnose();
  // The close box sits at the caption's right end; the window is 480 pixels wide.
  const int closeX = frame.client.x + 150 + 480 - kBorder - 10;
  input().Click(closeX, y + 100);
  EXPECT_TRUE(WaitFor([&] { return !ActiveCaptionAt(x + 150, y + 100); }))
      << "the tape window did not close\n" << Diagnose();
}

// Two tape windows, the second opened by its drive path typed in full and
// cascaded below and right of the first:
// Ctrl+F6 and Ctrl+Tab move between them, and after File/Close the one
// left is active and takes the view keys (I zooms in).
TEST_F(TapeViewerTest, CtrlF6MovesBetweenTapeWindowsAndTheOneLeftAfterCloseTakesTheKeys) {
  Start("jorrel", {TapeInWorkingFolder()});
  TopWindow frame = WaitForWindow(kFrameTitle, true);
  ASSERT_NE(frame.id, 0u);
  ASSERT_TRUE(WaitForKeysIn(frame)) << Diagnose();
  const int firstY = frame.client.y + kMenuHeight + kBorder + 8;
  const int firstX = frame.client.x + 7;  // left of its caption text and of the second window
  ASSERT_TRUE(WaitFor([&] { return ActiveCaptionAt(firstX, firstY); })) << Diagnose();
  input().Key("alt+f");
  input().Key("o");
  ASSERT_NE(WaitForWindow("Open Tape File").id, 0u) << Diagnose();
  ASSERT_TRUE(WaitForActive("Open Tape File")) << Diagnose();
  // Typed as the programs name their tapes.
  input().Type("c:\\nest\\user\\prod\\job1\\tape\\hangers.tap");
  input().Key("Return");
  ASSERT_TRUE(WaitForWindowGone("Open Tape File")) << Diagnose();
  // Right of its caption text, left of its close box.
  const int secondX = frame.client.x + 24 + 400, secondY = firstY + 24;
  ASSERT_TRUE(WaitFor([&] { return ActiveCaptionAt(secondX, secondY) && !ActiveCaptionAt(firstX, firstY); }))
      << "the second tape did not open\n" << Diagnose();
  ASSERT_TRUE(WaitForActive(frame.title)) << Diagnose();

  input().Key("ctrl+F6");
  EXPECT_TRUE(WaitFor([&] { return ActiveCaptionAt(firstX, firstY) && !ActiveCaptionAt(secondX, secondY); }))
      << "Ctrl+F6 did not activate the first tape window\n" << Diagnose();
  input().Key("ctrl+Tab");
  EXPECT_TRUE(WaitFor([&] { return ActiveCaptionAt(secondX, secondY) && !ActiveCaptionAt(firstX, firstY); }))
      << "Ctrl+Tab did not activate the second tape window\n" << Diagnose();

  input().Key("alt+f");
  input().Key("c");
  EXPECT_TRUE(WaitFor([&] { return ActiveCaptionAt(firstX, firstY); }))
      << "the tape window left is not active\n" << Diagnose();
  // The first window's drawing, right of where the second one lay.
  const ScreenRect drawing{frame.client.x + 10, firstY + 40, 200, 120};
  const QImage before = GrabScreen(display(), drawing);
  input().Key("i");
  EXPECT_TRUE(WaitFor([&] { return Compare(GrabScreen(display(), drawing), before, 0).differingShare > 0; }))
      << "I did not zoom the tape window left\n" << Diagnose();
}

TEST_F(TapeViewerTest, ATapeThatCannotBeOpenedIsReportedOverTheFrameUnderTheViewersName) {
  Start("jorrel", {"NOSUCH.TAP"});
  // The box comes once the frame is up, above it, captioned with the
  // viewer's title like the frame.
  std::optional<TopWindow> frame, box;
  ASSERT_TRUE(WaitFor([&] {
    frame.reset();
    box.reset();
    for (const TopWindow& w : ManagedWindows(display())) {
      if (w.title != kFrameTitle || !w.viewable) continue;
      (w.transientFor ? box : frame) = w;
    }
    return frame && box;
  })) << Diagnose();
  EXPECT_EQ(box->transientFor, frame->id);
  ExpectDialogFrame(*box);
  EXPECT_FALSE(FindWindow(display(), kProgramName).has_value());
  // Enter answers the box once it has the keys.
  ASSERT_TRUE(WaitForKeysIn(*box)) << Diagnose();
  input().Key("Return");
  EXPECT_TRUE(WaitFor([&] {
    for (const TopWindow& w : ManagedWindows(display())) {
      if (w.transientFor == frame->id && w.viewable) return false;
    }
    return true;
  })) << Diagnose();
  EXPECT_TRUE(WaitForActive(kFrameTitle)) << Diagnose();
}

// A tape of one 16 MB line (G21, then G01 and X words, as a program that
// lost its line ends): the viewer reading it ends within seconds of Alt+F4
// on its frame, and of a termination signal. Reading such a line once took
// hours, and Alt+F4 waited for it.
TEST_F(TapeViewerTest, EndsOnAltF4OrATerminationSignalWhileReadingATapeOfOneLongLine) {
  std::string tape = "G21\r\nG01";
  constexpr std::size_t kLineBytes = std::size_t{16} << 20;
  tape.reserve(kLineBytes + 16);
  while (tape.size() < kLineBytes) tape += " X1";
  tape += "\r\n";
  korv::testing::WriteFileBytes(std::filesystem::path(HomeDir()) / "LONGLINE.TAP", tape);
  for (const std::string way : {"alt+F4", "SIGTERM"}) {
    SCOPED_TRACE(way);
    ChildProcess& viewer = Start("jorrel", {"LONGLINE.TAP"});
    TopWindow frame = WaitForWindow(kFrameTitle, true);
    ASSERT_NE(frame.id, 0u);
    if (way == "SIGTERM") {
      ASSERT_EQ(kill(viewer.Pid(), SIGTERM), 0);
    } else {
      ASSERT_TRUE(WaitForKeysIn(frame)) << Diagnose();
      input().Key(way);
    }
    EXPECT_TRUE(WaitForEnd(viewer)) << Diagnose();
  }
}

TEST_F(TapeViewerTest, TheAboutBoxOpensFromTheHelpMenuAndClosesByOk) {
  Start("jorrel");
  TopWindow frame = WaitForWindow(kFrameTitle, true);
  ASSERT_NE(frame.id, 0u);
  ASSERT_TRUE(WaitForActive(frame.title)) << Diagnose();
  input().Key("alt+h");
  input().Key("a");
  TopWindow about = WaitForWindow("About");
  ASSERT_NE(about.id, 0u);
  EXPECT_EQ(about.transientFor, frame.id);
  ExpectDialogFrame(about);
  ExpectScreenMatches(about, "jorrel_about");
  input().Key("Return");
  EXPECT_TRUE(WaitForWindowGone("About")) << Diagnose();
  EXPECT_TRUE(WaitForActive(frame.title)) << Diagnose();
}

}  // namespace
}  // namespace korv::desktop
