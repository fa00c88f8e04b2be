/*
 * Drives the progress window and the print cancel box with queued messages and key presses, then
 * reads back what their controls show. A progress window is opened over the main window, updated
 * and closed; UpdateProgress both writes the percentage and runs pending messages, so a posted
 * cancel shows in the struct only after an update. The cancel box works in a like way through
 * AbortProc, whose answer 0 stops the print. The state behind Progress(), Interaction(),
 * UiResources() and HostCommands() outlives a single window, so the tests reset it, restore it or
 * compare against a starting count.
 */
#include "common/frame/window/progress.h"

#include "common/tests/frame/window_fixture.h"

namespace korv::testing {
namespace {

using ProgressTest = FrameWindowTest;

TEST_F(ProgressTest, OperationsPumpAndSeeCancel) {
  struct Case {
    const char* name;
    UINT message;  // what the user does while the operation pumps
    WPARAM wParam;
  };
  const Case cases[] = {{"Cancel button", WM_COMMAND, IDCANCEL},
                        {"close box", WM_CLOSE, 0},
                        {"Escape does not cancel", WM_NULL, 0}};
  for (const Case& c : cases) {
    ProgressWindow progress;
    OpenProgressWindow(&progress, main, "Constructing Profiles", nullptr);
    ASSERT_NE(progress.dialog, nullptr) << c.name;
    EXPECT_FALSE(IsWindowEnabled(main)) << c.name;
    EXPECT_EQ(GetDlgItemTextBytes(progress.dialog, kProgressTextField), "Constructing Profiles");
    EXPECT_EQ(GetWindowTextBytes(progress.dialog), "Design") << "the template's caption stays";
    EXPECT_EQ(GetDlgItemTextBytes(progress.dialog, kProgressPercentField), "0% Done");
    // WM_NULL marks the row that posts nothing: Escape goes in as a key press to the focused
    // dialog instead, and must leave cancelled at 0.
    if (c.message == WM_NULL) {
      SetFocus(progress.dialog);
      SendKeyInput(VK_ESCAPE);
    } else {
      PostMessage(progress.dialog, c.message, c.wParam, 0);
    }
    UpdateProgress(&progress, 40);
    EXPECT_EQ(GetDlgItemTextBytes(progress.dialog, kProgressPercentField), "40% Done") << c.name;
    EXPECT_EQ(progress.cancelled, c.message == WM_NULL ? 0 : 1) << c.name;
    EXPECT_TRUE(IsWindow(progress.dialog)) << c.name << ": the window stays until the operation closes it";
    // The handle is copied before the close, so IsWindow can be asked about the old window
    // whatever the close leaves in progress.
    HWND dialog = progress.dialog;
    CloseProgressWindow(&progress);
    EXPECT_FALSE(IsWindow(dialog)) << c.name;
    EXPECT_TRUE(IsWindowEnabled(main)) << c.name;
  }
}

// Without the common library the window cannot be made; the operation
// still runs and the main window must take input again when it ends.
TEST_F(ProgressTest, OwnerIsEnabledAgainWhenTheWindowCouldNotBeMade) {
  HINSTANCE library = UiResources().commonLibrary;
  UiResources().commonLibrary = nullptr;
  ProgressWindow progress;
  OpenProgressWindow(&progress, main, "Constructing Profiles", nullptr);
  // The library is put back before the first check, so only the opening runs without it and later
  // tests find it again.
  UiResources().commonLibrary = library;
  EXPECT_EQ(progress.dialog, nullptr);
  EXPECT_FALSE(IsWindowEnabled(main)) << "the owner waits while the operation runs";
  UpdateProgress(&progress, 50);
  EXPECT_EQ(progress.cancelled, 0);
  CloseProgressWindow(&progress);
  EXPECT_TRUE(IsWindowEnabled(main));
  CloseProgressWindow(&progress);
  EXPECT_TRUE(IsWindowEnabled(main)) << "closing twice does no harm";
}

TEST_F(ProgressTest, SamePercentageIsWrittenOnceAndTheWindowKeepsItsPlace) {
  ProgressWindow progress;
  OpenProgressWindow(&progress, main, "Importing DXF entities", "Import");
  EXPECT_EQ(GetWindowTextBytes(progress.dialog), "Import");
  SetActiveWindow(progress.dialog);
  EXPECT_EQ(Interaction().activeModelessDialog, progress.dialog) << "the main loop hands it its messages";
  // The count is taken after the opening, so only the two updates below are measured: both pass
  // 10, and the count may rise by just 1.
  int updates = Progress().percentUpdates;
  PostMessage(main, WM_COMMAND, 4242, 0);
  UpdateProgress(&progress, 10);
  EXPECT_EQ(HostCommands().size(), 1u) << "pending messages run";
  PostMessage(main, WM_COMMAND, 4243, 0);
  UpdateProgress(&progress, 10);
  EXPECT_EQ(HostCommands().size(), 2u) << "an unchanged percentage still pumps";
  EXPECT_EQ(Progress().percentUpdates - updates, 1);
  MoveWindow(progress.dialog, 37, 41, 300, 120, true);
  RECT moved;
  // The place is read back from the window after the move, and the next progress window must come
  // up at that same corner and width.
  GetWindowRect(progress.dialog, &moved);
  CloseProgressWindow(&progress);
  ProgressWindow next;
  OpenProgressWindow(&next, main, "Running Macro", nullptr);
  RECT reopened;
  GetWindowRect(next.dialog, &reopened);
  EXPECT_EQ(reopened.left, moved.left);
  EXPECT_EQ(reopened.top, moved.top);
  EXPECT_EQ(reopened.right - reopened.left, moved.right - moved.left);
  CloseProgressWindow(&next);
  EXPECT_EQ(Interaction().activeModelessDialog, nullptr);
}

TEST_F(ProgressTest, CancelBoxAbortsThePrintJob) {
  struct Case {
    const char* name;
    const char* docName;
    bool escape;
  };
  const Case cases[] = {{"Cancel button", "PART.DES", false}, {"Escape", nullptr, true}};
  for (const Case& c : cases) {
    // A printAborted left set by the first row would make AbortProc answer 0 at once in the
    // second, before anything was pressed.
    Progress() = ProgressState{};
    EnableWindow(main, false);
    HWND box = OpenCancelBox(main, c.docName);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Progress().abortDialogWindow, box);
    EXPECT_EQ(GetWindowTextBytes(box), "Design");
    EXPECT_EQ(GetDlgItemTextBytes(box, kCancelBoxNameField), c.docName != nullptr ? c.docName : "");
    HMENU system = GetSystemMenu(box, false);
    ASSERT_NE(system, nullptr);
    EXPECT_NE(GetMenuState(system, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u) << "only Cancel leaves the box";
    EXPECT_EQ(AbortProc(nullptr, 0), 1) << c.name << ": nothing pressed yet";
    if (c.escape) {
      SetFocus(GetDlgItem(box, IDCANCEL));
      SendKeyInput(VK_ESCAPE);
    } else {
      PostMessage(box, WM_COMMAND, IDCANCEL, 0);
    }
    // By the end of this call the cancel has been handled: the box is gone, its handle is cleared
    // and the main window, disabled by the test above, is enabled.
    EXPECT_EQ(AbortProc(nullptr, 0), 0) << c.name;
    EXPECT_TRUE(Progress().printAborted);
    EXPECT_FALSE(IsWindow(box));
    EXPECT_EQ(Progress().abortDialogWindow, nullptr);
    EXPECT_TRUE(IsWindowEnabled(main));
    PostMessage(main, WM_COMMAND, 777, 0);
    HostCommands().clear();
    EXPECT_EQ(AbortProc(nullptr, 0), 0) << "later calls answer at once";
    EXPECT_TRUE(HostCommands().empty()) << "without pumping";
    // Command 777 is still queued because AbortProc did not pump; draining it here keeps it out of
    // the next row.
    PumpMessages();
  }
}

}  // namespace
}  // namespace korv::testing
