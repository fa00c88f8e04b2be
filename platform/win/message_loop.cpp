// The message queue and loop, timers and the default window procedure.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cstring>

#include "platform/win/dc_internal.h"
#include "platform/win/gdi.h"
#include "platform/win/menu.h"
#include "platform/win/window_impl.h"

namespace korv {

namespace {

bool InRange(UINT message, UINT low, UINT high) {
  if (low == 0 && high == 0) return true;
  return message >= low && message <= high;
}

bool IsKeyboardInput(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP ||
         message == WM_CHAR || message == WM_SYSCHAR;
}

bool WindowMatches(HWND msgWindow, HWND filter) {
  if (!filter) return true;
  return msgWindow == filter || IsChild(filter, msgWindow);
}

// Paint messages come when nothing else is queued, parents before children.
HWND FindInvalidWindow(HWND filter, HWND window) {
  if (!IsLive(window) || !(window->style & WS_VISIBLE)) return nullptr;
  if (window->invalid && WindowMatches(window, filter)) return window;
  for (HWND child : window->children) {
    if (HWND found = FindInvalidWindow(filter, child)) return found;
  }
  return nullptr;
}

void FillMessage(MSG* msg, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  msg->hwnd = window;
  msg->message = message;
  msg->wParam = wParam;
  msg->lParam = lParam;
  msg->time = static_cast<std::uint32_t>(ClockMs());
  msg->pt = State().cursorPos;
}

// The window a key typed ahead goes to now: the focus, else the window it
// was typed in while that lives, else the active window.
HWND KeyTargetNow(HWND typedIn) {
  if (HWND focus = GetFocus()) return focus;
  if (IsLive(typedIn)) return typedIn;
  return GetActiveWindow();
}

// A click or move whose window cannot take it now: the window is gone, or
// it or its top-level window is disabled (a button not yet enabled, a main
// window under a modal dialog).
bool PointerInputRefusedNow(const QueuedMessage& queued) {
  if (!queued.fromPointer) return false;
  HWND window = queued.msg.hwnd;
  return !IsLive(window) || !IsWindowEnabled(window) || !IsWindowEnabled(TopLevelOf(window));
}

bool NextMessage(MSG* msg, HWND filter, UINT low, UINT high, bool remove) {
  WinState& state = State();
  for (auto it = state.queue.begin(); it != state.queue.end();) {
    if (it->followsFocus) it->msg.hwnd = KeyTargetNow(it->msg.hwnd);
    if (PointerInputRefusedNow(*it)) {
      it = state.queue.erase(it);
      continue;
    }
    if (!InRange(it->msg.message, low, high) || !WindowMatches(it->msg.hwnd, filter)) {
      ++it;
      continue;
    }
    if (!remove) {
      *msg = it->msg;
      return true;
    }
    QueuedMessage taken = *it;
    state.queue.erase(it);
    NoteInputTaken(taken);
    if (taken.focusFirst) FocusForClick(taken.focusFirst);
    if (GiveKeyToOpenMenu(taken.msg)) {
      // The menu may have chosen a command, posted ahead of the rest.
      it = state.queue.begin();
      continue;
    }
    *msg = taken.msg;
    return true;
  }
  if (state.quitPending && InRange(WM_QUIT, low, high)) {
    FillMessage(msg, nullptr, WM_QUIT, static_cast<WPARAM>(state.quitCode), 0);
    if (remove) state.quitPending = false;
    return true;
  }
  if (InRange(WM_PAINT, low, high)) {
    std::vector<HWND> tops = state.topLevel;
    for (HWND top : tops) {
      if (HWND invalid = FindInvalidWindow(filter, top)) {
        FillMessage(msg, invalid, WM_PAINT, 0, 0);
        return true;
      }
    }
  }
  if (InRange(WM_TIMER, low, high)) {
    std::int64_t now = ClockMs();
    for (TimerRecord& timer : state.timers) {
      if (timer.due > now || (timer.window && !WindowMatches(timer.window, filter))) continue;
      FillMessage(msg, timer.window, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.procedure));
      if (remove) timer.due = now + timer.elapseMs;
      return true;
    }
  }
  return false;
}

}  // namespace

