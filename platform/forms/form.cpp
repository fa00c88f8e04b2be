/*
 * Runs the life of a form's window: Load builds it with menus, controls and timers, Show puts it
 * up plainly or modally, and Unload takes it down, while the Form object and its properties
 * outlast it. Messages come in through FormProc, and HandleMessage turns them into events or
 * passes them to the control, menu item or timer concerned. The list of loaded forms in FormsRt()
 * is shared state that the modal loop and the unloading of MDI children walk. Event handlers may
 * unload their own form, so window_ is tested again after many of them.
 */
#include "platform/forms/form.h"

#include <algorithm>

#include "platform/forms/app.h"
#include "platform/forms/control.h"
#include "platform/forms/form_menu.h"
#include "platform/forms/form_timer.h"
#include "platform/forms/forms_state.h"
#include "platform/forms/tray_icon.h"
#include "platform/win/menu.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv {

namespace {

int Pixels(double twips) { return static_cast<int>(twips / kTwipsPerPixel + (twips >= 0 ? 0.5 : -0.5)); }

// A modal show waits in GetMessage for the form to go. The form may go
// from an event the toolkit delivers while that wait sleeps (a click on a
// toolkit control, a timer of the toolkit), which queues nothing: an empty
// message wakes the wait so the loop sees the form has gone.
void WakeModalLoop() { PostMessage(nullptr, WM_NULL, 0, 0); }

LRESULT FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCT*>(lParam);
    // CreateWindowEx carries the Form here as its creation parameter. window_ is set once that
    // call returns, so messages sent during creation fail the test below and get the default
    // procedure; Load therefore does the first layout itself.
    SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<std::intptr_t>(create->lpCreateParams));
    return 1;
  }
  auto* form = reinterpret_cast<Form*>(GetWindowLongPtr(window, GWLP_USERDATA));
  if (!form || form->Window() != window) return DefWindowProc(window, message, wParam, lParam);
  return form->HandleMessage(message, wParam, lParam);
}

LRESULT ControlClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCT*>(lParam);
    SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<std::intptr_t>(create->lpCreateParams));
    return 1;
  }
  auto* control = reinterpret_cast<Control*>(GetWindowLongPtr(window, GWLP_USERDATA));
  if (!control || control->Window() != window) return DefWindowProc(window, message, wParam, lParam);
  bool handled = false;
  LRESULT result = control->HandleMessage(message, wParam, lParam, &handled);
  // The event may have destroyed the window, and then the control's own procedure is left out.
  if (handled || !IsWindow(window) || control->Window() != window) return result;
  return control->CallBase(message, wParam, lParam);
}

void AppendItems(HMENU menu, const std::vector<MenuItem*>& items) {
  for (MenuItem* item : items) {
    if (!item->Visible()) continue;
    if (item->IsSeparator()) {
      AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    } else if (!item->Items().empty()) {
      HMENU sub = CreatePopupMenu();
      AppendItems(sub, item->Items());
      AppendMenu(menu, MF_POPUP | (item->Enabled() ? 0 : MF_GRAYED), reinterpret_cast<std::uintptr_t>(sub),
                 item->Caption().c_str());
    } else {
      AppendMenu(menu, MF_STRING | (item->Enabled() ? 0 : MF_GRAYED) | (item->Checked() ? MF_CHECKED : 0),
                 item->Command(), item->Caption().c_str());
    }
  }
}

MenuItem* FindCommand(const std::vector<MenuItem*>& items, unsigned command) {
  for (MenuItem* item : items) {
    if (item->Command() == command) return item;
    if (MenuItem* found = FindCommand(item->Items(), command)) return found;
  }
  return nullptr;
}

}  // namespace

void RegisterFormsClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  EnsureForms();
  WNDCLASS form;
  // Without CS_DBLCLKS the second press would arrive as another WM_LBUTTONDOWN, and OnDblClick
  // would not be raised.
  form.style = CS_DBLCLKS;
  form.lpfnWndProc = &FormProc;
  form.lpszClassName = kFormClass;
  RegisterClass(form);
  WNDCLASS control;
  control.style = CS_DBLCLKS;
  control.lpfnWndProc = &ControlClassProc;
  control.lpszClassName = kControlClass;
  RegisterClass(control);
}

Form::Form(std::string name) : name_(std::move(name)) {
  EnsureForms();
  FormsRt().forms.push_back(this);
}

