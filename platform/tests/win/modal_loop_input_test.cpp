// Keys typed as a toolkit box, dialog or pop-up menu closes, before its own
// loop has ended, reach the queue: they come while the click that opened it
// is still being handed to its button, and they are the focused button's
// once the loop is over, in their turn after that click.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win/dialog.h"
#include "platform/win/menu.h"
#include "platform/win/owned_dialog.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"
#include "platform/win/window_impl.h"

namespace korv {
namespace {

constexpr int kAskId = 7;

// What the first click on the button opens: it closes itself (as the user
// answers it) and calls `typeSpace` while its loop still runs.
using AskFunction = std::function<void(HWND owner, const std::function<void()>& typeSpace)>;

void AnswerNoInTheBox(HWND owner, const std::function<void()>& typeSpace) {
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
      if (button->text() == "&No") button->click();
    }
    typeSpace();
  });
  EXPECT_EQ(MessageBox(owner, "Delete the directory?", "Test", MB_YESNO), IDNO);
}

void CancelTheDialog(HWND owner, const std::function<void()>& typeSpace) {
  QDialog dialog(OwnerFrame(owner));
  QTimer::singleShot(0, [&] {
    dialog.reject();
    typeSpace();
  });
  ExecOverOwner(dialog, owner);
}

void CloseThePopupMenu(HWND owner, const std::function<void()>& typeSpace) {
  HMENU popup = CreatePopupMenu();
  AppendMenu(popup, MF_STRING, 500, "&Zoom In");
  QTimer::singleShot(0, [&] {
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    menu->close();
    typeSpace();
  });
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 0);
  DestroyMenu(popup);
}

struct AskState {
  AskFunction ask;
  HWND button = nullptr;
  int clicks = 0;
  std::vector<std::string> seen;
};

AskState* gAsk = nullptr;

LRESULT AskingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == kAskId && HIWORD(wParam) == BN_CLICKED) {
    const std::string click = "click " + std::to_string(++gAsk->clicks);
    gAsk->seen.push_back(click);
    if (gAsk->clicks == 1) {
      QWidget* control = gAsk->button->control;
      gAsk->ask(window, [control] {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
          QKeyEvent key(type, Qt::Key_Space, Qt::NoModifier, " ");
          QCoreApplication::sendEvent(control, &key);
        }
      });
    }
    gAsk->seen.push_back(click + " handled");
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

struct AskCase {
  const char* name;
  AskFunction ask;
};

TEST(ModalLoopInputTest, SpaceTypedAsTheLoopEndsPressesTheFocusedButtonAfterTheClick) {
  EndUiScript();
  WNDCLASS wc;
  wc.lpfnWndProc = AskingProc;
  wc.lpszClassName = "TestModalLoopInput";
  ASSERT_TRUE(RegisterClass(wc));
  const AskCase cases[] = {
      {"message box", AnswerNoInTheBox}, {"dialog", CancelTheDialog}, {"pop-up menu", CloseThePopupMenu}};
  for (const AskCase& c : cases) {
    SCOPED_TRACE(c.name);
    AskState state;
    state.ask = c.ask;
    gAsk = &state;
    HWND main = CreateWindow("TestModalLoopInput", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
    state.button = CreateWindow("BUTTON", "Delete...", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 100, 25, main,
                                ControlIdAsMenu(kAskId), nullptr, nullptr);
    ASSERT_NE(state.button, nullptr);
    PumpMessages();
    SetFocus(state.button);
    // A click of the mouse: it reaches the button as a replayed click.
    QWidget* control = state.button->control;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 10), QPointF(20, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(control, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 10), QPointF(20, 10), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(control, &release);
    PumpMessages();
    EXPECT_EQ(state.seen, (std::vector<std::string>{"click 1", "click 1 handled", "click 2", "click 2 handled"}));
    EXPECT_EQ(GetFocus(), state.button);
    DestroyWindow(main);
    PumpMessages();
    gAsk = nullptr;
  }
  UnregisterClass("TestModalLoopInput", nullptr);
}

}  // namespace
}  // namespace korv