void PumpToolkit() {
  EnsureApplication();
  {
    ToolkitEventsScope realInput;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  BuryWidgets();
}

namespace {

// Queues input for `window` behind what is queued already.
void QueueInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, HeldModifiers held, bool followsFocus,
                bool fromPointer, HWND focusFirst = nullptr) {
  if (window && !IsLive(window)) return;
  QueuedMessage queued;
  FillMessage(&queued.msg, window, message, wParam, lParam);
  queued.held = held;
  queued.followsFocus = followsFocus;
  queued.fromPointer = fromPointer;
  queued.focusFirst = focusFirst;
  State().queue.push_back(queued);
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
}

}  // namespace

void PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, HeldModifiers held) {
  QueueInput(window, message, wParam, lParam, held, false, false);
}

void PostPointerInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, HeldModifiers held,
                      HWND focusFirst) {
  QueueInput(window, message, wParam, lParam, held, false, true, focusFirst);
}

void PostKeyInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, HeldModifiers held) {
  QueueInput(window, message, wParam, lParam, held, true, false);
}

void GiveQueuedKeysToOpenMenu() {
  WinState& state = State();
  while (!state.queue.empty() && IsKeyboardInput(state.queue.front().msg.message)) {
    QueuedMessage taken = state.queue.front();
    state.queue.pop_front();
    NoteInputTaken(taken);
    if (!GiveKeyToOpenMenu(taken.msg)) {
      // No menu open any more: the key is the window's after all.
      state.queue.push_front(taken);
      return;
    }
  }
}

bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window && !IsLive(window)) return false;
  // The system hands out posted messages before input, in the order they
  // were posted. Programs rely on it: a command that posts its follow-up
  // (the tool it moves on to, the snap mode that tool picks with) has it
  // run before a click the user made meanwhile, and a command chosen in a
  // menu comes after what the program posted before it, so the user's
  // choice is the one that stays.
  std::deque<QueuedMessage>& queue = State().queue;
  auto firstInput = std::find_if(queue.begin(), queue.end(), [](const QueuedMessage& q) { return !q.posted; });
  QueuedMessage queued;
  FillMessage(&queued.msg, window, message, wParam, lParam);
  queued.posted = true;
  queue.insert(firstInput, queued);
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
  return true;
}

bool PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return false;
  PumpToolkit();
  return NextMessage(msg, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0);
}

int GetMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
  if (!msg) return -1;
  EnsureApplication();
  for (;;) {
    PumpToolkit();
    if (NextMessage(msg, window, filterMin, filterMax, true)) return msg->message == WM_QUIT ? 0 : 1;
    // Nothing to do: sleep in the toolkit until input arrives or the next
    // timer is due.
    std::int64_t next = -1;
    for (const TimerRecord& timer : State().timers) {
      if (next < 0 || timer.due < next) next = timer.due;
    }
    QTimer wake;
    wake.setSingleShot(true);
    if (next >= 0) wake.start(static_cast<int>(std::clamp<std::int64_t>(next - ClockMs(), 0, 60000)));
    ToolkitEventsScope realInput;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

bool TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return false;
  unsigned vk = static_cast<unsigned>(msg->wParam);
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool control = GetKeyState(VK_CONTROL) < 0;
  int ch = -1;
  if (vk >= 'A' && vk <= 'Z') {
    ch = control ? static_cast<int>(vk - 'A' + 1) : static_cast<int>(shift ? vk : vk - 'A' + 'a');
  } else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
    ch = static_cast<int>('0' + (vk - VK_NUMPAD0));
  } else if (vk >= '0' && vk <= '9' && !control) {
    static const char shifted[] = ")!@#$%^&*(";
    ch = shift ? shifted[vk - '0'] : static_cast<int>(vk);
  } else {
    switch (vk) {
      case VK_BACK:
        ch = 8;
        break;
      case VK_TAB:
        ch = 9;
        break;
      case VK_RETURN:
        ch = 13;
        break;
      case VK_ESCAPE:
        ch = 27;
        break;
      case VK_SPACE:
        ch = ' ';
        break;
      case VK_OEM_COMMA:
        ch = shift ? '<' : ',';
        break;
      case VK_OEM_PERIOD:
        ch = shift ? '>' : '.';
        break;
      case VK_OEM_MINUS:
        ch = shift ? '_' : '-';
        break;
      case VK_OEM_5:
        ch = control ? 28 : (shift ? '|' : '\\');
        break;
      case VK_MULTIPLY:
        ch = '*';
        break;
      case VK_ADD:
        ch = '+';
        break;
      case VK_SUBTRACT:
        ch = '-';
        break;
      case VK_DECIMAL:
        ch = '.';
        break;
      case VK_DIVIDE:
        ch = '/';
        break;
      default:
        break;
    }
  }
  if (ch < 0) return false;
  QueuedMessage charMsg{*msg, {}};
  charMsg.msg.message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  charMsg.msg.wParam = static_cast<WPARAM>(ch);
  State().queue.push_front(charMsg);
  return true;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    ++State().procedureDepth;
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    --State().procedureDepth;
    return 0;
  }
  if (!IsLive(msg->hwnd)) return 0;
  if (msg->message >= WM_MOUSEMOVE && msg->message <= WM_MBUTTONDBLCLK && State().capture != msg->hwnd) {
    SendMessage(msg->hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(msg->hwnd), MAKELPARAM(1, msg->message));
    if (!IsLive(msg->hwnd)) return 0;
  }
  LRESULT result = SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  // A paint handler that did not validate its window would be asked again
  // and again; the area counts as painted.
  if (msg->message == WM_PAINT && IsLive(msg->hwnd)) msg->hwnd->invalid = false;
  return result;
}