Form::~Form() {
  DestroyWindows();
  auto& forms = FormsRt().forms;
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

void Form::Register(Control& control) { controls_.push_back(&control); }
void Form::Unregister(Control& control) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), &control), controls_.end());
}
void Form::Register(MenuItem& item) {
  // Nested items are left to their parent: AppendItems and FindCommand reach them through Items().
  if (!item.ParentItem()) menus_.push_back(&item);
}
void Form::Register(FormTimer& timer) { timers_.push_back(&timer); }
void Form::Unregister(FormTimer& timer) { timers_.erase(std::remove(timers_.begin(), timers_.end(), &timer), timers_.end()); }

Control* Form::ControlOfWindow(HWND window) const {
  // Climbing the parents lets a window inside a control, such as the edit field of a combo box,
  // lead to that control. The climb stops at a window without WS_CHILD, since GetParent would then
  // give its owner.
  for (HWND w = window; w && w != window_; w = GetParent(w)) {
    for (Control* c : controls_) {
      if (c->Window() == w) return c;
    }
    if (!(GetWindowLongPtr(w, GWL_STYLE) & WS_CHILD)) break;
  }
  return nullptr;
}

void Form::CreateFormWindow() {
  RegisterFormsClasses();
  // A fixed form may still be minimised, but neither sized nor maximised.
  std::uint32_t style = fixedBorder_ ? (WS_CAPTION | WS_SYSMENU | WS_DLGFRAME | WS_MINIMIZEBOX) : WS_OVERLAPPEDWINDOW;
  HWND parent = nullptr;
  if (mdiFrame_) {
    // The frame must have its client window before a child can be made in it. The style set below
    // replaces the one chosen from fixedBorder_.
    if (!mdiFrame_->Loaded()) mdiFrame_->Load();
    parent = mdiFrame_->ClientWindowForChildren();
    style = WS_CHILD | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPSIBLINGS;
  }
  POINT origin{Pixels(left_), Pixels(top_)};
  if (mdiFrame_) origin = mdiFrame_->NewChildOrigin(Pixels(width_), Pixels(height_), origin);
  window_ = CreateWindowEx(0, kFormClass, caption_.c_str(), style, origin.x, origin.y, Pixels(width_),
                           Pixels(height_), parent, nullptr, nullptr, this);
}

void Form::Load() {
  if (window_ || FormsRt().ended) return;
  CreateFormWindow();
  if (!window_) return;
  FormsRt().loaded.push_back(this);
  RebuildMenus();
  for (Control* c : std::vector<Control*>(controls_)) c->CreateWindowOf(window_);
  for (Control* c : std::vector<Control*>(controls_)) c->FormResized();
  AfterCreate();
  for (FormTimer* t : timers_) t->Start();
  FollowWindowRect();
  // The event comes when windows, menus and timers are in place, but before Show puts the window
  // on the screen. The handler may unload the form again, which Show checks for.
  if (OnLoad) OnLoad();
  PublishInstanceTitles();
}

void Form::RebuildMenus() {
  if (!window_ || mdiFrame_) return;
  bool any = false;
  for (MenuItem* m : menus_) any = any || m->Visible();
  HMENU old = GetMenu(window_);
  if (!any) {
    if (old) {
      SetMenu(window_, nullptr);
      DestroyMenu(old);
    }
    return;
  }
  HMENU bar = CreateMenu();
  AppendItems(bar, menus_);
  // The new bar is attached before the old one is destroyed, so the window does not refer to a
  // dead menu in between.
  SetMenu(window_, bar);
  if (old) DestroyMenu(old);
  DrawMenuBar(window_);
}

bool Form::Unload(int mode) {
  // unloading_ turns away a second Unload made from one of the two events below.
  if (!window_ || unloading_) return false;
  unloading_ = true;
  int cancel = 0;
  if (OnQueryUnload) OnQueryUnload(cancel, mode);
  if (cancel == 0 && OnUnload) OnUnload(cancel);
  unloading_ = false;
  // If the first event leaves cancel at 1, the second is skipped, the window stays and the result
  // is false. If the window went during an event without a cancel, the result is true and nothing
  // is left to do.
  if (cancel != 0 || !window_) return cancel == 0;
  // The children of an MDI frame go with it.
  unloadingChildren_ = true;
  // DestroyWindows takes a child out of FormsRt().loaded, so a copy is walked. While
  // unloadingChildren_ is set, a child that goes does not call ActiveChildClosed on this frame.
  for (Form* f : std::vector<Form*>(FormsRt().loaded)) {
    if (f->MdiFrame() == this && f->Loaded()) f->Unload(kUnloadByMdiFrame);
  }
  unloadingChildren_ = false;
  DestroyWindows();
  return true;
}

