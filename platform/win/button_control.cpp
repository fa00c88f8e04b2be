// The BUTTON class: push buttons, check boxes, radio buttons and group boxes.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "platform/win/controls_internal.h"

namespace korv::controls {
namespace {

// A type of its own derived from ControlState, so that StateOf<ButtonState> gives null for other
// kinds of control; ButtonKind relies on this for its -1.
struct ButtonState : ControlState {
  // The BS_TYPEMASK bits of the style; BM_SETSTYLE has to keep the two in step.
  int kind = BS_PUSHBUTTON;
  int check = BST_UNCHECKED;  // as last set: the toolkit flips check boxes before we hear of a click
  // Space went down here and has not come up yet; its release clicks only when this is set.
  bool spaceDown = false;
};

// Records the check in the state as well as in the widget, since AfterUserClick works from the
// recorded one. Group boxes are no QAbstractButton and are left alone.
void SetButtonCheck(HWND window, int check) {
  auto* button = qobject_cast<QAbstractButton*>(window->control.data());
  auto* state = StateOf<ButtonState>(window);
  if (!button || !state) return;
  state->check = check;
  ProgrammaticChange change(state);
  if (auto* box = qobject_cast<QCheckBox*>(button)) {
    box->setCheckState(check == BST_CHECKED ? Qt::Checked : check == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                                                         : Qt::Unchecked);
  } else {
    button->setChecked(check == BST_CHECKED);
  }
}

// The caption shows its access key underlined, but the key itself comes
// through the message queue like every other key (a dialog's or a form's
// mnemonic handling presses the button): the toolkit's own shortcut would
// press it the moment the key arrives, ahead of the keys typed before it.
void SetCaption(QAbstractButton* button, const QString& text) {
  // Setting the text makes Qt derive a shortcut from its '&', so the shortcut has to be cleared
  // afterwards, and again with each new text.
  button->setText(text);
  button->setShortcut(QKeySequence());
}

int GetButtonCheck(HWND window) {
  auto* button = qobject_cast<QAbstractButton*>(window->control.data());
  if (!button) return BST_UNCHECKED;
  if (auto* box = qobject_cast<QCheckBox*>(button)) {
    switch (box->checkState()) {
      case Qt::Checked:
        return BST_CHECKED;
      case Qt::PartiallyChecked:
        return BST_INDETERMINATE;
      default:
        return BST_UNCHECKED;
    }
  }
  return button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

// The radio buttons of the group `window` is in: from the control that
// starts the group up to the next one that starts a group.
std::vector<HWND> RadioGroup(HWND window) {
  std::vector<HWND> group;
  HWND parent = window->parent;
  if (!IsLive(parent)) return group;
  const auto& siblings = parent->children;
  auto self = std::find(siblings.begin(), siblings.end(), window);
  if (self == siblings.end()) return group;
  // Walks back to the nearest WS_GROUP control, or to the first child. With children A (WS_GROUP),
  // B, C, D (WS_GROUP) and `window` C, it stops at A; the loop below then looks at A to C and ends
  // at D.
  auto first = self;
  while (first != siblings.begin() && !((*first)->style & WS_GROUP)) --first;
  for (auto it = first; it != siblings.end(); ++it) {
    if (it != first && ((*it)->style & WS_GROUP)) break;
    // Labels give -1 and check boxes another kind; both are passed over without ending the group.
    int kind = ButtonKind(*it);
    if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) group.push_back(*it);
  }
  return group;
}

// Both click paths end here: the widget's clicked signal and ClickButton. `previousCheck` is the
// check before the click, so the result does not depend on whether the toolkit has already flipped
// the widget.
void AfterUserClick(HWND window, int previousCheck) {
  auto* state = StateOf<ButtonState>(window);
  if (!state) return;
  switch (state->kind) {
    case BS_AUTOCHECKBOX:
      SetButtonCheck(window, previousCheck == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
      break;
    case BS_AUTO3STATE:
      // Cycles through unchecked 0, checked 1, indeterminate 2 and back: (2 + 1) % 3 = 0.
      SetButtonCheck(window, (previousCheck + 1) % 3);
      break;
    case BS_AUTORADIOBUTTON:
      // The others are cleared silently; only the clicked button notifies the parent. If the group
      // comes back empty, the button itself is still checked below.
      for (HWND other : RadioGroup(window)) {
        if (other != window) SetButtonCheck(other, BST_UNCHECKED);
      }
      SetButtonCheck(window, BST_CHECKED);
      break;
    case BS_CHECKBOX:
    case BS_3STATE:
    case BS_RADIOBUTTON:
      // The program decides the new state itself.
      SetButtonCheck(window, previousCheck);
      break;
    default:
      break;
  }
  // Sent last, so that a parent asking for BM_GETCHECK in its handler sees the new state. Nothing
  // may use the state after this, as the handler can destroy the window.
  NotifyParent(window, BN_CLICKED);
}

}  // namespace

LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  switch (message) {
    case WM_NCCREATE: {
      auto state = std::make_unique<ButtonState>();
      state->kind = static_cast<int>(window->style & BS_TYPEMASK);
      QWidget* widget = nullptr;
      QString text = ToQt(window->text);
      switch (state->kind) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE: {
          auto* box = new QCheckBox(text, window->widget);
          box->setTristate(state->kind == BS_3STATE || state->kind == BS_AUTO3STATE);
          widget = box;
          break;
        }
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: {
          auto* radio = new QRadioButton(text, window->widget);
          // AfterUserClick does the exclusion by WS_GROUP ranges, whereas Qt's own would go by the
          // parent widget.
          radio->setAutoExclusive(false);
          widget = radio;
          break;
        }
        case BS_GROUPBOX:
          widget = new QGroupBox(LabelText(window->text, false), window->widget);
          widget->setAttribute(Qt::WA_TransparentForMouseEvents);
          break;
        default: {
          auto* push = new QPushButton(text, window->widget);
          push->setDefault(state->kind == BS_DEFPUSHBUTTON);
          // Keeps the default mark tied to BS_DEFPUSHBUTTON; an auto-default button in a QDialog
          // would take it over with the focus.
          push->setAutoDefault(false);
          widget = push;
          break;
        }
      }
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        SetCaption(button, text);
        QObject::connect(button, &QAbstractButton::clicked, button, [window, button] {
          auto* s = StateOf<ButtonState>(window);
          if (!s || s->programmatic) return;
          // The toolkit has already flipped a check box; the button's own
          // rule decides from the state before the click.
          (void)button;
          AfterUserClick(window, s->check);
        });
      }
      Attach(window, widget, std::move(state));
      return 1;
    }
    case WM_SETTEXT: {
      // Runs first because the caption below is read from window->text, not from lParam.
      DefWindowProc(window, message, wParam, lParam);
      if (auto* group = qobject_cast<QGroupBox*>(window->control.data())) {
        group->setTitle(LabelText(window->text, false));
      } else if (auto* button = qobject_cast<QAbstractButton*>(window->control.data())) {
        SetCaption(button, ToQt(window->text));
      }
      return 1;
    }
    case BM_GETCHECK:
      return GetButtonCheck(window);
    case BM_SETCHECK:
      SetButtonCheck(window, static_cast<int>(wParam));
      return 0;
    case BM_GETSTATE:
      // A checked button with the focus gives 1 | 0x8 = 9.
      return GetButtonCheck(window) | (GetFocus() == window ? 0x8 : 0);
    case BM_SETSTYLE: {
      auto* state = StateOf<ButtonState>(window);
      window->style = (window->style & ~BS_TYPEMASK) | (static_cast<std::uint32_t>(wParam) & BS_TYPEMASK);
      // Clicks and WM_GETDLGCODE go by `kind`, not by the style, so it has to follow.
      if (state) state->kind = static_cast<int>(wParam & BS_TYPEMASK);
      if (auto* push = qobject_cast<QPushButton*>(window->control.data())) {
        push->setDefault((wParam & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
      }
      return 0;
    }
    case BM_CLICK:
      ClickButton(window);
      return 0;
    case WM_GETDLGCODE: {
      auto* state = StateOf<ButtonState>(window);
      int kind = state ? state->kind : BS_PUSHBUTTON;
      if (kind == BS_GROUPBOX) return DLGC_STATIC;
      if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (kind == BS_PUSHBUTTON || kind == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      return DLGC_BUTTON;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) {
        if (auto* state = StateOf<ButtonState>(window)) state->spaceDown = true;
        return 0;
      }
      break;
    case WM_KEYUP:
      if (wParam == VK_SPACE) {
        auto* state = StateOf<ButtonState>(window);
        if (state && state->spaceDown) {
          // Cleared before the click, since the parent's handler may destroy the window and this
          // state with it.
          state->spaceDown = false;
          ClickButton(window);
        }
        return 0;
      }
      break;
    // Characters end here, so CommonMessage does not replay them.
    case WM_CHAR:
      return 0;
    default:
      break;
  }
  if (CommonMessage(window, message, wParam, lParam, &result)) return result;
  return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace korv::controls

namespace korv {

using namespace controls;

int ButtonKind(HWND window) {
  auto* state = StateOf<ButtonState>(window);
  return state ? state->kind : -1;
}

// Goes straight to AfterUserClick without passing through the widget, so no toolkit flip has
// happened and the new check comes from there alone. A dead or disabled button gives no click.
void ClickButton(HWND button) {
  if (!IsLive(button) || !IsWindowEnabled(button)) return;
  auto* state = StateOf<ButtonState>(button);
  AfterUserClick(button, state ? state->check : BST_UNCHECKED);
}

}  // namespace korv