void PostQuitMessage(int exitCode) {
  WinState& state = State();
  state.quitPending = true;
  state.quitCode = exitCode;
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
}

std::uint32_t GetTickCount() { return static_cast<std::uint32_t>(ClockMs()); }

std::uintptr_t SetTimer(HWND window, std::uintptr_t id, UINT elapseMs, TIMERPROC procedure) {
  WinState& state = State();
  if (window && !IsLive(window)) return 0;
  if (!window) id = ++state.nextTimerId;
  for (TimerRecord& timer : state.timers) {
    if (timer.window == window && timer.id == id) {
      timer.elapseMs = elapseMs;
      timer.procedure = procedure;
      timer.due = ClockMs() + elapseMs;
      return id ? id : 1;
    }
  }
  state.timers.push_back({window, id, elapseMs, procedure, ClockMs() + elapseMs});
  return id ? id : 1;
}

bool KillTimer(HWND window, std::uintptr_t id) {
  WinState& state = State();
  auto it = std::find_if(state.timers.begin(), state.timers.end(),
                         [&](const TimerRecord& t) { return t.window == window && t.id == id; });
  if (it == state.timers.end()) return false;
  state.timers.erase(it);
  // A WM_TIMER already taken from the queue is not taken back; none is
  // queued, timers are made when the queue is read.
  return true;
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsLive(window)) return 0;
  switch (message) {
    case WM_NCCREATE:
      return 1;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        HMENU system = GetSystemMenu(window, false);
        if (system && (GetMenuState(system, SC_CLOSE, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED))) return 0;
        SendMessage(window, WM_CLOSE, 0, 0);
      }
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4 closes the top-level window.
      if (wParam == VK_F4) PostMessage(TopLevelOf(window), WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSCHAR:
      // Alt and a letter no control took: the menu bar's access key.
      OpenMenuBarItem(TopLevelOf(window), static_cast<unsigned>(wParam));
      return 0;
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      window->text = text ? text : "";
      if (window->frame) window->frame->setWindowTitle(ToQt(window->text));
      if (window->childFrame) window->childFrame->update();
      return 1;
    }
    case WM_GETTEXT: {
      char* buffer = reinterpret_cast<char*>(lParam);
      if (!buffer || wParam == 0) return 0;
      std::size_t length = std::min(window->text.size(), static_cast<std::size_t>(wParam - 1));
      std::memcpy(buffer, window->text.data(), length);
      buffer[length] = '\0';
      return static_cast<LRESULT>(length);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(window->text.size());
    case WM_ERASEBKGND: {
      HBRUSH brush = window->classBackground;
      if (!brush) return 0;
      RECT client;
      GetClientRect(window, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        HWND focus = GetFocus();
        if (!focus || TopLevelOf(focus) != window) SetFocus(window);
      }
      return 0;
    case WM_SETCURSOR: {
      // A child asks its parent first, which may set the cursor for it.
      if ((window->style & WS_CHILD) && window->parent) {
        if (SendMessage(window->parent, WM_SETCURSOR, wParam, lParam)) return 1;
      }
      // Only the window under the mouse takes its class cursor; a parent
      // asked on a child's behalf leaves it to the child.
      if (reinterpret_cast<HWND>(wParam) == window && window->classCursor) {
        SetCursor(window->classCursor);
        return 1;
      }
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace korv
