// Input that arrives from the toolkit itself (a real mouse or keyboard)
// reaches the window procedures through the queue, like the test hooks'.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/test_hooks.h"
#include "platform/win/window.h"
#include "platform/win/window_impl.h"

namespace korv {
namespace {

std::vector<std::string> gSeen;

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) {
    gSeen.push_back("down " + std::to_string(GET_X_LPARAM(lParam)) + "," + std::to_string(GET_Y_LPARAM(lParam)) +
                    ((wParam & MK_CONTROL) ? " ctrl" : ""));
  }
  if (message == WM_SIZE) gSeen.push_back("size " + std::to_string(wParam));
  return DefWindowProc(window, message, wParam, lParam);
}

TEST(InputTest, ToolkitMouseAndKeysBecomeQueuedMessages) {
  WNDCLASS wc;
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "TestInput";
  ASSERT_TRUE(RegisterClass(wc));
  HWND w = CreateWindow("TestInput", "In", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                        nullptr, nullptr);
  HWND edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 100, 20, w, ControlIdAsMenu(5),
                           nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  PumpMessages();
  gSeen.clear();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(150, 100), QPointF(150, 100), Qt::LeftButton, Qt::LeftButton,
                    Qt::ControlModifier);
  QCoreApplication::sendEvent(w->widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(150, 100), QPointF(150, 100), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w->widget, &release);
  EXPECT_TRUE(gSeen.empty()) << "queued, not delivered at once";
  PumpMessages();
  EXPECT_EQ(gSeen, std::vector<std::string>{"down 150,100 ctrl"});

  SetFocus(edit);
  for (char c : std::string("AB")) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A + (c - 'A'), Qt::ShiftModifier, QString(QChar(c)));
    QCoreApplication::sendEvent(edit->control, &key);
  }
  QKeyEvent euro(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("\xE2\x82\xAC"));
  QCoreApplication::sendEvent(edit->control, &euro);
  PumpMessages();
  EXPECT_EQ(GetWindowTextBytes(edit), "AB\x80") << "Windows-1252 text; the letters were typed with Shift held";

  // The user drags the frame bigger: the window follows with WM_SIZE.
  gSeen.clear();
  RECT before;
  GetWindowRect(w, &before);
  w->frame->resize(w->frame->width() + 40, w->frame->height() + 30);
  RECT after;
  GetWindowRect(w, &after);
  EXPECT_EQ(after.right - after.left, before.right - before.left + 40);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + 30);
  EXPECT_EQ(gSeen, std::vector<std::string>{"size 0"});

  ShowWindow(w, SW_SHOWMAXIMIZED);
  RECT client;
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(client.bottom, GetSystemMetrics(SM_CYSCREEN) - GetSystemMetrics(SM_CYCAPTION));
  EXPECT_EQ(gSeen.back(), "size 2");
  DestroyWindow(w);
  PumpMessages();
  UnregisterClass("TestInput", nullptr);
}

}  // namespace
}  // namespace korv

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include "platform/win/dialog.h"
#include "platform/win/menu.h"

namespace korv {
namespace {

// Without a script the real toolkit boxes and menus run; a timer plays
// the user.
TEST(InputTest, RealMessageBoxAndPopupMenuAnswerWithTheChosenButtonAndCommand) {
  EndUiScript();
  QTimer::singleShot(0, [] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
      if (button->text() == "&No") button->click();
    }
  });
  EXPECT_EQ(MessageBox(nullptr, "Overwrite existing file\n'A.DES' ?", "Design", MB_YESNO | MB_DEFBUTTON2), IDNO);

  WNDCLASS wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "TestPopupOwner";
  RegisterClass(wc);
  HWND owner = CreateWindow("TestPopupOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                            nullptr);
  HMENU popup = CreatePopupMenu();
  AppendMenu(popup, MF_STRING, 500, "&Zoom In\tZ");
  AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
  AppendMenu(popup, MF_STRING, 550, "Zoom &Out\tO");
  QTimer::singleShot(0, [] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
      if (action->text().startsWith("Zoom &Out")) action->trigger();
    }
    menu->close();
  });
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 550);
  DestroyMenu(popup);
  DestroyWindow(owner);
  PumpMessages();
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

