// The forms loop under a real message box, with input and timers of the
// toolkit itself, and the end of a program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <functional>

#include "forms_test_form.h"
#include "platform/events/event_loop.h"
#include "platform/forms/app.h"
#include "platform/forms/form_driver.h"
#include "platform/forms/mdi_form.h"
#include "platform/forms/tray_icon.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"
#include "platform/win/window_impl.h"

namespace korv {
namespace {

// A click as the toolkit delivers one from a real mouse.
void ToolkitClick(QWidget* widget) {
  QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
  QPointF global = widget->mapToGlobal(centre);
  QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

QWidget* ToolkitWidget(Control& control) { return control.Window()->control.data(); }

// Fails a modal show that does not return by itself: after a while it
// closes the form and queues a message, which lets the loop look again.
class Watchdog {
 public:
  explicit Watchdog(Form& form) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this, &form] {
      fired_ = true;
      form.Hide();
      PostMessage(nullptr, WM_NULL, 0, 0);
    });
    timer_.start(20000);
  }
  bool Fired() const { return fired_; }

 private:
  QTimer timer_;
  bool fired_ = false;
};

// Runs `action` from a toolkit timer once the forms' loop has nothing left
// to do and sleeps.
void WhenTheLoopSleeps(std::function<void()> action) {
  QTimer::singleShot(20, [action] {
    MSG pending;
    if (PeekMessage(&pending, nullptr, 0, 0, PM_NOREMOVE)) {
      WhenTheLoopSleeps(action);
    } else {
      action();
    }
  });
}

class FormsLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static char name[] = "forms_loop_test";
    static char* argv[] = {name, nullptr};
    InitForms(1, argv, "forms_loop_test");
  }
  testing::ScratchInstall dir_{""};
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
  int answer = MsgBox("Working", kMsgOkOnly);
  loop.RemoveTimer(closer);
  EXPECT_EQ(answer, kAnswerOk);
  EXPECT_GE(formTicks, 3);
  EXPECT_GE(loopTicks, 1);
}

TEST_F(FormsLoopTest, AModalShowReturnsOnceTheFormGoesWithNothingQueued) {
  TestForm main("frmMain");
  main.Show();
  // A toolkit timer hides (then unloads) the form while the modal loop
  // sleeps: nothing is queued for it.
  for (bool unload : {false, true}) {
    SCOPED_TRACE(unload ? "unloaded" : "hidden");
    TestForm dialog("frmEdit");
    Watchdog watchdog(dialog);
    WhenTheLoopSleeps([&] {
      if (unload) {
        dialog.Unload();
      } else {
        dialog.Hide();
      }
    });
    dialog.Show(kModal);
    EXPECT_FALSE(watchdog.Fired()) << "the modal loop slept on after the form went";
    EXPECT_FALSE(dialog.Visible());
    EXPECT_TRUE(IsWindowEnabled(main.Window()));
  }
}

