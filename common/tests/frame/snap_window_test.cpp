/*
 * Runs the point entry dialog and the snap modes against a real host window, with the dialog
 * driven by a script. A test queues what the user will do with ScriptDialog, then calls
 * ActivePointCommand, which opens the dialog, runs the script and returns 1 with a point or 0
 * without one. The host window only records the commands it receives, so a test that expects a
 * follow-up command carries it out itself. The snap state is program-wide and is reset around each
 * test. Relative entries are measured from the active point marker, which starts at (10, 20).
 */
#include "common/frame/window/snap_window.h"

#include "common/geom/line_construct.h"
#include "common/model/active_point.h"
#include "common/model/active_set.h"
#include "common/program/scoped_install.h"
#include "common/tests/frame/window_fixture.h"

namespace korv::testing {
namespace {

class SnapWindowTest : public FrameWindowTest {
 protected:
  void SetUp() override {
    FrameWindowTest::SetUp();
    // The reset and the marker come after the base SetUp, because the marker is written into the
    // design that the base constructs.
    Snaps() = SnapState{};
    DrawActivePointMarker(*design.marker, nullptr, {10, 20});
  }
  void TearDown() override {
    Snaps() = SnapState{};
    FrameWindowTest::TearDown();
  }
  // Declared before the guard that holds its address: members are destroyed in reverse order, so
  // the services outlive the installation.
  WindowSnapServices services;
  ScopedInstall<SnapServices*> installed{&SetSnapServices, &services};
};

// Relative 3, 4 from the marker at (10, 20) gives (13, 24). Magnitude 2 at 90 degrees gives (0,
// 2). In the two dist-angle systems the distance is one coordinate and the angle yields the other:
// X = 2 at 45 degrees gives Y = 2 * tan 45 = 2.
TEST_F(SnapWindowTest, CoordinateDialogFillsThePointForEachSystem) {
  struct Case {
    const char* name;
    int system;
    int modeButton;  // kCoordAbsButton or kCoordRelButton
    const char* first;
    const char* second;
    const char* label1;
    const char* label2;
    Point expected;
  };
  const Case cases[] = {
      {"XY absolute", kCoordXY, kCoordAbsButton, "3", "4", "X", "Y", {3, 4}},
      {"XY relative", kCoordXY, kCoordRelButton, "3", "4", "dX", "dY", {13, 24}},
      {"Mag-angle absolute", kCoordMagAngle, kCoordAbsButton, "2", "90", "M", "A", {0, 2}},
      {"X dist-angle absolute", kCoordXDistAngle, kCoordAbsButton, "2", "45", "X", "A", {2, 2}},
      {"Y dist-angle absolute", kCoordYDistAngle, kCoordAbsButton, "2", "45", "Y", "A", {2, 2}},
      {"an expression in a field", kCoordXY, kCoordAbsButton, "1.5", "-2.25", "X", "Y", {1.5, -2.25}},
  };
  Interaction().currentCommand = 5050;
  for (const Case& c : cases) {
    std::string label1;
    std::string label2;
    ScriptDialog("COORD", [&](HWND dialog) {
      SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(c.system), 0);
      SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(c.modeButton), 0);
      SetDlgItemText(dialog, kCoordField1, c.first);
      SetDlgItemText(dialog, kCoordField2, c.second);
      // The labels depend on both the system and the mode, so they are read after both buttons
      // have been sent.
      label1 = GetDlgItemTextBytes(dialog, kCoordLabel1);
      label2 = GetDlgItemTextBytes(dialog, kCoordLabel2);
      SendMessage(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    });
    // No row expects (-1, -1), so a command that leaves the point unset fails the comparison.
    Point p{-1, -1};
    EXPECT_EQ(ActivePointCommand(design, p, kSnapKeyboard), 1) << c.name;
    EXPECT_NEAR(p.x, c.expected.x, 1e-9) << c.name;
    EXPECT_NEAR(p.y, c.expected.y, 1e-9) << c.name;
    EXPECT_EQ(label1, c.label1) << c.name;
    EXPECT_EQ(label2, c.label2) << c.name;
  }
  // This holds because the last row of the table uses XY; a row with another system added at the
  // end changes the expected value.
  EXPECT_EQ(Snaps().coord.system, kCoordXY) << "the last system is remembered";
}

TEST_F(SnapWindowTest, ACommaOrTabMovesFromTheFirstValueToTheSecond) {
  Interaction().currentCommand = 5050;
  Interaction().commandStep = 1;
  // Both passes expect (13, 24), so the first entry must leave the reference point at (10, 20).
  for (unsigned key : {static_cast<unsigned>(VK_OEM_COMMA), static_cast<unsigned>(VK_TAB)}) {
    SCOPED_TRACE(key);
    bool secondFocused = false;
    ScriptDialog("COORD", [&](HWND dialog) {
      SendMessage(dialog, WM_COMMAND, kCoordRelButton, 0);
      SetFocus(GetDlgItem(dialog, kCoordField1));
      SendCharInput("3");
      SendKeyInput(key);
      PumpMessages();
      // The focus is read after the queue has been pumped and before the second value is typed, so
      // it shows what the separator key alone did.
      secondFocused = GetFocus() == GetDlgItem(dialog, kCoordField2);
      SendCharInput("4");
      SendKeyInput(VK_RETURN);
      PumpMessages();
    });
    Point p{-1, -1};
    EXPECT_EQ(ActivePointCommand(design, p, kSnapKeyboard), 1);
    EXPECT_TRUE(secondFocused) << "dX then dY";
    EXPECT_NEAR(p.x, 13, 1e-9);
    EXPECT_NEAR(p.y, 24, 1e-9);
  }
}

// A digit is accepted, requests keyboard entry from the host and waits in pendingChar until the
// dialog puts it in the first field. A letter such as 'x' is refused and adds no command, hence
// exactly one recorded.
TEST_F(SnapWindowTest, TypedDigitOpensTheDialogWithIt) {
  Interaction().currentCommand = 5050;
  Interaction().commandStep = 1;
  ShowError(50110);
  EXPECT_TRUE(HandleTypedCoordinate('5'));
  EXPECT_FALSE(HandleTypedCoordinate('x'));
  EXPECT_EQ(ComputeStatusPanels().error, "") << "typing clears the error line";
  ASSERT_EQ(HostCommands().size(), 1u);
  EXPECT_EQ(HostCommands()[0], static_cast<WPARAM>(kSnapKeyboard));
  std::string shown;
  ScriptDialog("COORD", [&](HWND dialog) {
    shown = GetDlgItemTextBytes(dialog, kCoordField1);
    SendMessage(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
  });
  Point p{};
  EXPECT_EQ(ActivePointCommand(design, p, kSnapKeyboard), 0) << "Cancel gives no point";
  EXPECT_EQ(shown, "5");
  // The waiting character is used up even when the dialog is cancelled, so it cannot turn up in
  // the next entry.
  EXPECT_EQ(Snaps().coord.pendingChar, 0);
}

TEST_F(SnapWindowTest, EmptyFieldsAndRelativeDefaults) {
  Interaction().currentCommand = 5050;
  Interaction().commandStep = 0;
  std::string first;
  std::string second;
  bool stillOpen = false;
  ScriptDialog("COORD", [&](HWND dialog) {
    first = GetDlgItemTextBytes(dialog, kCoordField1);
    second = GetDlgItemTextBytes(dialog, kCoordField2);
    SetDlgItemText(dialog, kCoordField2, "");
    SendMessage(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    // Read between the two clicks, while the command is still running: the first OK must keep the
    // dialog open, and the second ends it.
    stillOpen = IsWindow(dialog);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kCoordField2)) << "an empty second field takes the focus";
    SetDlgItemText(dialog, kCoordField1, "");
    SetDlgItemText(dialog, kCoordField2, "7");
    SendMessage(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  });
  Point p{};
  EXPECT_EQ(ActivePointCommand(design, p, kSnapKeyboard), 0) << "an empty first field ends as Cancel";
  EXPECT_EQ(first, "0");
  EXPECT_EQ(second, "0");
  EXPECT_TRUE(stillOpen);
}

// The entry takes two calls. The first accepts 2 and 45, finds no line to measure the angle from,
// returns 0 and asks for a pick. The second takes the pick, and the line at 45 degrees plus the
// typed 45 makes 90, so 2 units from (10, 20) ends at (10, 22).
TEST_F(SnapWindowTest, RelativeAngleWithoutAReferenceLinePicksOne) {
  CreateLineTwoPoints(design, {0, 0}, {100, 100}, 1);
  Interaction().currentCommand = 5050;
  Interaction().commandStep = 1;
  Snaps().coord.system = kCoordMagAngle;
  ScriptDialog("COORD", [&](HWND dialog) {
    SendMessage(dialog, WM_COMMAND, kCoordRelButton, 0);
    SetDlgItemText(dialog, kCoordField1, "2");
    SetDlgItemText(dialog, kCoordField2, "45");
    SendMessage(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  });
  Point p{};
  EXPECT_EQ(ActivePointCommand(design, p, kSnapKeyboard), 0);
  ASSERT_EQ(HostCommands().size(), 1u);
  EXPECT_EQ(HostCommands()[0], static_cast<WPARAM>(kSnapAngleReference)) << "the reference-line pick starts";
  // The host only recorded the command, so the mode is selected here by hand.
  SelectSnapMode(kSnapAngleReference);
  EXPECT_EQ(ComputeStatusPanels().prompt, "Pick reference line for angle");
  HostCommands().clear();
  // The point is input and output: it goes in as the pick near the diagonal line and comes back as
  // the computed point.
  p = {50.2, 49.9};
  EXPECT_EQ(ActivePointCommand(design, p, kSnapAngleReference), 1);
  EXPECT_NEAR(p.x, 10, 1e-6);
  EXPECT_NEAR(p.y, 22, 1e-6);
  ASSERT_EQ(HostCommands().size(), 1u);
  EXPECT_EQ(HostCommands()[0], static_cast<WPARAM>(kSnapSearch));
}

TEST_F(SnapWindowTest, ModeSelectionMenuChecksAndCursors) {
  HMENU floating = UiResources().floatingMenu;
  ASSERT_NE(floating, nullptr);
  SelectSnapMode(kSnapEndpoint);
  EXPECT_EQ(Snaps().snapMode, kSnapEndpoint);
  // Each selection moves the old mode into previousSnapMode; a fresh SnapState starts in search.
  EXPECT_EQ(Snaps().previousSnapMode, kSnapSearch);
  EXPECT_NE(GetMenuState(floating, 300, MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_EQ(GetMenuState(floating, 50, MF_BYCOMMAND) & MF_CHECKED, 0u);
  SelectSnapMode(kSnapPickElement);
  for (UINT entry : {50u, 100u, 150u, 200u, 250u, 300u, 350u, 415u}) {
    EXPECT_NE(GetMenuState(floating, entry, MF_BYCOMMAND) & MF_GRAYED, 0u) << entry;
  }
  PrepareActivePointCommand();
  EXPECT_EQ(Snaps().snapMode, kSnapSearch);
  EXPECT_EQ(Snaps().previousSnapMode, kSnapPickElement);
  EXPECT_EQ(GetMenuState(floating, 50, MF_BYCOMMAND) & MF_GRAYED, 0u);

  struct Case {
    int command;
    int step;
    int mode;
    HCURSOR expected;
  };
  const auto& cursors = UiResources().cursors;
  // The command, its step and the snap mode decide together. Search gives a cross for 5050 but the
  // zoom cursor for 500, centre replaces the cross, some commands have no mode cursor, and with no
  // command the arrow stays even in endpoint mode.
  const Case cases[] = {
      {5050, 0, kSnapSearch, cursors[kCursorCross]},  {5050, 0, kSnapCentre, cursors[kCursorCentre]},
      {500, 0, kSnapSearch, cursors[kCursorZoom]},    {3100, 0, kSnapSearch, cursors[kCursorQuery]},
      {1700, 0, kSnapSearch, nullptr},                {3150, 2, kSnapSearch, nullptr},
      {3150, 1, kSnapQuadrant, cursors[kCursorQuad]}, {7050, 0, kSnapSearch, cursors[kCursorProfile]},
      {0, 0, kSnapEndpoint, UiResources().arrowCursor},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ModeCursorFor(c.command, c.step, c.mode), c.expected) << c.command << " " << c.mode;
  }
}

// Selecting keyboard mode posts a left button press to the main window, so the running command
// goes on as if clicked. Commands 0 and 500 get none.
TEST_F(SnapWindowTest, KeyboardModeStartsTheEntryWithoutAClick) {
  struct Case {
    int command;
    bool posted;
  };
  for (const Case& c : {Case{0, false}, Case{500, false}, Case{5050, true}}) {
    Snaps() = SnapState{};
    Interaction().currentCommand = c.command;
    SelectSnapMode(kSnapKeyboard);
    MSG msg;
    // The loop removes the posted presses, so one pass cannot pass its click on to the next.
    bool posted = false;
    while (PeekMessage(&msg, main, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE)) posted = true;
    EXPECT_EQ(posted, c.posted) << c.command;
  }
}

}  // namespace
}  // namespace korv::testing
