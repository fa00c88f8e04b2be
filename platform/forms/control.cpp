/*
 * Implements what the controls of a form share: geometry, state, focus and message routing. The
 * properties live in the object, and CreateWindowOf builds the window from them, so setters store
 * first and touch the window if there is one. Messages enter through a window procedure that finds
 * the object in the window's user data and calls HandleMessage, which raises the events and lets
 * the message go on to the base behaviour unless a handler swallowed it. Position, visibility and
 * enabled state follow the chain of containing frames.
 */
#include "platform/forms/control.h"

#include <algorithm>
#include <vector>

#include "platform/forms/form.h"
#include "platform/forms/forms_state.h"
#include "platform/forms/standard_controls.h"
#include "platform/win/window.h"

namespace korv {

namespace {

// Rounds to the nearest pixel, since the cast alone cuts toward zero: a quotient of 10.6 gives 11
// and -10.6 gives -11.
int PixelsOf(double twips) { return static_cast<int>(twips / kTwipsPerPixel + (twips >= 0 ? 0.5 : -0.5)); }

// The procedure every control's window runs through: the control's own
// handling first, then the class's procedure.
LRESULT SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* control = reinterpret_cast<Control*>(GetWindowLongPtr(window, GWLP_USERDATA));
  WNDPROC base = control ? control->BaseProcedure() : nullptr;
  // While MakeBuiltIn is still running window_ is not yet set, and after DestroyWindowOf the user
  // data is zero. In both cases the message bypasses the control and goes to the old or the
  // default procedure.
  if (!control || control->Window() != window) {
    return base ? CallWindowProc(base, window, message, wParam, lParam) : DefWindowProc(window, message, wParam, lParam);
  }
  bool handled = false;
  LRESULT result = control->HandleMessage(message, wParam, lParam, &handled);
  if (handled) return result;
  // An event handler may have unloaded the form, so the window is tested before the class's
  // procedure gets the message.
  if (!IsWindow(window)) return 0;
  return base ? CallWindowProc(base, window, message, wParam, lParam) : DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

Control::Control(Form& form, std::string name, Frame* container)
    : form_(form), container_(container), name_(std::move(name)) {
  // The count is taken before Register adds this control, so the first one gets tab index 0.
  tabIndex_ = static_cast<int>(form_.Controls().size());
  form_.Register(*this);
}

void Control::SetTabIndex(int index) {
  std::vector<Control*> order(form_.Controls());
  std::stable_sort(order.begin(), order.end(), [](Control* a, Control* b) { return a->TabIndex() < b->TabIndex(); });
  order.erase(std::find(order.begin(), order.end(), this));
  // With this control taken out, the last place is the size of the rest. For A, B, C at 0, 1, 2,
  // moving C to 0 gives C, A, B, and asking 9 for A clamps to 2 and gives B, C, A.
  index = std::clamp(index, 0, static_cast<int>(order.size()));
  order.insert(order.begin() + index, this);
  for (std::size_t i = 0; i < order.size(); ++i) order[i]->tabIndex_ = static_cast<int>(i);
}

Control::~Control() {
  DestroyWindowOf();
  form_.Unregister(*this);
}

void Control::Move(double left, double top, double width, double height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  if (window_) {
    RECT r = PixelRect();
    MoveWindow(window_, r.left, r.top, r.right - r.left, r.bottom - r.top, true);
  }
}

RECT Control::PixelRect() const {
  double x = left_, y = top_;
  for (Frame* f = container_; f; f = f->Container()) {
    x += f->Left();
    y += f->Top();
  }
  RECT r;
  r.left = PixelsOf(x);
  r.top = PixelsOf(y);
  // The size is rounded apart from the position, so a control keeps the same pixel width wherever
  // it is moved.
  r.right = r.left + PixelsOf(width_);
  r.bottom = r.top + PixelsOf(height_);
  return r;
}

void Control::SetVisible(bool visible) {
  visible_ = visible;
  RefreshState();
}

void Control::SetEnabled(bool enabled) {
  enabled_ = enabled;
  RefreshState();
}

void Control::RefreshState() {
  if (!window_) return;
  bool shown = visible_, usable = enabled_;
  for (Frame* f = container_; f; f = f->Container()) {
    shown = shown && f->Visible();
    usable = usable && f->Enabled();
  }
  // The focus goes to the form before the window is hidden, so keys do not go on to a window the
  // user cannot see.
  if (!shown && GetFocus() == window_) korv::SetFocus(form_.Window());
  ShowWindow(window_, shown ? SW_SHOWNA : SW_HIDE);
  EnableWindow(window_, usable);
  // What a frame holds follows the frame.
  for (Control* c : form_.Controls()) {
    if (c->Container() == this) c->RefreshState();
  }
}

bool Control::Usable() const {
  if (!window_ || !form_.Loaded() || !form_.Enabled()) return false;
  if (!visible_ || !enabled_) return false;
  for (Frame* f = container_; f; f = f->Container()) {
    if (!f->Visible() || !f->Enabled()) return false;
  }
  return true;
}

bool Control::SetFocus() {
  if (!Usable() || !CanTakeFocus()) return false;
  korv::SetFocus(window_);
  return GetFocus() == window_;
}

bool Control::HasFocus() const { return window_ && GetFocus() == window_; }

void Control::CreateWindowOf(HWND formWindow) {
  if (window_) return;
  RECT r = PixelRect();
  window_ = MakeWindow(formWindow, r);
  if (!window_) return;
  ApplyToWindow();
  RefreshState();
}

void Control::DestroyWindowOf() {
  if (!window_) return;
  HWND w = window_;
  // window_ and the user data are cleared before DestroyWindow, so messages sent during
  // destruction do not reach HandleMessage, whose override is already gone when the destructor
  // calls this.
  window_ = nullptr;
  SetWindowLongPtr(w, GWLP_USERDATA, 0);
  if (IsWindow(w)) DestroyWindow(w);
}

LRESULT Control::CallBase(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window_) return 0;
  return baseProc_ ? CallWindowProc(baseProc_, window_, message, wParam, lParam)
                   : OwnProcedure(message, wParam, lParam);
}

LRESULT Control::OwnProcedure(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window_, message, wParam, lParam);
}