TEST_F(FormsLoopTest, KeysReachAModalFormShownByAClickOfTheRealMouse) {
  TestForm main("frmMain");
  TestForm dialog("frmEdit");
  int cancels = 0;
  dialog.cmdCancel.OnClick = [&] {
    ++cancels;
    dialog.Hide();
  };
  Watchdog watchdog(dialog);
  main.cmdOK.OnClick = [&] {
    // Escape from the keyboard, while the modal loop runs inside the
    // click: the form's keys handle it and press Cancel.
    WhenTheLoopSleeps([&] {
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QCoreApplication::sendEvent(ToolkitWidget(dialog.txtName), &escape);
      QKeyEvent up(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
      QCoreApplication::sendEvent(ToolkitWidget(dialog.txtName), &up);
    });
    dialog.Show(kModal);
  };
  main.Show();
  PumpMessages();
  ToolkitClick(ToolkitWidget(main.cmdOK));
  PumpMessages();
  EXPECT_FALSE(watchdog.Fired()) << "Escape went past the forms' keys";
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(dialog.Visible());
  EXPECT_TRUE(IsWindowEnabled(main.Window()));
}

TEST_F(FormsLoopTest, AModalFormIsADialogOfTheActiveFormWhileItIsUp) {
  FormDriver driver;
  TestForm main("frmMain");
  TestForm dialog("frmEdit");
  dialog.cmdCancel.OnClick = [&] { dialog.Hide(); };
  main.Show();
  driver.ScriptForm("frmEdit", [&](Form&) {
    QWidget* frame = dialog.Window()->frame;
    EXPECT_EQ(frame->windowType(), Qt::Dialog);
    ASSERT_NE(frame->windowHandle(), nullptr);
    EXPECT_EQ(frame->windowHandle()->transientParent(), main.Window()->frame->windowHandle());
    EXPECT_FALSE(frame->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    driver.Press(dialog.cmdCancel);
  });
  dialog.Show(kModal);
  EXPECT_TRUE(driver.Failures().empty());
  // Afterwards a window of its own again, with the boxes of its border.
  QWidget* frame = dialog.Window()->frame;
  EXPECT_EQ(frame->windowType(), Qt::Window);
  EXPECT_TRUE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(GetParent(dialog.Window()), nullptr);
}

// Keys typed faster than the program takes them: each Tab moves on from
// where the one before left the focus, and the text typed after them lands
// in the field they reached, as the system hands out keys typed ahead.
TEST_F(FormsLoopTest, KeysTypedAheadFollowTheFocusTheKeysBeforeThemMoved) {
  TestForm main("frmMain");
  main.Show();
  PumpMessages();
  ASSERT_TRUE(main.txtName.SetFocus());
  PumpMessages();
  // Every key arrives before the loop takes the first one.
  auto type = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(ToolkitWidget(main.txtName), &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(ToolkitWidget(main.txtName), &release);
  };
  // txtName, txtCount, OK in tab order: on to OK and back to txtCount.
  type(Qt::Key_Tab);
  type(Qt::Key_Tab);
  type(Qt::Key_Backtab, Qt::ShiftModifier);
  type(Qt::Key_7, Qt::NoModifier, "7");
  DoEvents();
  EXPECT_EQ(GetFocus(), main.txtCount.Window());
  EXPECT_EQ(main.txtCount.Text(), "7");
  EXPECT_EQ(main.txtName.Text(), "");
}

// A form that shows its progress while it refills a list repaints without
// handing out the keys typed meanwhile: they wait, in order, for the loop.
TEST_F(FormsLoopTest, PaintingPendingWindowsLeavesKeysTypedAheadQueued) {
  TestForm main("frmMain");
  int paints = 0;
  main.OnPaint = [&] { ++paints; };
  main.Show();
  PumpMessages();
  ASSERT_TRUE(main.txtName.SetFocus());
  PumpMessages();
  for (const char* digit : {"4", "2"}) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_4 + (digit[0] - '4'), Qt::NoModifier, digit);
    QCoreApplication::sendEvent(ToolkitWidget(main.txtName), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_4 + (digit[0] - '4'), Qt::NoModifier, digit);
    QCoreApplication::sendEvent(ToolkitWidget(main.txtName), &release);
  }
  paints = 0;
  InvalidateRect(main.Window(), nullptr, true);
  PaintPending();
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(main.txtName.Text(), "");
  DoEvents();
  EXPECT_EQ(main.txtName.Text(), "42");
}

// Alt and the letter a button's caption marks, typed after the keys that
// enable the button, presses it in its turn and gives it the focus: the
// toolkit's own shortcut would have found the button still disabled the
// moment the key arrived.
TEST_F(FormsLoopTest, AnAccessKeyTypedAheadPressesItsButtonInItsTurn) {
  TestForm main("frmMain");
  main.cmdCancel.SetCaption("&Cancel");
  main.cmdCancel.SetEnabled(false);
  main.txtName.OnChange = [&] { main.cmdCancel.SetEnabled(true); };
  int pressed = 0;
  bool focused = false;
  main.cmdCancel.OnClick = [&] {
    ++pressed;
    focused = main.cmdCancel.HasFocus();
  };
  main.Show();
  PumpMessages();
  ASSERT_TRUE(main.txtName.SetFocus());
  PumpMessages();
  QTest::keyClicks(ToolkitWidget(main.txtName), "x");
  QTest::keyClick(ToolkitWidget(main.txtName), Qt::Key_C, Qt::AltModifier);
  EXPECT_EQ(pressed, 0);
  DoEvents();
  EXPECT_EQ(main.txtName.Text(), "x");
  EXPECT_EQ(pressed, 1);
  EXPECT_TRUE(focused);
  // A letter no usable button marks presses nothing.
  main.cmdCancel.SetEnabled(false);
  QTest::keyClick(ToolkitWidget(main.cmdOK), Qt::Key_C, Qt::AltModifier);
  DoEvents();
  EXPECT_EQ(pressed, 1);
}

// A click on a button that the click before it enables, both made before
// the program reads either (a person clicking a name in a list, then
// Delete..., on a busy machine), presses the button; a click on a button
// that the click before it disables presses nothing.
TEST_F(FormsLoopTest, AClickMadeAheadPressesTheButtonTheClickBeforeItEnabled) {
  TestForm main("frmMain");
  bool enabled = false;
  main.cmdCancel.SetEnabled(false);
  main.cmdOK.OnClick = [&] {
    enabled = !enabled;
    main.cmdCancel.SetEnabled(enabled);
  };
  int pressed = 0;
  main.cmdCancel.OnClick = [&] { ++pressed; };
  main.Show();
  PumpMessages();
  ToolkitClick(ToolkitWidget(main.cmdOK));
  ToolkitClick(ToolkitWidget(main.cmdCancel));
  DoEvents();
  EXPECT_TRUE(enabled);
  EXPECT_EQ(pressed, 1);
  ToolkitClick(ToolkitWidget(main.cmdOK));
  ToolkitClick(ToolkitWidget(main.cmdCancel));
  DoEvents();
  EXPECT_FALSE(enabled);
  EXPECT_EQ(pressed, 1);
}

