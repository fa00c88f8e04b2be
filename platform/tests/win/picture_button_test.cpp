/*
 * Drives picture buttons inside a parent window and checks what the parent is told, which state
 * each button then holds and which pixels it paints. The fixture registers the button class for
 * each test and creates the parent, whose window procedure appends WM_COMMAND messages to one
 * global list. A test feeds in mouse input, pumps the queue and compares that list with what it
 * expects. The list is emptied in SetUp and again within tests, so the order and number of its
 * entries can be compared exactly.
 */
#include "platform/win/picture_button.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/test_files.h"
#include "platform/win/gdi.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv {
namespace {

// The function static opens the library on the first call and keeps it open, so later calls name
// the same instance. The once-per-instance check in SetUp depends on that.
HINSTANCE Module() {
  static void* library = dlopen((korv::testing::BinDir() / "libwin_test_module.so").c_str(), RTLD_NOW);
  return InstanceForLibrary(library);
}

// A click on button 1050 arrives as {1050, new state, button handle}; a hover carries the id in
// lParam instead, as {512, 0, 1050}.
struct Command {
  unsigned low;
  unsigned high;
  LPARAM lParam;
  bool operator==(const Command&) const = default;
};
std::vector<Command> gCommands;

LRESULT BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    gCommands.push_back({LOWORD(wParam), HIWORD(wParam), lParam});
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gCommands.clear();
    ASSERT_TRUE(RegisterButtonClass(Module()));
    EXPECT_FALSE(RegisterButtonClass(Module())) << "once per instance";
    // SetUp runs before each test but the parent's class stays registered for the whole process,
    // so only the first run may register it.
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc;
      wc.lpfnWndProc = BarProc;
      wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
      wc.lpszClassName = "TestBar";
      ASSERT_TRUE(RegisterClass(wc));
      registered = true;
    }
    bar_ = CreateWindow("TestBar", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 40, nullptr, nullptr, Module(), nullptr);
    faces_[0] = LoadBitmap(Module(), "NEW1");
    faces_[1] = LoadBitmap(Module(), "TINY");
    ASSERT_NE(faces_[0], nullptr);
    SIZE size;
    ASSERT_TRUE(GetBitmapSize(faces_[0], &size));
    EXPECT_EQ(size.cx, 20);
    EXPECT_EQ(LoadBitmap(Module(), "MISSING"), nullptr);
  }
  void TearDown() override {
    // The parent goes first: as in Win32, its child buttons are destroyed with it, so none is left
    // when the class is unregistered and the bitmaps are deleted.
    DestroyWindow(bar_);
    EXPECT_TRUE(UnregisterButtonClass(Module()));
    EXPECT_FALSE(UnregisterButtonClass(Module()));
    for (HBITMAP b : faces_) DeleteObject(b);
  }
  // Pumping after the release lets queued messages reach BarProc before the caller looks at
  // gCommands.
  void Click(HWND button) {
    SendMouseInput(button, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    SendMouseInput(button, WM_LBUTTONUP, 5, 5, 0);
    PumpMessages();
  }
  HWND bar_ = nullptr;
  HBITMAP faces_[2] = {};
};