HWND Control::MakeBuiltIn(HWND formWindow, const RECT& rect, const char* className, const std::string& text,
                          std::uint32_t style) {
  HWND w = CreateWindowEx(0, className, text.c_str(), style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                          rect.bottom - rect.top, formWindow, nullptr, nullptr, nullptr);
  if (!w) return nullptr;
  // The user data must be in place before the procedure is swapped: SubclassProc reads it to find
  // this control.
  SetWindowLongPtr(w, GWLP_USERDATA, reinterpret_cast<std::intptr_t>(this));
  baseProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(&SubclassProc)));
  return w;
}

HWND Control::MakeOwn(HWND formWindow, const RECT& rect, const char* className, std::uint32_t style) {
  RegisterFormsClasses();
  HWND w = CreateWindowEx(0, className, "", style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                          rect.bottom - rect.top, formWindow, nullptr, nullptr, this);
  if (!w) return nullptr;
  SetWindowLongPtr(w, GWLP_USERDATA, reinterpret_cast<std::intptr_t>(this));
  // Null is what makes CallBase choose OwnProcedure.
  baseProc_ = nullptr;
  return w;
}

LRESULT Control::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
  Form& form = form_;
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP: {
      int key = static_cast<int>(wParam);
      int shift = CurrentShift();
      bool down = message == WM_KEYDOWN;
      if (form.KeyPreview) {
        if (down && form.OnKeyDown) form.OnKeyDown(key, shift);
        if (!down && form.OnKeyUp) form.OnKeyUp(key, shift);
      }
      if (key != 0) {
        KeyEvent& own = down ? OnKeyDown : OnKeyUp;
        if (own) own(key, shift);
      }
      *handled = true;
      // A key of 0 after the handlers stops here; a 0 left by the form's preview also skips the
      // control's own event. The window test covers a handler that unloaded the form.
      if (key == 0 || !window_) return 0;
      return CallBase(message, static_cast<WPARAM>(key), lParam);
    }
    case WM_CHAR: {
      int ascii = static_cast<int>(wParam);
      if (form.KeyPreview && form.OnKeyPress) form.OnKeyPress(ascii);
      if (ascii != 0 && OnKeyPress) OnKeyPress(ascii);
      *handled = true;
      // The character is tested after both events, and its low byte is what goes on: 0x141 would
      // reach the window as 0x41.
      if (ascii == 0 || !window_ || !AcceptsChar(ascii & 0xFF)) return 0;
      return CallBase(message, static_cast<WPARAM>(ascii & 0xFF), lParam);
    }
    case WM_SETFOCUS: {
      *handled = true;
      LRESULT r = CallBase(message, wParam, lParam);
      if (OnGotFocus) OnGotFocus();
      return r;
    }
    case WM_KILLFOCUS: {
      *handled = true;
      LRESULT r = CallBase(message, wParam, lParam);
      if (OnLostFocus) OnLostFocus();
      return r;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      double x = GET_X_LPARAM(lParam) * kTwipsPerPixel;
      double y = GET_Y_LPARAM(lParam) * kTwipsPerPixel;
      int shift = ((wParam & MK_SHIFT) ? kShiftKey : 0) | ((wParam & MK_CONTROL) ? kCtrlKey : 0);
      int button = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP   ? kLeftButton
                   : message == WM_RBUTTONDOWN || message == WM_RBUTTONUP ? kRightButton
                   : message == WM_MBUTTONDOWN || message == WM_MBUTTONUP ? kMiddleButton
                                                                          : 0;
      if (message == WM_MOUSEMOVE) {
        button = ((wParam & MK_LBUTTON) ? kLeftButton : 0) | ((wParam & MK_RBUTTON) ? kRightButton : 0);
        if (OnMouseMove) OnMouseMove(button, shift, x, y);
      } else if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) {
        if (OnMouseDown) OnMouseDown(button, shift, x, y);
      } else if (OnMouseUp) {
        OnMouseUp(button, shift, x, y);
      }
      // handled stays false, so the caller still passes the mouse message to the base behaviour
      // after the event.
      return 0;
    }
    case WM_SETCURSOR: {
      int pointer = ScreenMousePointer();
      void* icon = nullptr;
      // A pointer set for the whole screen wins over the form's own. Without a cursor for it,
      // handled stays false and the base behaviour picks one.
      if (pointer == kPointerDefault) {
        pointer = form.MousePointer();
        icon = form.MouseIcon();
      }
      if (pointer != kPointerDefault) {
        if (void* cursor = CursorForPointer(pointer, icon)) {
          korv::SetCursor(static_cast<HCURSOR>(cursor));
          *handled = true;
          return 1;
        }
      }
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace korv