void Form::DestroyWithoutEvents() { DestroyWindows(); }

void Form::DestroyWindows() {
  if (!window_) return;
  for (FormTimer* t : timers_) t->Stop();
  for (Control* c : controls_) c->DestroyWindowOf();
  CloseBatchDc();
  HWND w = window_;
  const bool hadFocus = GetFocus() && (GetFocus() == w || IsChild(w, GetFocus()));
  // Cleared before DestroyWindow: a nested call then returns at the top, FormProc stops handing
  // over messages, and the condition of a modal loop turns false.
  window_ = nullptr;
  shown_ = false;
  if (modalDepth_ > 0) WakeModalLoop();
  lastFocus_ = nullptr;
  auto& loaded = FormsRt().loaded;
  loaded.erase(std::remove(loaded.begin(), loaded.end(), this), loaded.end());
  SetWindowLongPtr(w, GWLP_USERDATA, 0);
  if (IsWindow(w)) DestroyWindow(w);
  if (mdiFrame_ && mdiFrame_->Loaded()) {
    mdiFrame_->ChildLayoutChanged();
    if (hadFocus && !mdiFrame_->unloadingChildren_ && !FormsRt().ended) mdiFrame_->ActiveChildClosed();
  }
  PublishInstanceTitles();
}

bool Form::Visible() const { return window_ && IsWindowVisible(window_); }

void Form::Show(int mode) {
  if (FormsRt().ended) return;
  if (!window_) Load();
  if (!window_) return;
  // A form already up modally is not shown modally a second time.
  bool modal = mode == kModal && modalDepth_ == 0;
  if (modal) TieToOwner(true);
  shown_ = true;
  // The first top-level form of a program started maximized shows so.
  if (FormsRt().startMaximized && !modal && !mdiFrame_) {
    FormsRt().startMaximized = false;
    windowState_ = kStateMaximized;
  }
  int command = windowState_ == kStateMinimized && NotificationAreaAvailable() ? SW_MINIMIZE
                : windowState_ == kStateMaximized ? SW_SHOWMAXIMIZED
                                                  : SW_SHOW;
  ShowWindow(window_, command);
  if (mdiFrame_) mdiFrame_->ChildLayoutChanged();
  Activate();
  if (modal) {
    // Blocks until the form is hidden or unloaded, or the program ends. If the window is gone,
    // TieToOwner returns without doing anything.
    RunModalLoop();
    TieToOwner(false);
  }
}

void Form::TieToOwner(bool tie) {
  if (!window_ || mdiFrame_) return;
  // Shown modally, the form is a dialog of the form that was active: it
  // stays above that form, and has no minimise or maximise box of its own
  // to hide or grow it behind the forms it shuts out. Afterwards it is a
  // window of its own again: its owner may go before it.
  constexpr std::uint32_t kBoxes = WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  auto style = static_cast<std::uint32_t>(GetWindowLongPtr(window_, GWL_STYLE));
  HWND owner = nullptr;
  if (tie) {
    ownStyleBoxes_ = style & kBoxes;
    style &= ~kBoxes;
    Form* active = ActiveForm();
    // A child window cannot own another window, so for an active MDI child its frame becomes the
    // owner.
    if (active && active != this) owner = active->MdiFrame() ? active->MdiFrame()->Window() : active->Window();
  } else {
    style |= ownStyleBoxes_;
  }
  SetWindowLongPtr(window_, GWL_STYLE, static_cast<std::intptr_t>(style));
  SetWindowLongPtr(window_, GWLP_HWNDPARENT, reinterpret_cast<std::intptr_t>(owner));
}

void Form::Activate() {
  if (!window_) return;
  // Windows sends WM_ACTIVATE to top-level windows, so for an MDI child the focus and the event
  // are handled here; for other forms HandleMessage does it when the message arrives.
  if (mdiFrame_) {
    SetActiveWindow(mdiFrame_->Window());
    mdiFrame_->ChildActivated(this);
    korv::SetFocus(lastFocus_ && IsWindow(lastFocus_) ? lastFocus_ : window_);
    if (OnActivate) OnActivate();
    return;
  }
  SetActiveWindow(window_);
}

