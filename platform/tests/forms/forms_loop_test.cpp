// The forms loop under a real message box, and the end of a program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <cstdlib>

#include "forms_test_form.h"
#include "platform/events/event_loop.h"
#include "platform/forms/app.h"
#include "platform/forms/form_driver.h"
#include "platform/forms/tray_icon.h"
#include "platform/testing/test_files.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv {
namespace {

class FormsLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KORVALINE_WINDIR", dir_.path().c_str(), 1);
    static char name[] = "forms_loop_test";
    static char* argv[] = {name, nullptr};
    InitForms(1, argv, "forms_loop_test");
  }
  testing::TempDir dir_;
};

TEST_F(FormsLoopTest, TimersAndLoopEventsRunUnderARealMessageBox) {
  TestForm f;
  int formTicks = 0, loopTicks = 0;
  f.tmrTick.SetInterval(20);
  f.tmrTick.OnTimer = [&] { ++formTicks; };
  f.tmrTick.SetEnabled(true);
  f.Show();
  EventLoop& loop = FormsEventLoop();
  // The loop's timer closes the box once the form's timer has run under it.
  TimerId closer = loop.AddTimer(30, true, [&] {
    ++loopTicks;
    if (formTicks >= 3) {
      if (QWidget* box = QApplication::activeModalWidget()) box->close();
    }
  });
  FreezeClock(false);
  int answer = MsgBox("Working", kMsgOkOnly);
  loop.RemoveTimer(closer);
  EXPECT_EQ(answer, kAnswerOk);
  EXPECT_GE(formTicks, 3);
  EXPECT_GE(loopTicks, 1);
}

TEST_F(FormsLoopTest, EndClosesEveryFormWithoutItsEventsAndTheLoopReturns) {
  FormDriver driver;
  TestForm a("frmA"), b("frmB");
  int unloads = 0;
  a.OnUnload = [&](int&) { ++unloads; };
  b.OnQueryUnload = [&](int& cancel, int) {
    ++unloads;
    cancel = 1;
  };
  a.Show();
  b.Show();
  TrayIcon tray(a);
  tray.Show(nullptr, "icoActive", "DNC Server");
  a.cmdOK.OnClick = [&] { End(); };
  driver.Press(a.cmdOK);
  EXPECT_TRUE(Ended());
  EXPECT_FALSE(a.Loaded());
  EXPECT_FALSE(b.Loaded());
  EXPECT_FALSE(tray.Shown());
  EXPECT_EQ(unloads, 0);
  EXPECT_EQ(RunForms(), 0);
  // Showing after End does nothing.
  a.Show();
  EXPECT_FALSE(a.Loaded());
}

TEST_F(FormsLoopTest, MinimisingHidesAWindowOnlyWithANotificationArea) {
  FormDriver driver;
  // Offscreen there is no notification area; an earlier test may have
  // pretended one.
  SetNotificationAreaForTest(false);
  TestForm f;
  f.Show();
  f.SetWindowState(kStateMinimized);
  f.Hide();
  EXPECT_TRUE(f.Visible());
  SetNotificationAreaForTest(true);
  f.Hide();
  EXPECT_FALSE(f.Visible());
  f.SetWindowState(kStateNormal);
  f.Show();
  EXPECT_TRUE(f.Visible());
  SetNotificationAreaForTest(false);
}

}  // namespace
}  // namespace korv