TEST_F(ButtonTest, ClicksReportTheNewStateAndHoverReportsTheCommand) {
  // Two states: NEW1 up, TINY down, pressed faces the same.
  HBITMAP two[4] = {faces_[0], faces_[1], faces_[1], faces_[1]};
  HWND button = CreateButtonWindow(bar_, 2, 0, 1050, 0, 0, 0, 0, two);
  ASSERT_NE(button, nullptr);
  // The 20 by 20 size matters to the clicks: (5, 5) lies inside it, while the later release at
  // (50, 5) lies beyond its right edge.
  MoveWindow(button, 2, 2, 20, 20, true);
  EXPECT_EQ(GetDlgCtrlID(button), 1050);
  Click(button);
  EXPECT_EQ(GetButtonState(button), 1);
  SendMouseInput(button, WM_MOUSEMOVE, 3, 3, 0);
  PumpMessages();
  std::vector<Command> expected = {{1050, 1, reinterpret_cast<LPARAM>(button)}, {512, 0, 1050}};
  EXPECT_EQ(gCommands, expected);
  // Released outside the button: no click.
  gCommands.clear();
  SendMouseInput(button, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
  SendMouseInput(button, WM_LBUTTONUP, 50, 5, 0);
  PumpMessages();
  EXPECT_TRUE(gCommands.empty());
  // The first click left state 1, so going back to 0 is a visible change. A two-state button has
  // states 0 and 1, which puts 5 out of range.
  UpdateButton(button, 0);
  EXPECT_EQ(GetButtonState(button), 0);
  UpdateButton(button, 5);
  EXPECT_EQ(GetButtonState(button), 0) << "a state the button does not have is ignored";
}

// Clicks each button four times and records the high word of the newest command. Four states step
// by one and wrap, 3 to 0; three states only swap 0 and 1, with 2 left as it is; two states swap
// from wherever they start.
TEST_F(ButtonTest, StateCyclesByButtonKind) {
  struct Case {
    int states;
    int initial;
    std::vector<unsigned> reported;
  } cases[] = {
      {4, 0, {1, 2, 3, 0}},  // the ortho button steps round its modes
      {3, 0, {1, 0, 1, 0}},  // up and down
      {3, 2, {2, 2, 2, 2}},  // unavailable stays so, the click still reaches the parent
      {2, 1, {0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    gCommands.clear();
    HWND button = CreateButtonWindow(bar_, c.states, c.initial, 850, 0, 0, 0, 0, nullptr);
    ASSERT_NE(button, nullptr);
    MoveWindow(button, 30, 2, 20, 20, true);
    std::vector<unsigned> reported;
    for (int i = 0; i < 4; ++i) {
      Click(button);
      // Calling back() on an empty vector is undefined, so the test must stop here if no command
      // came.
      ASSERT_FALSE(gCommands.empty());
      reported.push_back(gCommands.back().high);
    }
    EXPECT_EQ(reported, c.reported) << c.states << "/" << c.initial;
    // The next case puts its button at the same place with the same id, so this one has to go
    // first.
    DestroyWindow(button);
  }
}

TEST_F(ButtonTest, ButtonsShowTheirPictures) {
  HBITMAP two[4] = {faces_[0], faces_[1], faces_[1], faces_[1]};
  HWND first = CreateButtonWindow(bar_, 2, 0, 1050, 0, 0, 0, 0, two);
  HWND second = CreateButtonWindow(bar_, 2, 1, 1100, 0, 0, 0, 0, two);
  MoveWindow(first, 4, 4, 20, 20, true);
  MoveWindow(second, 28, 4, 20, 20, true);
  PumpMessages();
  int width = 0, height = 0;
  std::vector<std::uint32_t> up = BackingPixels(first, &width, &height);
  ASSERT_EQ(width, 20);
  // The mask drops the top byte and compares colour alone. Pixels run row by row, so with a width
  // of 20 the index 10 * 20 + 10 = 210 below is column 10 of row 10.
  EXPECT_EQ(up[0] & 0xFFFFFFu, 0x000080u) << "the frame of NEW1";
  EXPECT_EQ(up[10 * 20 + 10] & 0xFFFFFFu, 0xC0C0C0u);
  // This button was created in state 1, so it shows the second face without a click.
  std::vector<std::uint32_t> down = BackingPixels(second, &width, &height);
  EXPECT_EQ(down[0] & 0xFFFFFFu, 0xFF0000u) << "TINY's red corner, scaled up";
  korv::testing::TempDir dir;
  ASSERT_TRUE(GrabWindowToPng(bar_, (dir / "bar.png").string()));
  if (const char* keep = std::getenv("KORV_KEEP_GRABS")) {
    korv::testing::WriteFileBytes(std::string(keep) + "/buttons.png", korv::testing::ReadFileBytes(dir / "bar.png"));
  }
}

}  // namespace
}  // namespace korv