TEST(InputTest, KeysReleasedWhileTheirWindowClosesAreNotLeftHeld) {
  WNDCLASS wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "TestInputClosing";
  ASSERT_TRUE(RegisterClass(wc));
  HWND w = CreateWindow("TestInputClosing", "Closing", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                        nullptr, nullptr, nullptr);
  SetFocus(w);
  // Alt+F4 queued, then the window goes before the key-ups are taken.
  SendKeyInput(VK_F4, kAltModifier);
  DestroyWindow(w);
  PumpMessages();
  EXPECT_GE(GetKeyState(VK_MENU), 0);
  EXPECT_GE(GetKeyState(VK_F4), 0);
  UnregisterClass("TestInputClosing", nullptr);
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

// A key event as the keyboard makes it, `held` being what is down once the
// key has gone down or up. The X server reports the state from before the
// key, so a modifier's own event carries its bit the other way round.
void SendToolkitKey(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers held,
                    const QString& text = {}) {
  Qt::KeyboardModifiers before = held;
  if (key == Qt::Key_Shift) before ^= Qt::ShiftModifier;
  if (key == Qt::Key_Control) before ^= Qt::ControlModifier;
  if (key == Qt::Key_Alt) before ^= Qt::AltModifier;
  QKeyEvent event(type, key, before, text);
  QCoreApplication::sendEvent(target, &event);
}

std::vector<UINT> gCommands;

LRESULT CommandRecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) gCommands.push_back(LOWORD(wParam));
  return DefWindowProc(window, message, wParam, lParam);
}

// The loop of a main window with accelerators.
void PumpWithAccelerators(HWND window, HACCEL table) {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (TranslateAccelerator(window, table, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

// A modifier's release that reached another window (a menu, a message box,
// a dialog shown in between) leaves it held no longer than the next input:
// every toolkit event tells which modifiers are down.
class HeldKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc;
    wc.lpfnWndProc = CommandRecordingProc;
    wc.lpszClassName = "TestHeldKeys";
    ASSERT_TRUE(RegisterClass(wc));
    main_ = CreateWindow("TestHeldKeys", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                         nullptr, nullptr, nullptr);
    edit_ = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 100, 20, main_, ControlIdAsMenu(5),
                         nullptr, nullptr);
    ASSERT_NE(edit_, nullptr);
    static const AcceleratorEntry kEntries[] = {{kAccelVirtKey | kAccelControl, 'O', 57601}};
    table_ = CreateAcceleratorTable(kEntries, 1);
    PumpMessages();
    gCommands.clear();
  }
  void TearDown() override {
    DestroyAcceleratorTable(table_);
    DestroyWindow(main_);
    PumpMessages();
    UnregisterClass("TestHeldKeys", nullptr);
  }
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
    SendToolkitKey(main_->widget, QEvent::KeyPress, key, modifiers, text);
  }
  void TypeIntoEdit(const std::string& text) {
    for (char c : text) {
      SendToolkitKey(edit_->control, QEvent::KeyPress, Qt::Key_A + (c - 'a'), Qt::NoModifier, QString(QChar(c)));
      SendToolkitKey(edit_->control, QEvent::KeyRelease, Qt::Key_A + (c - 'a'), Qt::NoModifier, QString(QChar(c)));
    }
  }

  HWND main_ = nullptr;
  HWND edit_ = nullptr;
  HACCEL table_ = nullptr;
};

TEST_F(HeldKeysTest, LettersTypedAfterALostControlReleaseAreLetters) {
  SetFocus(main_);
  Press(Qt::Key_Control, Qt::ControlModifier);
  Press(Qt::Key_O, Qt::ControlModifier);
  PumpWithAccelerators(main_, table_);
  EXPECT_EQ(gCommands, std::vector<UINT>{57601});
  EXPECT_LT(GetKeyState(VK_CONTROL), 0) << "Ctrl is down while it is held";
  // Ctrl's release went elsewhere; the name is typed into the edit field.
  SetFocus(edit_);
  TypeIntoEdit("hanger");
  PumpWithAccelerators(main_, table_);
  EXPECT_EQ(GetWindowTextBytes(edit_), "hanger");
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
}

