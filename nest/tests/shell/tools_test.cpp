// The nesting program's mouse and keyboard tools driven by real messages
// through its window: a short press only selects and a held one drags (on
// the platform clock), a tiny selection box with Shift keeps the
// selection, a typed digit opens the coordinate entry with it, a zoom
// while the button is held waits, and clicks do nothing without a nest.
#include <gtest/gtest.h>

#include <optional>

#include "common/frame/pick/snap.h"
#include "common/frame/window/status_window.h"
#include "common/model/active_set.h"
#include "common/settings/settings.h"
#include "common/view/view_mapping.h"
#include "nest/model/nest_model.h"
#include "nest/tests/shell/nest_fixture.h"
#include "nest/tests/shell/test_nest.h"
#include "platform/clock/clock.h"

namespace korv::testing {
namespace {

class NestToolsTest : public NestProgramTest {
 protected:
  void Open() {
    header_ = MakeTestNest(CurrentDocument());
    part_ = header_->nest.last;
    Command(650);
  }
  POINT At(double x, double y) {
    const PixelPoint p = WorldToScreen(Point{x, y});
    return POINT{p.x, p.y};
  }
  void Down(POINT p, unsigned keys = 0) {
    SendMouseInput(shell_.mainWindow, WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON | keys);
    Pump();
  }
  void Up(POINT p, unsigned keys = 0) {
    SendMouseInput(shell_.mainWindow, WM_LBUTTONUP, p.x, p.y, keys);
    Pump();
  }
  void Move(POINT p) {
    SendMouseInput(shell_.mainWindow, WM_MOUSEMOVE, p.x, p.y, MK_LBUTTON);
    Pump();
  }
  void Click(POINT p, unsigned keys = 0) {
    Down(p, keys);
    Up(p, keys);
  }
  Element* header_ = nullptr;
  Element* part_ = nullptr;
};

TEST_F(NestToolsTest, AShortPressSelectsAndAHeldOneDrags) {
  ASSERT_TRUE(Start());
  Open();
  ProgramConfiguration().user.DelayForMove = 250;
  // On the part's lower edge: parts are picked by their outlines.
  const POINT grab = At(550, 500);
  const POINT away = At(550, 700);
  std::optional<TestClock> clock(std::in_place);
  // Let go within the delay + 100 ms: selected, not moved.
  Down(grab);
  clock->Advance(340);
  Move(away);
  EXPECT_EQ(CurrentNestCommand(), 0);
  Up(away);
  EXPECT_TRUE(IsElementActive(part_));
  EXPECT_DOUBLE_EQ(part_->nestElem.position.y, 500);
  // Held longer: dragged.
  Down(grab);
  clock->Advance(360);
  Move(away);
  EXPECT_EQ(CurrentNestCommand(), 450);
  Up(away);
  clock.reset();
  EXPECT_EQ(CurrentNestCommand(), 0);
  const double moved = ScreenToWorld(PixelPoint{away.x, away.y}).y - ScreenToWorld(PixelPoint{grab.x, grab.y}).y;
  EXPECT_NEAR(part_->nestElem.position.y - 500, moved, 1e-6);
}

TEST_F(NestToolsTest, ATinyBoxKeepsTheSelectionOnlyWithShift) {
  ASSERT_TRUE(Start());
  Open();
  AddToActiveSet(nullptr, CurrentDocument(), part_, false);
  Click(At(2000, 1200), MK_SHIFT);
  EXPECT_TRUE(IsElementActive(part_));
  Click(At(2000, 1200));
  EXPECT_FALSE(IsElementActive(part_));
  // A real box selects what lies inside it.
  Down(At(400, 400));
  Move(At(700, 700));
  Up(At(700, 700));
  EXPECT_TRUE(IsElementActive(part_));
}

TEST_F(NestToolsTest, ADigitOpensTheCoordinateEntryWithIt) {
  ASSERT_TRUE(Start());
  Open();
  for (unsigned key : {static_cast<unsigned>('5'), static_cast<unsigned>(VK_NUMPAD0 + 5)}) {
    SCOPED_TRACE(key);
    Command(3050);
    std::string typed;
    ScriptDialog("COORD", [&](HWND dialog) {
      typed = GetDlgItemTextBytes(dialog, 180);
      PressDialogButton(dialog, IDCANCEL);
    });
    SetFocus(shell_.mainWindow);
    SendKeyInput(key);
    Pump();
    EXPECT_EQ(typed.substr(0, 1), "5");
    Command(2050);
  }
}

TEST_F(NestToolsTest, ZoomWaitsForTheButtonAndGivesTheToolBack) {
  ASSERT_TRUE(Start());
  Open();
  Command(3050);
  Down(At(100, 100));
  Command(500);  // the button is held: ignored
  EXPECT_EQ(CurrentNestCommand(), 3050);
  Up(At(100, 100));
  Command(500);
  EXPECT_EQ(CurrentNestCommand(), 500);
  Down(At(0, 0));
  Move(At(1000, 600));
  Up(At(1000, 600));
  EXPECT_EQ(CurrentNestCommand(), 3050);
}

TEST_F(NestToolsTest, ClicksDoNothingWithoutANest) {
  ASSERT_TRUE(Start());
  Down(POINT{300, 300});
  Move(POINT{400, 400});
  Up(POINT{400, 400});
  EXPECT_EQ(CurrentNestCommand(), 0);
  EXPECT_EQ(NestCommandStep(), 0);
  EXPECT_EQ(CurrentDocument().first, nullptr);
  // In the keyboard mode a click with no command only goes back to Search.
  Open();
  Command(150);
  Pump();
  Click(At(2000, 1200));
  EXPECT_EQ(Snaps().snapMode, kSnapSearch);
}

}  // namespace
}  // namespace korv::testing