void Form::RunModalLoop() {
  // Every other form is shut out while this one is up.
  std::vector<HWND> disabled;
  for (Form* f : FormsRt().loaded) {
    if (f == this || !f->Window() || f->MdiFrame()) continue;
    // Noting just the windows that were enabled keeps nested modal forms in order. If B is modal
    // over A and C over B, C disables B alone; closing C frees B, while A stays shut until B
    // closes.
    if (IsWindowEnabled(f->Window())) {
      EnableWindow(f->Window(), false);
      disabled.push_back(f->Window());
    }
  }
  // Raised before the driver runs, so that Hide or DestroyWindows called from it posts the waking
  // message, and another modal Show of this form does not start a second loop.
  ++modalDepth_;
  bool scripted = RunFormDriver(*this);
  if (UiScriptActive() && window_ && Visible()) {
    // A driver sets off events that are still queued; a scripted form that
    // nobody closes would wait for ever.
    DoEvents();
    if (window_ && Visible()) {
      FormsRt().failures.push_back(scripted ? "form " + name_ + " left open by its driver"
                                            : "unexpected modal form " + name_);
      Hide();
    }
  }
  MSG msg;
  while (window_ && Visible() && !FormsRt().ended) {
    if (GetMessage(&msg, nullptr, 0, 0) == 0) {
      // GetMessage returns 0 for WM_QUIT and takes it off the queue, so it is posted again for the
      // loop outside this one.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    DispatchFormsMessage(msg);
  }
  // The Form object must outlive this loop: its window may be gone by now, but its members are
  // still used.
  --modalDepth_;
  // A window may have been destroyed during the loop, hence IsWindow. Enabling must come before
  // the search below, which passes over disabled forms, such as those an outer modal form still
  // shuts out.
  for (HWND w : disabled) {
    if (IsWindow(w)) EnableWindow(w, true);
  }
  // The form that was active before comes back to the front.
  for (auto it = FormsRt().loaded.rbegin(); it != FormsRt().loaded.rend(); ++it) {
    Form* f = *it;
    if (f != this && f->Visible() && !f->MdiFrame() && IsWindowEnabled(f->Window())) {
      SetActiveWindow(f->Window());
      break;
    }
  }
}

void Form::Hide() {
  if (!window_) return;
  // A minimised window stays where the user can get it back from, unless
  // the desktop has a notification area to bring it back with.
  if (windowState_ == kStateMinimized && !mdiFrame_ && !NotificationAreaAvailable()) return;
  shown_ = false;
  ShowWindow(window_, SW_HIDE);
  // Hiding makes Visible() false, which ends the modal loop once it wakes; the form stays loaded
  // with its controls and timers.
  if (modalDepth_ > 0) WakeModalLoop();
}

void Form::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (window_) SetWindowText(window_, caption.c_str());
  PublishInstanceTitles();
}

void Form::Move(double left, double top, double width, double height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  if (window_) MoveWindow(window_, Pixels(left), Pixels(top), Pixels(width), Pixels(height), true);
}

void Form::FollowWindowRect() {
  if (!window_) return;
  RECT r;
  GetWindowRect(window_, &r);
  if (mdiFrame_) {
    POINT p{r.left, r.top};
    ScreenToClient(GetParent(window_), &p);
    // The right and bottom edges move by the same offset, which keeps the size: with left 300,
    // right 700 and p.x 100, right becomes 500 and the width stays 400.
    r.right += p.x - r.left;
    r.bottom += p.y - r.top;
    r.left = p.x;
    r.top = p.y;
  }
  // Keep the twips the program set while the pixels agree with them.
  if (Pixels(left_) != r.left) left_ = r.left * kTwipsPerPixel;
  // If top_ rounds to pixel 10 and the window is at 10, the exact twips stay; at 12, top_ becomes
  // 12 * kTwipsPerPixel. Without the test, a plain Move would replace the program's values with
  // rounded ones.
  if (Pixels(top_) != r.top) top_ = r.top * kTwipsPerPixel;
  if (Pixels(width_) != r.right - r.left) width_ = (r.right - r.left) * kTwipsPerPixel;
  if (Pixels(height_) != r.bottom - r.top) height_ = (r.bottom - r.top) * kTwipsPerPixel;
}

double Form::ScaleWidth() const {
  if (!window_) return width_;
  RECT r;
  GetClientRect(window_, &r);
  return (r.right - r.left) * kTwipsPerPixel;
}

