// The job queue manager driven by the mouse: its modal job editor closed by
// Cancel or OK gives the main window back, so the next click opens the next
// dialog; OK writes the queue file; a delete the queue file refuses is told
// in a box and leaves the delete dialog on the job; Jorrel shows the job's
// tape in the viewer, maximized (the window manager shows it so and
// restores it) and active, even over a viewer already open.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "desktop/desktop_fixture.h"
#include "desktop/form_layout.h"
#include "desktop/wait_for.h"
#include "platform/testing/test_files.h"

namespace korv::desktop {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMainTitle = "Job Queue Manager - ";
constexpr const char* kAddTitle = "Add Job Queue Entry";
constexpr const char* kEditTitle = "Edit Job Queue Entry";
constexpr const char* kDeleteTitle = "Delete";

// The places the forms give their controls.
constexpr Twips kAddButton{4700, 900, 1600, 375};
constexpr Twips kEditButton{4700, 900 + 480, 1600, 375};
constexpr Twips kDeleteButton{4700, 900 + 2 * 480, 1600, 375};
constexpr Twips kJorrelButton{4700, 900 + 3 * 480, 1600, 375};
constexpr Twips kJobList{120, 900, 4300, 3600};
constexpr Twips kEditorOk{600, 3600, 1200, 375};
constexpr Twips kEditorCancel{2000, 3600, 1200, 375};
constexpr Twips kDeleteYes{120, 1600, 1300, 375};

class JobQueueManagerTest : public DesktopTest {
 protected:
  fs::path QueueFile() const { return fs::path(DriveC()) / "nest" / "system" / "jobqueue.dat"; }
  void ClickIn(const TopWindow& window, Twips control) {
    ScreenRect r = FormControlRect(window.client, control);
    input().Click(r.CentreX(), r.CentreY());
  }
  // Starts the manager (its main window in *main) and opens the dialog
  // `title` by a click on the demo's one job, the first line of the list,
  // and one on `button`; an empty window when either does not come.
  TopWindow OpenForTheDemosJob(Twips button, const std::string& title, TopWindow* main) {
    Start("ibrant");
    *main = WaitForWindow(kMainTitle, true);
    if (main->id == 0) return {};
    ScreenRect list = FormControlRect(main->client, kJobList);
    ScreenRect r = FormControlRect(main->client, button);
    return ClickUntilWindow({{list.x + 30, list.y + 8}, {r.CentreX(), r.CentreY()}}, title);
  }
};

TEST_F(JobQueueManagerTest, AddThenCancelGivesTheMainWindowBackForTheNextDialog) {
  Start("ibrant");
  TopWindow main = WaitForWindow(kMainTitle, true);
  ASSERT_NE(main.id, 0u);
  ClickIn(main, kAddButton);
  TopWindow editor = WaitForWindow(kAddTitle);
  ASSERT_NE(editor.id, 0u);
  ExpectScreenMatches(editor, "ibrant_add_job");
  ClickIn(editor, kEditorCancel);
  ASSERT_TRUE(WaitForWindowGone(kAddTitle)) << Diagnose();
  // The main window takes clicks again: the next dialog opens.
  ClickIn(main, kAddButton);
  EXPECT_NE(WaitForWindow(kAddTitle).id, 0u);
}

TEST_F(JobQueueManagerTest, EditThenOkRewritesTheQueueFileAndTheNextDialogOpens) {
  // An old time on the queue file shows the rewrite whatever the clock's grain.
  auto before = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(QueueFile(), before);
  TopWindow main;
  TopWindow editor = OpenForTheDemosJob(kEditButton, kEditTitle, &main);
  ASSERT_NE(editor.id, 0u);
  ClickIn(editor, kEditorOk);
  ASSERT_TRUE(WaitForWindowGone(kEditTitle)) << Diagnose();
  EXPECT_TRUE(WaitFor([&] { return fs::last_write_time(QueueFile()) > before; }))
      << "the queue file was not rewritten\n" << Diagnose();
  ClickIn(main, kAddButton);
  EXPECT_NE(WaitForWindow(kAddTitle).id, 0u);
}

// The queue file marked read-only: Yes in the delete dialog brings a box
// over it that names the file and why, and once the box is answered the
// dialog still asks about the job, which is still queued. With the mark
// taken away, Yes deletes the job and the dialog closes.
TEST_F(JobQueueManagerTest, ADeleteTheQueueFileRefusesIsToldAndTheDialogStaysOnTheJob) {
  const std::string queued = korv::testing::ReadFileBytes(QueueFile());
  fs::permissions(QueueFile(), fs::perms::owner_write, fs::perm_options::remove);
  TopWindow main;
  TopWindow dialog = OpenForTheDemosJob(kDeleteButton, kDeleteTitle, &main);
  ASSERT_NE(dialog.id, 0u);
  ClickIn(dialog, kDeleteYes);
  TopWindow box = WaitForAnother(main.title, main.id);
  ASSERT_NE(box.id, 0u);
  ExpectScreenMatches(box, "ibrant_delete_refused");
  ASSERT_TRUE(WaitForKeysIn(box)) << Diagnose();
  input().Key("Return");
  EXPECT_TRUE(WaitFor([&] {
    for (const TopWindow& w : ManagedWindows(display())) {
      if (w.id == box.id && w.viewable) return false;
    }
    return true;
  })) << "the box did not close\n" << Diagnose();
  ASSERT_TRUE(WaitForActive(kDeleteTitle)) << "the delete dialog is gone\n" << Diagnose();
  EXPECT_EQ(korv::testing::ReadFileBytes(QueueFile()), queued);

  fs::permissions(QueueFile(), fs::perms::owner_write, fs::perm_options::add);
  ClickIn(dialog, kDeleteYes);
  EXPECT_TRUE(WaitForWindowGone(kDeleteTitle)) << Diagnose();
  EXPECT_NE(korv::testing::ReadFileBytes(QueueFile()), queued);
}

TEST_F(JobQueueManagerTest, JorrelShowsTheJobsTapeInAViewerMaximizedOverOneAlreadyOpen) {
  constexpr const char* kViewerTitle = "Orvane Tape Viewing Utility";
  // A viewer the user opened earlier, at its own size.
  Start("jorrel");
  TopWindow first = WaitForWindow(kViewerTitle);
  ASSERT_NE(first.id, 0u);
  Start("ibrant");
  TopWindow main = WaitForWindow(kMainTitle, true);
  ASSERT_NE(main.id, 0u);
  ASSERT_TRUE(WaitForActive(main.title)) << Diagnose();
  // The demo's one job is the first line of the list.
  ScreenRect list = FormControlRect(main.client, kJobList);
  ScreenRect jorrel = FormControlRect(main.client, kJorrelButton);
  // A second viewer comes, filling the screen. The button is enabled by
  // the click on the job, so a person whose click came too early clicks
  // again.
  std::optional<TopWindow> second;
  auto maximizedViewer = [&] {
    for (const TopWindow& w : ManagedWindows(display())) {
      if (w.title == kViewerTitle && w.id != first.id && w.viewable) second = w;
    }
    return second && second->maximized && second->client.width >= 1000 && second->client.height >= 600;
  };
  EXPECT_TRUE(WaitFor([&] {
    input().Click(list.x + 30, list.y + 8);
    input().Click(jorrel.CentreX(), jorrel.CentreY());
    return WaitFor(maximizedViewer, 8000);
  })) << "no maximized viewer came\n" << Diagnose();
  ASSERT_TRUE(second.has_value());
  EXPECT_TRUE(WaitFor([&] {
    auto active = ActiveWindow(display());
    return active && active->id == second->id;
  })) << "the new viewer did not take the focus\n" << Diagnose();
  std::optional<TopWindow> firstNow;
  for (const TopWindow& w : ManagedWindows(display())) {
    if (w.id == first.id) firstNow = w;
  }
  ASSERT_TRUE(firstNow.has_value());
  EXPECT_GT(second->stackIndex, firstNow->stackIndex);
  // A double click on its caption restores it to its own size.
  input().DoubleClick(second->outer.CentreX(), second->outer.y + (second->client.y - second->outer.y) / 2);
  EXPECT_TRUE(WaitFor([&] {
    for (const TopWindow& w : ManagedWindows(display())) {
      if (w.id == second->id) return !w.maximized && w.client.width < 1000;
    }
    return false;
  })) << "the viewer was not restored\n" << Diagnose();
}

}  // namespace
}  // namespace korv::desktop
