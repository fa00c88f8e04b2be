// Input that arrives from the toolkit itself (a real mouse or keyboard)
// reaches the window procedures through the queue, like the test hooks'.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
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
  EXPECT_EQ(GetWindowTextBytes(edit), "ab\x80") << "Windows-1252 text; shift state came from the queued messages";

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