double Form::ScaleHeight() const {
  if (!window_) return height_;
  RECT r;
  GetClientRect(window_, &r);
  return (r.bottom - r.top) * kTwipsPerPixel;
}

void Form::SetWindowState(int state) {
  windowState_ = state;
  if (mdiFrame_) {
    if (window_) mdiFrame_->ChildStateChanged(this, state);
    FollowWindowRect();
    return;
  }
  // For a window not on the screen the state just rests in windowState_ until Show applies it.
  if (!window_ || !IsWindowVisible(window_)) return;
  if (state == kStateMinimized && !NotificationAreaAvailable()) {
    // The windowing layer takes a minimised window off the screen; without
    // a notification area to bring it back from, the form stays up and is
    // only told it is minimised.
    if (OnResize) OnResize();
    return;
  }
  ShowWindow(window_, state == kStateMinimized ? SW_MINIMIZE : state == kStateMaximized ? SW_SHOWMAXIMIZED : SW_RESTORE);
}

void Form::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (window_) EnableWindow(window_, enabled);
}

void Form::SetMousePointer(int pointer) {
  mousePointer_ = pointer;
  if (window_ && pointer != kPointerDefault) {
    if (void* cursor = CursorForPointer(pointer, mouseIcon_)) SetCursor(static_cast<HCURSOR>(cursor));
  }
}

void Form::MouseEventFor(UINT message, WPARAM wParam, LPARAM lParam) {
  double x = GET_X_LPARAM(lParam) * kTwipsPerPixel;
  double y = GET_Y_LPARAM(lParam) * kTwipsPerPixel;
  int shift = ((wParam & MK_SHIFT) ? kShiftKey : 0) | ((wParam & MK_CONTROL) ? kCtrlKey : 0);
  switch (message) {
    case WM_MOUSEMOVE: {
      int buttons = ((wParam & MK_LBUTTON) ? kLeftButton : 0) | ((wParam & MK_RBUTTON) ? kRightButton : 0) |
                    ((wParam & MK_MBUTTON) ? kMiddleButton : 0);
      if (OnMouseMove) OnMouseMove(buttons, shift, x, y);
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      int button = message == WM_LBUTTONDOWN ? kLeftButton : message == WM_RBUTTONDOWN ? kRightButton : kMiddleButton;
      // mouseButtons_ holds the buttons pressed on this form, and the capture keeps mouse messages
      // coming when the pointer leaves it. With left and right down, releasing left keeps the
      // capture and releasing right ends it.
      mouseButtons_ |= button;
      SetCapture(window_);
      if (OnMouseDown) OnMouseDown(button, shift, x, y);
      break;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      int button = message == WM_LBUTTONUP ? kLeftButton : message == WM_RBUTTONUP ? kRightButton : kMiddleButton;
      // A click needs a press noted here. In a double click the second press arrives as
      // WM_LBUTTONDBLCLK, which sets no bit, so its release raises OnMouseUp but not OnClick.
      bool wasDown = (mouseButtons_ & button) != 0;
      mouseButtons_ &= ~button;
      if (!mouseButtons_ && GetCapture() == window_) ReleaseCapture();
      if (OnMouseUp) OnMouseUp(button, shift, x, y);
      if (wasDown && window_ && OnClick) OnClick();
      break;
    }
    case WM_LBUTTONDBLCLK:
      if (OnDblClick) OnDblClick();
      break;
    default:
      break;
  }
}

// Serves keys that go to the form's own window; keys typed in a control reach the form's events
// through Control::HandleMessage when KeyPreview is set.
void Form::KeyEventFor(UINT message, WPARAM wParam) {
  int shift = CurrentShift();
  if (message == WM_KEYDOWN) {
    int key = static_cast<int>(wParam);
    if (OnKeyDown) OnKeyDown(key, shift);
  } else if (message == WM_KEYUP) {
    int key = static_cast<int>(wParam);
    if (OnKeyUp) OnKeyUp(key, shift);
  } else if (message == WM_CHAR) {
    int ascii = static_cast<int>(wParam);
    if (OnKeyPress) OnKeyPress(ascii);
  }
}

LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Kept for comparison: if window_ differs from self after a handler, the window this message was
  // for is gone.
  HWND self = window_;
  switch (message) {
    case WM_COMMAND: {
      HWND from = reinterpret_cast<HWND>(lParam);
      if (from) {
        // Controls are made without an id, so the sender's window identifies them. With wParam
        // 0x00010064, a control gets code 1 from the high word, while a menu choice looks for
        // command 100 from the low word.
        if (Control* c = ControlOfWindow(from)) c->HandleCommand(HIWORD(wParam));
        return 0;
      }
      if (MenuItem* item = FindCommand(menus_, LOWORD(wParam))) {
        if (item->Enabled() && item->OnClick) item->OnClick();
      }
      return 0;
    }
    case WM_TIMER:
      for (FormTimer* t : std::vector<FormTimer*>(timers_)) {
        if (t->Id() == wParam) {
          t->Fire();
          break;
        }
      }
      return 0;
    case WM_CLOSE:
      // The default procedure would destroy the window outright; returning 0 leaves that to
      // Unload, whose events can cancel it.
      Unload(kUnloadByUser);
      return 0;
    case WM_SIZE:
      // An ordinary size message for a window that is still hidden leaves windowState_ alone, so a
      // state set before Show is not lost.
      if (wParam == SIZE_MINIMIZED) {
        windowState_ = kStateMinimized;
      } else if (wParam == SIZE_MAXIMIZED) {
        windowState_ = kStateMaximized;
      } else if (IsWindowVisible(self) && !(mdiFrame_ && windowState_ == kStateMinimized)) {
        // A minimised child of a frame is an icon the frame moves about;
        // being moved does not restore it.
        windowState_ = kStateNormal;
      }
      FollowWindowRect();
      for (Control* c : std::vector<Control*>(controls_)) c->FormResized();
      AfterCreate();
      if (OnResize) OnResize();
      if (window_ == self && mdiFrame_) mdiFrame_->ChildLayoutChanged();
      return 0;
    case WM_MOVE:
      FollowWindowRect();
      if (mdiFrame_) mdiFrame_->ChildLayoutChanged();
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // Only the form's own bars: a control's bar reports to the control.
      if (!ControlOfWindow(reinterpret_cast<HWND>(lParam))) {
        OwnScrollBarMoved(message == WM_VSCROLL, LOWORD(wParam), static_cast<int>(HIWORD(wParam)));
      }
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        if (OnActivate) OnActivate();
        if (window_ != self) return 0;
        HWND focus = GetFocus();
        if (!focus || !IsChild(self, focus)) {
          // The remembered window may have been destroyed since, so it must still exist and lie
          // inside this form.
          HWND target = lastFocus_ && IsWindow(lastFocus_) && IsChild(self, lastFocus_) ? lastFocus_ : nullptr;
          if (!target) {
            // The first control in tab order that can take the focus.
            Control* first = nullptr;
            for (Control* c : controls_) {
              if (c->Usable() && c->CanTakeFocus() && c->TabStop() &&
                  (!first || c->TabIndex() < first->TabIndex())) {
                first = c;
              }
            }
            if (first) target = first->Window();
          }
          // With no control to take it, the form itself gets the focus, and keys then arrive at
          // KeyEventFor.
          korv::SetFocus(target ? target : self);
        }
      } else {
        HWND focus = GetFocus();
        // The focus is noted while it is still inside the form, so the next activation can put it
        // back.
        if (focus && IsChild(self, focus)) lastFocus_ = focus;
        if (OnDeactivate) OnDeactivate();
      }
      return 0;
    case WM_SETFOCUS:
      return 0;
    case WM_PAINT: {
      // The default procedure validates the window, without which WM_PAINT would keep coming;
      // OnPaint draws after it.
      LRESULT r = DefWindowProc(self, message, wParam, lParam);
      if (window_ == self && OnPaint) OnPaint();
      return r;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_LBUTTONDBLCLK:
      MouseEventFor(message, wParam, lParam);
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      KeyEventFor(message, wParam);
      return 0;
    case WM_SETCURSOR: {
      int pointer = ScreenMousePointer();
      void* icon = nullptr;
      if (pointer == kPointerDefault) {
        pointer = mousePointer_;
        icon = mouseIcon_;
      }
      if (pointer != kPointerDefault) {
        if (void* cursor = CursorForPointer(pointer, icon)) {
          SetCursor(static_cast<HCURSOR>(cursor));
          return 1;
        }
      }
      return DefWindowProc(self, message, wParam, lParam);
    }
    default:
      return DefWindowProc(self, message, wParam, lParam);
  }
}

}  // namespace korv
