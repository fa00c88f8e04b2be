// Dialogs from templates and the dialog manager.
#include <QApplication>
#include <QFont>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/text/mnemonic.h"
#include "platform/win/check_box.h"
#include "platform/win/controls_internal.h"
#include "platform/win/dc_internal.h"
#include "platform/win/dialog.h"
#include "platform/win/gdi.h"
#include "platform/win/ui_script.h"

namespace korv {

namespace {

// The class used when a template names none. RegisterDialogClass registers the same string, so
// MakeDialog finds it.
constexpr const char* kDialogClass = "#32770";

// Hangs on the window as its dialogState, and its presence is what makes a window count as a
// dialog here. The window owns it, so pointers to it are good only while the window lives.
struct DialogState : WindowExtension {
  std::string templateName;
  int baseX = 6;  // pixels per 4 horizontal dialog units
  int baseY = 13; // pixels per 8 vertical dialog units
  bool modal = false;
  // Set by EndDialog and watched by RunModalDialog. The window itself outlives this flag until
  // DialogBoxParam destroys it.
  bool ended = false;
  std::intptr_t result = 0;
  // The button Enter presses when no push button has the focus. MakeDialog takes it from the
  // template's BS_DEFPUSHBUTTON, and DM_SETDEFID changes it.
  int defaultId = IDOK;
  // The control that had the focus when the dialog was deactivated. It may have been destroyed
  // since, so it is tested with IsLive and IsChild before use.
  HWND lastFocus = nullptr;
  HWND ownerToEnable = nullptr;  // a modal dialog's owner, disabled while it runs
};

// Gives nullptr for a dead window and for one without dialog state, so callers can pass in a
// handle that may have gone stale during a message.
DialogState* DialogOf(HWND window) {
  return IsLive(window) ? dynamic_cast<DialogState*>(window->dialogState.get()) : nullptr;
}

// Dialog base units of a template font: 8-point "MS Sans Serif" gives 6 by
// 13 pixels; other sizes scale with the point size.
void BaseUnits(const DialogTemplate& t, int* baseX, int* baseY) {
  // A missing size counts as 8 points. Adding 4 before dividing by 8 rounds to the nearest pixel:
  // 10 points give (60 + 4) / 8 = 8 and (130 + 4) / 8 = 16.
  int points = t.fontSize > 0 ? t.fontSize : 8;
  *baseX = std::max(1, (6 * points + 4) / 8);
  *baseY = std::max(1, (13 * points + 4) / 8);
}

// Multiplies before dividing to keep the fraction until the end: 50 units at base 6 are 300 / 4 =
// 75 pixels.
int ToPixelsX(int units, int baseX) { return units * baseX / 4; }
// Truncates like the horizontal conversion: 14 units at base 13 are 182 / 8 = 22 pixels.
int ToPixelsY(int units, int baseY) { return units * baseY / 8; }

// Looks at the control's own style bits, not at whether its dialog is shown, so MakeDialog can
// choose a first control while the dialog is still hidden.
bool Focusable(HWND control) {
  return IsLive(control) && (control->style & WS_VISIBLE) && !(control->style & WS_DISABLED);
}

// Puts the focus on a control the way the dialog manager does: an edit
// control gets its whole text selected.
void DialogSetFocus(HWND control) {
  // Each message sent below runs the control's own code, which may destroy it, hence the repeated
  // liveness tests.
  if (!IsLive(control)) return;
  LRESULT code = SendMessage(control, WM_GETDLGCODE, 0, 0);
  if (!IsLive(control)) return;
  if (code & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, -1);
  if (IsLive(control)) SetFocus(control);
}

// Children are kept in creation order, which for a template is the order of its controls, so the
// first match is the first tab stop.
HWND FirstTabItem(HWND dialog) {
  for (HWND child : dialog->children) {
    if (Focusable(child) && (child->style & WS_TABSTOP)) return child;
  }
  return nullptr;
}

// Climbs from a nested window, such as a control inside another control, to the child that sits
// directly on the dialog. Gives nullptr when the climb ends outside the dialog or on the dialog
// itself.
HWND DirectChildOf(HWND dialog, HWND window) {
  while (IsLive(window) && window->parent && window->parent != dialog) window = window->parent;
  return IsLive(window) && window->parent == dialog ? window : nullptr;
}

void PressById(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  // A disabled button swallows the press, but a missing one does not: the command still goes out
  // with a null lParam, so Esc reaches the procedure of a dialog that has no Cancel button.
  if (button && !IsWindowEnabled(button)) return;
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// Offers the message to the program's dialog procedure first and falls back to DefDlgProc when
// that returns 0. The procedure's return value only says whether it handled the message; the real
// result travels in DWLP_MSGRESULT, except for the few messages listed below.
LRESULT DialogWndProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtr(dialog, DWLP_DLGPROC));
  // Messages sent while CreateWindowEx is still running arrive before the state is attached, and
  // these go straight to DefDlgProc.
  if (procedure && DialogOf(dialog)) {
    // Clears what an earlier message left, so a procedure that handles a message without setting a
    // result answers 0.
    SetWindowLongPtr(dialog, DWLP_MSGRESULT, 0);
    LRESULT handled = procedure(dialog, message, wParam, lParam);
    // The procedure may have destroyed the dialog, and then its extra bytes can no longer be read.
    if (!IsLive(dialog)) return handled;
    if (handled) {
      switch (message) {
        // These return their value directly: WM_INITDIALOG says whether to set the focus, and the
        // colour messages return a brush.
        case WM_INITDIALOG:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORDLG:
          return handled;
        default:
          return GetWindowLongPtr(dialog, DWLP_MSGRESULT);
      }
    }
  }
  return DefDlgProc(dialog, message, wParam, lParam);
}

// Builds the window and its controls from the template, runs WM_INITDIALOG and shows the result.
// It returns nullptr when the template is missing, a window cannot be made, or the procedure
// destroys the dialog during initialisation. The template name is handed back for looking up a
// script driver.
HWND MakeDialog(HINSTANCE instance, ResourceRef name, HWND owner, DLGPROC procedure, LPARAM initParam, bool modal,
                std::string* templateName) {
  EnsureApplication();
  const DialogTemplate* t = FindDialogTemplate(instance, name);
  if (!t) return nullptr;
  *templateName = t->key.name ? t->key.name : "#" + std::to_string(t->key.id);
  int baseX = 6, baseY = 13;
  BaseUnits(*t, &baseX, &baseY);
  int clientWidth = ToPixelsX(t->cx, baseX);
  int clientHeight = ToPixelsY(t->cy, baseY);
  // The dialog stays hidden while its controls are made and initialised; ShowWindow at the end
  // brings it up complete.
  std::uint32_t style = t->style & ~WS_VISIBLE;
  if (style & WS_CHILD) style &= ~WS_POPUP;
  // The template gives the client size; the frame comes round it.
  int frame = (style & WS_THICKFRAME) ? 4 : ((style & (WS_DLGFRAME | DS_MODALFRAME)) ? 3 : ((style & WS_BORDER) ? 1 : 0));
  if (style & DS_MODALFRAME) style |= WS_DLGFRAME;
  int caption = (style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
  POINT origin{ToPixelsX(t->x, baseX), ToPixelsY(t->y, baseY)};
  // The template position is relative to the owner's client area, while a top-level window is
  // placed in screen coordinates.
  if (IsLive(owner) && !(style & WS_CHILD)) ClientToScreen(owner, &origin);
  // Centring replaces the template position, over the owner if there is one and else over the
  // screen. With an owner from 100 to 900 and a 294 pixel client with a frame of 3, x is 100 +
  // (800 - 300) / 2 = 350.
  if (t->style & DS_CENTER) {
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (IsLive(owner)) GetWindowRect(owner, &area);
    origin.x = area.left + (area.right - area.left - (clientWidth + 2 * frame)) / 2;
    origin.y = area.top + (area.bottom - area.top - (clientHeight + 2 * frame + caption)) / 2;
  }
  HWND dialog = CreateWindowEx(t->exStyle, t->className ? t->className : kDialogClass, t->caption, style, origin.x,
                               origin.y, clientWidth + 2 * frame, clientHeight + 2 * frame + caption, owner,
                               nullptr, instance, nullptr);
  if (!dialog) return nullptr;
  auto state = std::make_unique<DialogState>();
  state->templateName = *templateName;
  state->baseX = baseX;
  state->baseY = baseY;
  state->modal = modal;
  DialogState* raw = state.get();
  dialog->dialogState = std::move(state);
  // A class named by the template may have reserved fewer extra bytes than the three DWLP_ slots
  // need, so the store is grown before the procedure is written into it.
  if (dialog->extra.size() < static_cast<std::size_t>(DLGWINDOWEXTRA)) dialog->extra.resize(DLGWINDOWEXTRA, 0);
  // From here on DialogWndProc calls the program's procedure, since both the state and this slot
  // are now set.
  SetWindowLongPtr(dialog, DWLP_DLGPROC, reinterpret_cast<std::intptr_t>(procedure));
  if (dialog->backing.width() > 0) {
    FinishDrawingOn(&dialog->backing);
    dialog->backing.fill(QColor(192, 192, 192));
  }
  QFont font(QString::fromStdString(t->fontFace ? t->fontFace : "MS Sans Serif"));
  // The font is a little smaller than the vertical base unit: 13 pixels per 8 units give 11 pixel
  // text.
  font.setPixelSize(std::max(1, baseY - 2));
  dialog->widget->setFont(font);

  for (std::size_t i = 0; i < t->controlCount; ++i) {
    const DialogControl& c = t->controls[i];
    // If several buttons carry the default style, the last one in the template wins.
    if (std::strcmp(c.className ? c.className : "", "BUTTON") == 0 && (c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      raw->defaultId = c.id;
    }
    HWND control = CreateWindowEx(c.exStyle, c.className, c.text, c.style | WS_CHILD, ToPixelsX(c.x, baseX),
                                  ToPixelsY(c.y, baseY), ToPixelsX(c.cx, baseX), ToPixelsY(c.cy, baseY), dialog,
                                  ControlIdAsMenu(c.id), instance, nullptr);
    if (!control) {
      // A control the dialog cannot make (an unregistered class) fails the
      // whole dialog.
      DestroyWindow(dialog);
      return nullptr;
    }
  }
  HWND first = FirstTabItem(dialog);
  // Called directly, not through SendMessage, after the controls exist, so the procedure can fill
  // them. wParam carries the control that is about to get the focus.
  LRESULT initResult = DialogWndProc(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
  if (!IsLive(dialog)) return nullptr;
  // A nonzero answer asks for the default focus; 0 means the procedure has set the focus itself.
  if (initResult) {
    // Looked up again because the procedure may have hidden, disabled or destroyed the control
    // found before.
    first = FirstTabItem(dialog);
    if (first) DialogSetFocus(first);
  }
  // A modal dialog is shown even when its template lacks WS_VISIBLE, as its owner is disabled and
  // the user could not go on without it.
  if (t->style & WS_VISIBLE || modal) ShowWindow(dialog, SW_SHOW);
  // Showing activates the dialog, which must not move the focus the
  // initialisation chose.
  return dialog;
}

}  // namespace

bool IsDialogWindow(HWND window) { return DialogOf(window) != nullptr; }

std::string DialogTemplateName(HWND dialog) {
  DialogState* state = DialogOf(dialog);
  return state ? state->templateName : std::string();
}

// Has to run before a dialog is made from a template that names no class. The class is global, so
// templates of any instance can use it.
void RegisterDialogClass() {
  WNDCLASS wc;
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = DialogWndProc;
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kDialogClass;
  RegisterClass(wc);
}

// The default behaviour behind the dialog procedure: background, focus keeping, default button and
// closing. A window without dialog state gets DefWindowProc for the activation and focus messages.
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogState* state = DialogOf(dialog);
  switch (message) {
    case WM_CLOSE:
      // Closing is Cancel.
      PressById(dialog, IDCANCEL);
      return 0;
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(dialog, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_ACTIVATE:
      if (state && LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(dialog, focus)) state->lastFocus = focus;
        return 0;
      }
      if (state) {
        // A focus already inside the dialog is left alone, which keeps the choice made during
        // WM_INITDIALOG when the dialog is first shown.
        HWND focus = GetFocus();
        if (focus && IsChild(dialog, focus)) return 0;
        if (IsLive(state->lastFocus) && IsChild(dialog, state->lastFocus)) {
          SetFocus(state->lastFocus);
        } else if (HWND first = FirstTabItem(dialog)) {
          DialogSetFocus(first);
        }
        return 0;
      }
      break;
    case WM_SETFOCUS:
      // The dialog window does not keep the focus for itself but passes it on to the last focused
      // control, or to the first tab stop.
      if (state) {
        if (IsLive(state->lastFocus) && IsChild(dialog, state->lastFocus)) {
          SetFocus(state->lastFocus);
        } else if (HWND first = FirstTabItem(dialog)) {
          DialogSetFocus(first);
        }
        return 0;
      }
      break;
    case DM_GETDEFID:
      // The id is in the low word and DC_HASDEFID in the high word, so the asker can tell a real
      // answer from the 0 of a window without state.
      return state ? MAKELPARAM(static_cast<unsigned>(state->defaultId), DC_HASDEFID) : 0;
    case DM_SETDEFID:
      if (state) state->defaultId = static_cast<int>(wParam);
      return 1;
    case WM_NEXTDLGCTL: {
      // With lParam set, wParam is the control to go to; otherwise a nonzero wParam means
      // backwards from the current focus.
      HWND target = lParam ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
      DialogSetFocus(target);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProc(dialog, message, wParam, lParam);
}

namespace {

// The modal dialog's driver (in a test) and its loop, until it ends.
void RunModalDialog(HWND dialog, const std::string& name) {
  DialogState* state = DialogOf(dialog);
  if (auto driver = TakeDialogDriver(name)) {
    driver(dialog);
    if (Script().active && IsLive(dialog) && !DialogOf(dialog)->ended) {
      // What the driver set off may still be queued; after that a
      // scripted dialog nobody ends would wait for ever.
      MSG pending;
      // The count bounds the drain, so messages that keep queuing new ones cannot hold it for
      // ever.
      for (int i = 0; i < 10000 && IsLive(dialog) && !DialogOf(dialog)->ended &&
                      PeekMessage(&pending, nullptr, 0, 0, PM_REMOVE);
           ++i) {
        // PeekMessage has taken the quit message off the queue, so it is posted again for the
        // loops further out.
        if (pending.message == WM_QUIT) {
          PostQuitMessage(static_cast<int>(pending.wParam));
          break;
        }
        if (!IsDialogMessage(dialog, &pending)) {
          TranslateMessage(&pending);
          DispatchMessage(&pending);
        }
      }
      if (IsLive(dialog) && !DialogOf(dialog)->ended) {
        Script().failures.push_back("dialog " + name + " left open by its driver");
        EndDialog(dialog, IDCANCEL);
      }
    }
  } else if (Script().active) {
    Script().failures.push_back("unexpected dialog " + name);
    if (IsLive(dialog) && !state->ended) EndDialog(dialog, IDCANCEL);
  }
  MSG msg;
  // Tested again after each message, as any of them may end or destroy the dialog.
  while (IsLive(dialog) && !DialogOf(dialog)->ended) {
    int got = GetMessage(&msg, nullptr, 0, 0);
    if (got == 0) {
      // The program is quitting: leave the dialog and let the outer loop
      // see the quit message.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!IsDialogMessage(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
}

}  // namespace

// Disables the owner's top-level window, makes the dialog, runs its loop and then undoes
// everything in close. The dialog is destroyed here and not in EndDialog, so the procedure that
// called EndDialog still has a window to return to.
std::intptr_t DialogBoxParam(HINSTANCE instance, ResourceRef templateName, HWND owner, DLGPROC procedure,
                             LPARAM initParam) {
  EnsureApplication();
  HWND top = owner ? TopLevelOf(owner) : nullptr;
  // Remembered so that only a window disabled here is enabled again. An owner that was already
  // disabled, say by an outer modal dialog, stays so.
  bool ownerWasEnabled = IsLive(top) && IsWindowEnabled(top);
  if (ownerWasEnabled) EnableWindow(top, false);
  std::string name;
  HWND dialog = MakeDialog(instance, templateName, top, procedure, initParam, true, &name);
  if (!dialog) {
    if (ownerWasEnabled && IsLive(top)) EnableWindow(top, true);
    return -1;
  }
  DialogState* state = DialogOf(dialog);
  // Set after MakeDialog returns, so an EndDialog called during WM_INITDIALOG finds no owner here
  // and close enables it instead.
  if (ownerWasEnabled) state->ownerToEnable = top;
  auto close = [&] {
    RefreshKeyState();
    // Enabled before the dialog is destroyed, and activated after, so that the owner can take the
    // activation. After a normal EndDialog this is already done, but not after a quit or an
    // exception.
    if (ownerWasEnabled && IsLive(top)) EnableWindow(top, true);
    if (IsLive(dialog)) {
      ShowWindow(dialog, SW_HIDE);
      DestroyWindow(dialog);
    }
    if (IsLive(top)) SetActiveWindow(top);
  };
  // A procedure that throws (memory ran out) takes the dialog with it, and
  // its owner takes input again.
  try {
    RunModalDialog(dialog, name);
  } catch (...) {
    close();
    throw;
  }
  // Read before close, which destroys the window and the state with it. A dialog that was
  // destroyed, or left because the program is quitting, counts as cancelled.
  std::intptr_t result = IsLive(dialog) && DialogOf(dialog)->ended ? DialogOf(dialog)->result : IDCANCEL;
  close();
  return result;
}

HWND CreateDialogParam(HINSTANCE instance, ResourceRef templateName, HWND owner, DLGPROC procedure,
                       LPARAM initParam) {
  std::string name;
  HWND dialog = MakeDialog(instance, templateName, owner, procedure, initParam, false, &name);
  if (dialog) {
    if (auto driver = TakeDialogDriver(name)) driver(dialog);
  }
  // The script driver may already have destroyed the dialog.
  return IsLive(dialog) ? dialog : nullptr;
}

// Only marks the dialog as ended and stores the result; the loop in RunModalDialog sees the mark.
// A modeless dialog stays on the screen until the program destroys it.
bool EndDialog(HWND dialog, std::intptr_t result) {
  DialogState* state = DialogOf(dialog);
  if (!state) return false;
  state->ended = true;
  state->result = result;
  if (state->modal) {
    // The owner is enabled before the dialog goes, so the window manager
    // hands it the focus as one that takes input.
    if (IsLive(state->ownerToEnable)) EnableWindow(state->ownerToEnable, true);
    state->ownerToEnable = nullptr;
    ShowWindow(dialog, SW_HIDE);
    // The dialog's loop may be asleep in GetMessage (ended from an event
    // the toolkit delivered, which queues nothing): wake it.
    PostMessage(nullptr, WM_NULL, 0, 0);
  }
  return true;
}

// Collects the tab stops that can take the focus and steps through them in creation order,
// wrapping at both ends. Returns nullptr when there are none.
HWND GetNextDlgTabItem(HWND dialog, HWND control, bool previous) {
  if (!IsLive(dialog)) return nullptr;
  std::vector<HWND> items;
  for (HWND child : dialog->children) {
    if (Focusable(child) && (child->style & WS_TABSTOP)) items.push_back(child);
  }
  if (items.empty()) return nullptr;
  HWND current = DirectChildOf(dialog, control);
  auto it = std::find(items.begin(), items.end(), current);
  if (it == items.end()) {
    // The focus is on a control without a tab stop: move from its place in
    // the creation order.
    const auto& all = dialog->children;
    auto pos = std::find(all.begin(), all.end(), current);
    // The focus is outside the dialog, so start from the end that suits the direction.
    if (pos == all.end()) return previous ? items.back() : items.front();
    if (!previous) {
      for (auto p = pos; p != all.end(); ++p) {
        if (std::find(items.begin(), items.end(), *p) != items.end()) return *p;
      }
      return items.front();
    }
    // The reverse iterator made from pos begins at the control just before it.
    for (auto p = std::make_reverse_iterator(pos); p != all.rend(); ++p) {
      if (std::find(items.begin(), items.end(), *p) != items.end()) return *p;
    }
    return items.back();
  }
  std::size_t index = static_cast<std::size_t>(it - items.begin());
  std::size_t n = items.size();
  // Adding n before subtracting keeps the unsigned index from going below zero: from 0 of 3
  // backwards is (0 + 3 - 1) % 3 = 2.
  return items[previous ? (index + n - 1) % n : (index + 1) % n];
}

// Moves within a group, which runs from a control with WS_GROUP up to the next one that has it.
// With A and D marked among A, B, C, D, the group of B is A, B, C, and stepping on from C wraps to
// A.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, bool previous) {
  if (!IsLive(dialog)) return nullptr;
  HWND current = DirectChildOf(dialog, control);
  const auto& all = dialog->children;
  auto pos = std::find(all.begin(), all.end(), current);
  if (pos == all.end()) return nullptr;
  auto first = pos;
  while (first != all.begin() && !((*first)->style & WS_GROUP)) --first;
  auto last = pos + 1;
  while (last != all.end() && !((*last)->style & WS_GROUP)) ++last;
  std::vector<HWND> group;
  for (auto p = first; p != last; ++p) {
    if (Focusable(*p)) group.push_back(*p);
  }
  auto it = std::find(group.begin(), group.end(), current);
  // A control that cannot take the focus is not in the list and is returned unchanged, which
  // IsDialogMessage treats as no move.
  if (it == group.end() || group.empty()) return current;
  std::size_t index = static_cast<std::size_t>(it - group.begin());
  std::size_t n = group.size();
  return group[previous ? (index + n - 1) % n : (index + 1) % n];
}

// The control whose text marks `ch` with '&' ("&Retry" for r), without
// regard to case.
static HWND FindMnemonic(HWND dialog, unsigned ch) {
  for (HWND child : dialog->children) {
    if (!(child->style & WS_VISIBLE) || (child->style & WS_DISABLED)) continue;
    if (MarksMnemonic(child->text, ch)) return child;
  }
  return nullptr;
}

// A mnemonic presses its button, or moves to the control after its label.
static bool HandleMnemonic(HWND dialog, unsigned ch) {
  HWND target = FindMnemonic(dialog, ch);
  if (!target) return false;
  int kind = ButtonKind(target);
  if (kind == BS_GROUPBOX || (kind < 0 && !(target->style & WS_TABSTOP))) {
    // A label: the next control that can take the focus.
    const auto& all = dialog->children;
    auto pos = std::find(all.begin(), all.end(), target);
    for (++pos; pos != all.end(); ++pos) {
      if (Focusable(*pos) && ButtonKind(*pos) != BS_GROUPBOX) {
        DialogSetFocus(*pos);
        return true;
      }
    }
    return true;
  }
  // The focus moves first, so the button has it while its click is handled.
  if (kind >= 0) {
    SetFocus(target);
    ClickButton(target);
    return true;
  }
  DialogSetFocus(target);
  return true;
}

// Once the message belongs to the dialog the answer is true, either because it was handled as a
// dialog key or because it was dispatched here. The caller must then not dispatch it a second
// time.
bool IsDialogMessage(HWND dialog, MSG* msg) {
  if (!IsLive(dialog) || !msg) return false;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return false;
  // Alt with a letter is tried as a mnemonic before the control is asked anything, so it works
  // from an edit control too.
  if (msg->message == WM_SYSCHAR) {
    if (HandleMnemonic(dialog, static_cast<unsigned>(msg->wParam))) return true;
  }
  bool keyDown = msg->message == WM_KEYDOWN;
  bool character = msg->message == WM_CHAR;
  if (!keyDown && !character) {
    TranslateMessage(msg);
    DispatchMessage(msg);
    return true;
  }
  // The control says which keys it wants for itself, and gets the message too, so it can decide by
  // key.
  LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
  // The dialog went away while the control answered, so the message is used up and must not be
  // dispatched.
  if (!IsLive(dialog)) return true;
  // The control may have rewritten the message (a comma becomes a Tab).
  keyDown = msg->message == WM_KEYDOWN;
  character = msg->message == WM_CHAR;
  // DLGC_WANTMESSAGE claims this message outright, and it goes to the control untouched.
  if (!(code & DLGC_WANTMESSAGE)) {
    bool shift = GetKeyState(VK_SHIFT) < 0;
    HWND focus = GetFocus();
    if (keyDown) {
      switch (msg->wParam) {
        case VK_TAB:
          if (!(code & DLGC_WANTTAB)) {
            DialogSetFocus(GetNextDlgTabItem(dialog, focus, shift));
            return true;
          }
          break;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
          if (!(code & DLGC_WANTARROWS)) {
            HWND next = GetNextDlgGroupItem(dialog, focus, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
            // The only control of its group gets itself back, and then neither the focus nor a
            // radio button changes.
            if (next && next != focus) {
              SetFocus(next);
              // Moving onto an automatic radio button selects it.
              if (ButtonKind(next) == BS_AUTORADIOBUTTON) ClickButton(next);
            }
            return true;
          }
          break;
        case VK_RETURN: {
          // The focused push button, else the default one.
          HWND target = DirectChildOf(dialog, focus);
          int kind = ButtonKind(target);
          if (target && (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON)) {
            PressById(dialog, GetDlgCtrlID(target));
          } else {
            // Asked by message and not read from the state, so a dialog procedure can answer for
            // itself. An answer without DC_HASDEFID falls back to IDOK.
            LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
            int id = HIWORD(static_cast<std::uintptr_t>(def)) == DC_HASDEFID ? static_cast<int>(LOWORD(def)) : IDOK;
            PressById(dialog, id);
          }
          return true;
        }
        case VK_ESCAPE:
          PressById(dialog, IDCANCEL);
          return true;
        default:
          break;
      }
    } else if (character && (msg->wParam == 9 || msg->wParam == 13 || msg->wParam == 27)) {
      // Already handled as keys.
      return true;
    } else if (character && !(code & DLGC_WANTCHARS) && msg->wParam > ' ') {
      // A control that types nothing: the letter may be a mnemonic.
      if (HandleMnemonic(dialog, static_cast<unsigned>(msg->wParam))) return true;
    }
  }
  TranslateMessage(msg);
  DispatchMessage(msg);
  return true;
}

// Converts in place with the units of the font the dialog was made with. At 6 by 13, a right edge
// of 40 becomes 60 and a bottom of 16 becomes 26.
bool MapDialogRect(HWND dialog, RECT* rect) {
  DialogState* state = DialogOf(dialog);
  if (!state || !rect) return false;
  rect->left = ToPixelsX(rect->left, state->baseX);
  rect->right = ToPixelsX(rect->right, state->baseX);
  rect->top = ToPixelsY(rect->top, state->baseY);
  rect->bottom = ToPixelsY(rect->bottom, state->baseY);
  return true;
}

bool SetDlgItemText(HWND dialog, int id, const char* text) {
  HWND item = GetDlgItem(dialog, id);
  return item && SetWindowText(item, text);
}

int GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
  HWND item = GetDlgItem(dialog, id);
  // A missing control leaves an empty string in the buffer, so the caller does not read old
  // contents.
  if (!item) {
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  return GetWindowText(item, buffer, size);
}

std::string GetDlgItemTextBytes(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item ? GetWindowTextBytes(item) : std::string();
}


// Reads the whole text as a decimal number, with blanks allowed around it. An error also returns
// 0, so only `translated` tells it from a real zero: "12a" gives 0 with `translated` at 0.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, bool isSigned) {
  if (translated) *translated = 0;
  std::string text = GetDlgItemTextBytes(dialog, id);
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (isSigned && i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
  unsigned long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
    // Tested after each digit, so the 64-bit value cannot overflow however long the text is.
    if (value > 0xFFFFFFFFull) return 0;  // out of range: not translated
  }
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return 0;
  // The negative side reaches one further: "-2147483648" passes while "2147483648" does not.
  if (isSigned && value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return 0;
  if (translated) *translated = 1;
  // A negative number comes back as its 32-bit two's complement, so -12 is 4294967284 until the
  // caller casts it to int.
  return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}

bool CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) return false;
  SendMessage(item, BM_SETCHECK, check, 0);
  return true;
}

// A missing control reads as unchecked.
UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item ? static_cast<UINT>(SendMessage(item, BM_GETCHECK, 0, 0)) : 0;
}

// A three-state box in its third state does not count as checked.
bool IsChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void SetChecked(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

// Goes by the id range alone, not by WS_GROUP. A checkId outside the range clears all the buttons
// in it.
bool CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  if (!IsLive(dialog)) return false;
  for (HWND child : dialog->children) {
    int id = static_cast<int>(child->id);
    if (id >= firstId && id <= lastId) SendMessage(child, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return true;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessage(GetDlgItem(dialog, id), message, wParam, lParam);
}

}  // namespace korv