TEST_F(HeldKeysTest, AcceleratorsAndMouseWorkAfterALostAltRelease) {
  SetFocus(main_);
  // Alt and a menu's letter: the menu took the release of Alt.
  Press(Qt::Key_Alt, Qt::AltModifier);
  Press(Qt::Key_E, Qt::AltModifier);
  PumpWithAccelerators(main_, table_);
  EXPECT_LT(GetKeyState(VK_MENU), 0);
  Press(Qt::Key_Control, Qt::ControlModifier);
  Press(Qt::Key_O, Qt::ControlModifier);
  PumpWithAccelerators(main_, table_);
  EXPECT_EQ(gCommands, std::vector<UINT>{57601}) << "Ctrl+O without Alt";
  EXPECT_GE(GetKeyState(VK_MENU), 0);

  // A click made with Alt held holds it; the next click without lets go.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(150, 100), QPointF(150, 100), Qt::LeftButton, Qt::LeftButton,
                    Qt::AltModifier);
  QCoreApplication::sendEvent(main_->widget, &press);
  PumpMessages();
  EXPECT_LT(GetKeyState(VK_MENU), 0);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(150, 100), QPointF(150, 100), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(main_->widget, &release);
  PumpMessages();
  EXPECT_GE(GetKeyState(VK_MENU), 0);
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
}

// Keys taken from the queue in order: a release still queued behind a
// press is not seen before it, whatever the toolkit knows meanwhile.
TEST_F(HeldKeysTest, TheKeyStateFollowsTheQueueNotTheToolkit) {
  SetFocus(main_);
  Press(Qt::Key_Control, Qt::ControlModifier);
  Press(Qt::Key_O, Qt::ControlModifier);
  SendToolkitKey(main_->widget, QEvent::KeyRelease, Qt::Key_O, Qt::ControlModifier);
  SendToolkitKey(main_->widget, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
  PumpWithAccelerators(main_, table_);
  EXPECT_EQ(gCommands, std::vector<UINT>{57601}) << "O was pressed with Ctrl down";
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
}

// A modal loop of the toolkit's own (a message box answered from the
// keyboard) took whatever was let go of meanwhile: the state is taken from
// the keyboard when it ends, before any further input. (The modifiers are
// the keyboard's own, which only a real desktop reports: the desktop tests
// show them.)
TEST_F(HeldKeysTest, AMessageBoxLeavesNoKeyHeld) {
  EndUiScript();
  SetFocus(main_);
  Press(Qt::Key_Control, Qt::ControlModifier);
  Press(Qt::Key_I, Qt::ControlModifier);
  PumpWithAccelerators(main_, table_);
  ASSERT_LT(GetKeyState(VK_CONTROL), 0);
  ASSERT_LT(GetKeyState('I'), 0);
  QTimer::singleShot(0, [] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    // Ctrl and I are let go of while the box has the keyboard.
    SendToolkitKey(modal, QEvent::KeyRelease, Qt::Key_I, Qt::ControlModifier);
    SendToolkitKey(modal, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) button->click();
  });
  MessageBox(main_, "Imported.", "Design", MB_OK);
  EXPECT_GE(GetKeyState('I'), 0);
}

// A window shown and closed at once (a progress window over a short run)
// may still be given the focus by the window manager for a moment after it
// was closed: what is typed then goes to the focus window when it is taken,
// as the system hands keys to the focus window. The window's widgets wait
// to be deleted until the queue is next read.
TEST_F(HeldKeysTest, KeysTypedIntoAClosedWindowGoToTheFocus) {
  HWND progress = CreateWindow("TestHeldKeys", "Progress", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 100, main_,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(progress, nullptr);
  const QPointer<QWidget> frame = progress->frame;
  const QPointer<QWidget> client = progress->widget;
  ASSERT_TRUE(frame && client);
  DestroyWindow(progress);
  SetFocus(main_);
  ASSERT_TRUE(frame && client);
  for (QWidget* typedIn : {client.data(), frame.data()}) {
    SendToolkitKey(typedIn, QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier);
    SendToolkitKey(typedIn, QEvent::KeyRelease, Qt::Key_O, Qt::ControlModifier);
  }
  PumpWithAccelerators(main_, table_);
  EXPECT_EQ(gCommands, (std::vector<UINT>{57601, 57601}));
}

// A toggle key keeps its toggle across presses, as the programs read it.
TEST_F(HeldKeysTest, AKeyTogglesOnEachPress) {
  SetFocus(main_);
  short before = GetKeyState(VK_INSERT) & 1;
  for (int i = 0; i < 3; ++i) {
    Press(Qt::Key_Insert, Qt::NoModifier);
    SendToolkitKey(main_->widget, QEvent::KeyRelease, Qt::Key_Insert, Qt::NoModifier);
  }
  PumpMessages();
  EXPECT_EQ(GetKeyState(VK_INSERT) & 1, before ^ 1);
  EXPECT_GE(GetKeyState(VK_INSERT), 0);
}

}  // namespace
}  // namespace korv
