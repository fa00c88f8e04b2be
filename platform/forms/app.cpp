#include "platform/forms/app.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string_view>

#include "platform/forms/control.h"
#include "platform/forms/form.h"
#include "platform/forms/forms_event_loop.h"
#include "platform/forms/forms_state.h"
#include "platform/forms/mdi_form.h"
#include "platform/forms/standard_controls.h"
#include "platform/forms/tray_icon.h"
#include "platform/process/process.h"
#include "platform/text/mnemonic.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"

namespace korv {

FormsState& FormsRt() {
  // Made after the windowing layer's own state and never destroyed: the
  // event loop's window and notifiers must not outlive what they belong to
  // when the process ends.
  static FormsState* state = [] {
    (void)GetTickCount();
    return new FormsState();
  }();
  return *state;
}

void EnsureForms() {
  FormsState& s = FormsRt();
  if (s.initialised) return;
  s.initialised = true;
  RegisterFormsClasses();
}

std::int64_t FormsNowMs() {
  FormsState& s = FormsRt();
  std::uint32_t tick = GetTickCount();
  if (tick < s.lastTick) s.clockHigh += std::int64_t{1} << 32;
  s.lastTick = tick;
  return s.clockHigh + tick;
}

void NoteTimerArmed(std::uint64_t key, int intervalMs) {
  FormsRt().timerDue[key] = {FormsNowMs() + intervalMs, intervalMs};
}

void NoteTimerDisarmed(std::uint64_t key) { FormsRt().timerDue.erase(key); }

void InitForms(int argc, char** argv, const std::string& exeName) {
  InitWindowing(argc, argv);
  EnsureForms();
  FormsState& s = FormsRt();
  s.app.ExeName = exeName;
  s.app.Title = exeName;
  std::string command;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command += ' ';
    command += argv[i];
  }
  s.command = command;
  s.ended = false;
  s.printer = PrinterObject();
  // Asked for by the program that started this one; the request is this
  // program's alone, so a program started from here does not inherit it.
  const char* startWindow = std::getenv(kStartWindowVariable);
  s.startMaximized = startWindow && std::string_view(startWindow) == "maximized";
  unsetenv(kStartWindowVariable);
  // A record made before (under another Windows directory) is given up.
  ReleaseInstanceRecord();
  if (argc > 0 && argv[0]) {
    std::error_code ec;
    auto path = std::filesystem::absolute(argv[0], ec).parent_path();
    s.app.Path = path.string();
  }
  PublishInstanceTitles();
}

AppInfo& App() { return FormsRt().app; }

void SetAppTitle(const std::string& title) {
  FormsRt().app.Title = title;
  PublishInstanceTitles();
}

const std::string& Command() { return FormsRt().command; }

double ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN) * static_cast<double>(kTwipsPerPixel); }
double ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN) * static_cast<double>(kTwipsPerPixel); }

int ScreenMousePointer() { return FormsRt().screenPointer; }

void SetScreenMousePointer(int pointer) {
  FormsRt().screenPointer = pointer;
  if (void* cursor = CursorForPointer(pointer == kPointerDefault ? kPointerArrow : pointer, nullptr)) {
    SetCursor(static_cast<HCURSOR>(cursor));
  }
}

void* CursorForPointer(int pointer, void* customIcon) {
  switch (pointer) {
    case kPointerArrow:
      return LoadCursor(nullptr, ResourceRef(IDC_ARROW));
    case kPointerCross:
      return LoadCursor(nullptr, ResourceRef(IDC_CROSS));
    case kPointerIBeam:
      return LoadCursor(nullptr, ResourceRef(IDC_IBEAM));
    case kPointerHourglass:
      return LoadCursor(nullptr, ResourceRef(IDC_WAIT));
    case kPointerCustom:
      return customIcon;
    default:
      return nullptr;
  }
}

int CurrentShift() {
  return (GetKeyState(VK_SHIFT) < 0 ? kShiftKey : 0) | (GetKeyState(VK_CONTROL) < 0 ? kCtrlKey : 0) |
         (GetKeyState(VK_MENU) < 0 ? kAltKey : 0);
}

std::vector<Form*> LoadedForms() { return FormsRt().loaded; }

Form* FormOfWindow(HWND window) {
  for (HWND w = window; w; w = GetParent(w)) {
    for (Form* f : FormsRt().loaded) {
      if (f->Window() == w) return f;
    }
    if (!(GetWindowLongPtr(w, GWL_STYLE) & WS_CHILD)) break;
  }
  return nullptr;
}

