// Message boxes: shown through the toolkit, or answered from the test
// script.
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

#include "platform/win/dialog.h"
#include "platform/win/owned_dialog.h"
#include "platform/win/title_bar.h"
#include "platform/win/ui_script.h"
#include "platform/win/window_impl.h"

namespace korv {

namespace {

struct BoxButton {
  int id;
  const char* label;
};

std::vector<BoxButton> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL:
      return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
      return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL:
      return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default:
      return {{IDOK, "OK"}};
  }
}

// What closing the box (Esc or the close button) answers; Yes/No and
// Abort/Retry/Ignore boxes cannot be closed that way.
int CloseAnswer(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OK:
      return IDOK;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
      return IDCANCEL;
    default:
      return 0;
  }
}

}  // namespace

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  EnsureApplication();
  std::vector<BoxButton> buttons = ButtonsOf(type);
  ShownMessageBox shown;
  shown.owner = owner;
  shown.text = text ? text : "";
  shown.caption = caption ? caption : "Error";
  shown.type = type;
  UiScript& script = Script();
  if (script.active) {
    int answer = 0;
    if (script.boxAnswers.empty()) {
      script.failures.push_back("unexpected message box: " + shown.text);
      answer = CloseAnswer(type);
      if (!answer) answer = buttons.back().id;
    } else {
      BoxAnswer scripted = std::move(script.boxAnswers.front());
      script.boxAnswers.pop_front();
      if (scripted.whileShown) scripted.whileShown();
      answer = scripted.answer;
      bool offered = false;
      for (const BoxButton& b : buttons) offered = offered || b.id == answer;
      if (!offered) {
        script.failures.push_back("scripted answer " + std::to_string(answer) + " is not a button of: " + shown.text);
      }
    }
    shown.answer = answer;
    script.shown.push_back(shown);
    return answer;
  }

  // Application-modal with an owner; task-modal (or no owner) shuts out
  // every top-level window of the program.
  HWND hadFocus = GetFocus();
  std::vector<HWND> disabled;
  if (IsLive(owner) && !(type & MB_TASKMODAL)) {
    HWND top = TopLevelOf(owner);
    if (IsWindowEnabled(top)) {
      EnableWindow(top, false);
      disabled.push_back(top);
    }
  } else {
    for (HWND top : std::vector<HWND>(State().topLevel)) {
      if (IsLive(top) && IsWindowEnabled(top)) {
        EnableWindow(top, false);
        disabled.push_back(top);
      }
    }
  }
  // Over its owner's window, so it stays above it.
  QMessageBox box(OwnerFrame(owner));
  KeepEnabledOverDisabledOwner(box);
  box.setWindowTitle(ToQt(shown.caption));
  box.setText(ToQt(shown.text));
  switch (type & MB_ICONMASK) {
    case MB_ICONSTOP:
      box.setIcon(QMessageBox::Critical);
      break;
    case MB_ICONQUESTION:
      box.setIcon(QMessageBox::Question);
      break;
    case MB_ICONEXCLAMATION:
      box.setIcon(QMessageBox::Warning);
      break;
    case MB_ICONINFORMATION:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      break;
  }
  std::vector<QPushButton*> qbuttons;
  for (const BoxButton& b : buttons) qbuttons.push_back(box.addButton(QString::fromUtf8(b.label), QMessageBox::ActionRole));
  std::size_t defaultIndex = ((type & MB_DEFMASK) >> 8);
  if (defaultIndex < qbuttons.size()) box.setDefaultButton(qbuttons[defaultIndex]);
  int close = CloseAnswer(type);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i].id == close) box.setEscapeButton(qbuttons[i]);
  }
  // As wide as its caption needs in the title bar: a caption the window
  // manager cuts in the middle no longer says what the box is about.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    const QMargins margins = grid->contentsMargins();
    const int wanted = TitleBarWidthNeeded(box.windowTitle(), box.font()) - margins.left() - margins.right();
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
  {
    ToolkitEventsScope realInput;
    box.exec();
  }
  // The keys went to the box, releases among them.
  RefreshKeyState();
  int answer = close ? close : buttons.front().id;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (box.clickedButton() == qbuttons[i]) answer = buttons[i].id;
  }
  for (HWND top : disabled) {
    if (IsLive(top)) EnableWindow(top, true);
  }
  if (IsLive(owner)) SetActiveWindow(TopLevelOf(owner));
  GiveFocusBack(hadFocus);
  return answer;
}

}  // namespace korv