// Alt and a menu's access key, typed after a key that enables an item of
// the menu, opens the menu in its turn, and the letter typed next picks
// that item, though it was typed before the menu opened.
TEST_F(FormsLoopTest, AMenuOpenedByItsAccessKeyTypedAheadTakesTheKeysTypedAfterIt) {
  TestForm main("frmMain");
  main.mnuOpen.SetEnabled(false);
  main.txtName.OnChange = [&] { main.mnuOpen.SetEnabled(true); };
  int opened = 0;
  main.mnuOpen.OnClick = [&] { ++opened; };
  main.Show();
  PumpMessages();
  ASSERT_TRUE(main.txtName.SetFocus());
  PumpMessages();
  // Keys go where the keyboard sends them: to a menu while one is open.
  auto key = [&](Qt::Key code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::activePopupWidget();
    QTest::keyClick(target ? target : ToolkitWidget(main.txtName), code, modifiers);
  };
  key(Qt::Key_X);
  key(Qt::Key_F, Qt::AltModifier);
  key(Qt::Key_O);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu opened ahead of the key before it";
  DoEvents();
  DoEvents();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(main.txtName.Text(), "x");
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// A menu opened by its access key shows its first item highlighted: Enter
// pressed once the menu is up chooses it, and Down moves on from it.
TEST_F(FormsLoopTest, AMenuOpenedByItsAccessKeyHighlightsItsFirstItem) {
  TestForm main("frmMain");
  int opened = 0, exited = 0;
  main.mnuOpen.OnClick = [&] { ++opened; };
  main.mnuExit.OnClick = [&] { ++exited; };
  main.Show();
  PumpMessages();
  auto openFileMenu = [&]() -> QMenu* {
    QTest::keyClick(ToolkitWidget(main.txtName), Qt::Key_F, Qt::AltModifier);
    DoEvents();
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  };
  QMenu* menu = openFileMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->activeAction(), nullptr);
  EXPECT_EQ(menu->activeAction()->text(), "&Open");
  QTest::keyClick(menu, Qt::Key_Return);
  DoEvents();
  EXPECT_EQ(opened, 1);

  menu = openFileMenu();
  ASSERT_NE(menu, nullptr);
  QTest::keyClick(menu, Qt::Key_Down);
  QTest::keyClick(menu, Qt::Key_Return);
  DoEvents();
  EXPECT_EQ(exited, 1);
  EXPECT_EQ(opened, 1);
}

// Ctrl+F6 and Ctrl+Tab bring the next document window of a frame to the
// front, the one left going behind the others, and Shift goes the other
// way; when the active one closes, the one active before it takes the
// keys.
TEST_F(FormsLoopTest, CtrlF6MovesBetweenDocumentWindowsAndTheOneLeftAfterACloseTakesTheKeys) {
  MdiForm frame("frmFrame");
  frame.Move(0, 0, 9000, 7500);
  frame.Show();
  Form a("frmA"), b("frmB"), c("frmC");
  std::string typedIn;
  for (Form* f : {&a, &b, &c}) {
    f->SetMdiFrame(&frame);
    f->OnKeyPress = [&typedIn, f](int& key) { typedIn += f->Name() + ":" + static_cast<char>(key) + " "; };
    f->Show();
  }
  PumpMessages();
  auto active = [&]() -> std::string {
    for (Form* f : {&a, &b, &c}) {
      HWND focus = GetFocus();
      if (f->Window() && focus && (focus == f->Window() || IsChild(f->Window(), focus))) return f->Name();
    }
    return "none";
  };
  auto key = [&](Qt::Key code, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(GetFocus() ? GetFocus()->widget : frame.Window()->widget, code, modifiers);
    DoEvents();
    return active();
  };
  ASSERT_EQ(active(), "frmC");
  EXPECT_EQ(key(Qt::Key_F6, Qt::ControlModifier), "frmB");
  EXPECT_EQ(key(Qt::Key_F6, Qt::ControlModifier), "frmA");
  EXPECT_EQ(key(Qt::Key_Tab, Qt::ControlModifier), "frmC");
  EXPECT_EQ(key(Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier), "frmA");
  EXPECT_EQ(key(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier), "frmB");
  EXPECT_EQ(typedIn, "") << "the keys that move between windows type nothing";

  // Active before frmB: frmA.
  b.Unload();
  PumpMessages();
  EXPECT_EQ(active(), "frmA");
  key(Qt::Key_I, Qt::NoModifier);
  EXPECT_EQ(typedIn, "frmA:i ");
  EXPECT_TRUE(frame.Unload());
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