Form* ActiveForm() {
  Form* f = FormOfWindow(GetActiveWindow());
  if (!f) {
    HWND focus = GetFocus();
    f = FormOfWindow(focus);
  }
  return f;
}

int MsgBox(const std::string& text, unsigned style, const std::string& caption) {
  Form* owner = ActiveForm();
  std::string title = caption.empty() ? App().Title : caption;
  // Timers, serial and socket events go on while the box is up.
  return RunWhileModal([&] {
    return MessageBox(owner ? owner->Window() : nullptr, text.c_str(), title.c_str(), style);
  });
}

void Beep() { MessageBeep(MB_BEEP_DEFAULT); }

namespace {

// Whether Tab stops at `option`: an option group is one stop, at its
// chosen button (at its first when none is chosen); the arrows move
// within the group.
bool IsGroupsTabStop(Form& form, Control* option) {
  Control* first = nullptr;
  for (Control* c : form.Controls()) {
    if (!c->IsOptionButton() || c->Container() != option->Container() || !c->Usable()) continue;
    if (static_cast<OptionButton*>(c)->Value()) return c == option;
    if (!first) first = c;
  }
  return first == option;
}

// The controls of a form in tab order: TabIndex, then declaration order.
std::vector<Control*> TabOrder(Form& form) {
  std::vector<Control*> order;
  for (Control* c : form.Controls()) {
    if (!c->Usable() || !c->CanTakeFocus() || !c->TabStop()) continue;
    if (c->IsOptionButton() && !IsGroupsTabStop(form, c)) continue;
    order.push_back(c);
  }
  std::stable_sort(order.begin(), order.end(), [](Control* a, Control* b) { return a->TabIndex() < b->TabIndex(); });
  return order;
}

void MoveFocusByTab(Form& form, Control* from, bool backwards) {
  std::vector<Control*> order = TabOrder(form);
  if (order.empty()) return;
  auto it = std::find(order.begin(), order.end(), from);
  std::size_t at = it == order.end() ? (backwards ? 0 : order.size() - 1) : static_cast<std::size_t>(it - order.begin());
  std::size_t next = backwards ? (at + order.size() - 1) % order.size() : (at + 1) % order.size();
  Control* target = order[next];
  if (target->SetFocus()) {
    // A text box reached by Tab shows its whole text selected.
    if (auto* text = dynamic_cast<TextBox*>(target)) {
      text->SetSelStart(0);
      text->SetSelLength(static_cast<int>(text->Text().size()));
    }
  }
}

void MoveInOptionGroup(Form& form, Control* from, bool backwards) {
  std::vector<Control*> group;
  for (Control* c : form.Controls()) {
    if (c->IsOptionButton() && c->Container() == from->Container() && c->Usable()) group.push_back(c);
  }
  auto it = std::find(group.begin(), group.end(), from);
  if (it == group.end() || group.size() < 2) return;
  std::size_t at = static_cast<std::size_t>(it - group.begin());
  std::size_t next = backwards ? (at + group.size() - 1) % group.size() : (at + 1) % group.size();
  auto* option = static_cast<OptionButton*>(group[next]);
  option->SetFocus();
  option->SetValue(true);
}

CommandButton* FindButton(Form& form, bool wantDefault) {
  for (Control* c : form.Controls()) {
    if (!c->IsCommandButton() || !c->Usable()) continue;
    auto* b = static_cast<CommandButton*>(c);
    if (wantDefault ? b->Default() : b->Cancel) return b;
  }
  return nullptr;
}

// The caption of a control that Alt and its marked letter click.
std::string_view ClickableCaption(Control* control) {
  if (auto* button = dynamic_cast<CommandButton*>(control)) return button->Caption();
  if (auto* box = dynamic_cast<CheckBox*>(control)) return box->Caption();
  if (auto* option = dynamic_cast<OptionButton*>(control)) return option->Caption();
  return {};
}

// Alt and a letter marked in a button's caption: the button takes the focus
// and is clicked, as a click of the mouse does. It comes in its turn among
// the keys typed ahead, so a button enabled by the keys before it is
// pressed. True when a usable control of the form marks the letter.
bool FormMnemonic(Form& form, unsigned ch) {
  for (Control* c : form.Controls()) {
    if (!c->Usable() || !c->Window() || !MarksMnemonic(ClickableCaption(c), ch)) continue;
    c->SetFocus();
    // The focus handlers may have unloaded the form.
    if (c->Window()) SendMessage(c->Window(), BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

// Ctrl+F6 and Ctrl+Tab, with Shift backwards, move between the children of
// a multiple-document frame, from the frame or any of its children. True
// when the key was used up.
bool MdiKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || (msg.wParam != VK_F6 && msg.wParam != VK_TAB)) return false;
  int shift = CurrentShift();
  if ((shift & (kCtrlKey | kAltKey)) != kCtrlKey) return false;
  Form* form = FormOfWindow(msg.hwnd);
  if (form && form->MdiFrame()) form = form->MdiFrame();
  auto* frame = dynamic_cast<MdiForm*>(form);
  if (!frame || !frame->Window() || !IsWindowEnabled(frame->Window())) return false;
  frame->ActivateNextChild((shift & kShiftKey) != 0);
  return true;
}

// The form keys: Tab moves the focus, Enter presses the focused or the
// default button, Esc the cancel button, arrows move within an option
// group, Alt and a marked letter clicks its button. True when the key was used up.
bool FormKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSCHAR) return false;
  Form* form = FormOfWindow(msg.hwnd);
  if (!form || !form->Window() || !IsWindowEnabled(form->Window())) return false;
  if (msg.message == WM_SYSCHAR) return FormMnemonic(*form, static_cast<unsigned>(msg.wParam));
  Control* control = form->ControlOfWindow(msg.hwnd);
  int shift = CurrentShift();
  switch (msg.wParam) {
    case VK_TAB:
      if (control && control->WantsTab()) return false;
      if (shift & (kCtrlKey | kAltKey)) return false;
      MoveFocusByTab(*form, control, (shift & kShiftKey) != 0);
      return true;
    case VK_RETURN: {
      if (control && control->IsCommandButton()) {
        static_cast<CommandButton*>(control)->Press();
        return true;
      }
      if (CommandButton* def = FindButton(*form, true)) {
        def->Press();
        return true;
      }
      return false;
    }
    case VK_ESCAPE:
      if (CommandButton* cancel = FindButton(*form, false)) {
        cancel->Press();
        return true;
      }
      return false;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      if (control && control->IsOptionButton()) {
        MoveInOptionGroup(*form, control, msg.wParam == VK_LEFT || msg.wParam == VK_UP);
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace

void DispatchFormsMessage(MSG& msg) {
  // Every event of a form program passes here: one whose handler runs out
  // of memory ends with the box, and the program goes on.
  try {
    if (MdiKey(msg) || FormKey(msg)) return;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  } catch (const std::bad_alloc&) {
    MsgBox(kNotEnoughMemoryText, kMsgOkOnly | kMsgCritical);
  }
}

void DoEvents() {
  MSG msg;
  // Bounded: a timer of 0 ms would keep the pump busy for ever.
  for (int i = 0; i < 10000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    DispatchFormsMessage(msg);
  }
}

void PaintPending() {
  MSG msg;
  for (int i = 0; i < 10000 && PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i) {
    DispatchFormsMessage(msg);
  }
}

void End() {
  FormsState& s = FormsRt();
  if (s.ended) return;
  s.ended = true;
  for (TrayIcon* icon : std::vector<TrayIcon*>(s.trayIcons)) icon->Remove();
  for (auto it = s.loaded.rbegin(); it != s.loaded.rend(); it = s.loaded.rbegin()) {
    (*it)->DestroyWithoutEvents();
    if (s.loaded.empty()) break;
  }
  ReleaseInstanceRecord();
  PostQuitMessage(0);
}

bool Ended() { return FormsRt().ended; }

int RunForms() {
  EndOfStartUp();
  FormsState& s = FormsRt();
  MSG msg;
  while (!s.ended && !s.loaded.empty()) {
    if (GetMessage(&msg, nullptr, 0, 0) == 0) break;
    DispatchFormsMessage(msg);
  }
  // The quit End posted has done its work.
  while (PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  ReleaseInstanceRecord();
  return 0;
}

EventLoop& FormsEventLoop() {
  FormsState& s = FormsRt();
  if (!s.loop) s.loop = std::make_unique<FormsLoop>();
  return *s.loop;
}

}  // namespace korv
