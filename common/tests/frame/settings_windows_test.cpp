#include "common/frame/window/settings_windows.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <map>

#include "platform/win/gdi.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv::testing {
namespace {

std::map<HWND, int> waitPaints;
std::map<HWND, int> waitClicks;

LRESULT WaitTestWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint{};
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    ++waitPaints[window];
    return 0;
  }
  if (message == WM_LBUTTONDOWN) ++waitClicks[window];
  return DefWindowProc(window, message, wParam, lParam);
}

// While a shared settings file is busy at another workstation (the program
// number counter of the network drive, taken by another program's post at
// the same moment), the wait pumps messages: input meant for the waiting
// window is dropped, the rest handled. The waiting window itself wanting a
// paint (a dialog just closed over it) must not hold the pump: were its
// paint handed out again and again undrawn, the pump would never return to
// try the file again, and the nesting program would hang in its options
// dialog for good. A toolkit timer stands by to paint the window, so a pump
// that goes round its paint ends, and is told, rather than hanging the test.
TEST(SettingsWindowsTest, AWaitsPumpEndsThoughTheWaitingWindowWantsAPaint) {
  WNDCLASS windowClass{};
  windowClass.lpfnWndProc = WaitTestWndProc;
  windowClass.lpszClassName = "SettingsWaitTest";
  ASSERT_TRUE(RegisterClass(windowClass));
  HWND waiting = CreateWindow("SettingsWaitTest", "Nest", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
  HWND other = CreateWindow("SettingsWaitTest", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 320, 0, 300, 200, nullptr,
                            nullptr, nullptr, nullptr);
  ASSERT_NE(waiting, nullptr);
  ASSERT_NE(other, nullptr);
  PumpMessages();
  waitPaints.clear();
  waitClicks.clear();

  InvalidateRect(waiting, nullptr, false);
  SendMouseInput(waiting, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
  SendMouseInput(other, WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
  bool rescued = false;
  {
    // Gone with its scope: it never fires after the pump.
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [&] {
      rescued = true;
      SendMessage(waiting, WM_PAINT, 0, 0);
    });
    rescue.start(500);
    WindowSettingsUi().pumpMessages(waiting);
  }
  EXPECT_FALSE(rescued) << "the pump went round the waiting window's paint until the timer painted it";
  EXPECT_EQ(waitPaints[waiting], 1) << "the waiting window is drawn while it waits";
  EXPECT_EQ(waitClicks[waiting], 0) << "input meant for the waiting window is dropped";
  EXPECT_EQ(waitClicks[other], 1);
  PumpMessages();
  DestroyWindow(other);
  DestroyWindow(waiting);
  // The class is the process's until it is unregistered: a second run of
  // this test in the same process registers it anew.
  EXPECT_TRUE(UnregisterClass("SettingsWaitTest", nullptr));
}

}  // namespace
}  // namespace korv::testing
