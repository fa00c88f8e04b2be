// Input from the toolkit turned into queued messages, mouse capture, the
// cursor position and the key state.
#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "platform/win/window_impl.h"

namespace korv {

namespace {

// The point of `rect` nearest to `p` (its right and bottom edges are
// outside it): where a cursor confined to `rect` goes.
POINT NearestInside(POINT p, const RECT& rect) {
  return {std::clamp(p.x, rect.left, std::max(rect.left, rect.right - 1)),
          std::clamp(p.y, rect.top, std::max(rect.top, rect.bottom - 1))};
}

bool SamePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

struct KeyMap {
  int qtKey;
  unsigned vk;
};

const KeyMap kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},        {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},  {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},      {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},    {Qt::Key_PageUp, VK_PRIOR},   {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},        {Qt::Key_Home, VK_HOME},      {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},          {Qt::Key_Right, VK_RIGHT},    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT},  {Qt::Key_Delete, VK_DELETE},  {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Less, VK_OEM_COMMA}, {Qt::Key_Period, VK_OEM_PERIOD}, {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Minus, VK_OEM_MINUS}, {Qt::Key_Underscore, VK_OEM_MINUS}, {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5},
};

// The keypad's own keys, told apart from the main keyboard's.
unsigned KeypadKeyOf(int qtKey) {
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return VK_NUMPAD0 + static_cast<unsigned>(qtKey - Qt::Key_0);
  switch (qtKey) {
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    case Qt::Key_Period: return VK_DECIMAL;
    case Qt::Key_Comma: return VK_DECIMAL;
    case Qt::Key_Slash: return VK_DIVIDE;
    default: return 0;
  }
}

unsigned VirtualKeyOf(int qtKey) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<unsigned>('A' + (qtKey - Qt::Key_A));
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<unsigned>('0' + (qtKey - Qt::Key_0));
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return VK_F1 + static_cast<unsigned>(qtKey - Qt::Key_F1);
  for (const KeyMap& k : kKeys) {
    if (k.qtKey == qtKey) return k.vk;
  }
  return 0;
}

int QtKeyOf(unsigned vk) {
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + static_cast<int>(vk - 'A');
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + static_cast<int>(vk - '0');
  if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
  for (const KeyMap& k : kKeys) {
    if (k.vk == vk) return k.qtKey;
  }
  return Qt::Key_unknown;
}

Qt::KeyboardModifiers CurrentModifiers() {
  Qt::KeyboardModifiers modifiers;
  if (GetKeyState(VK_SHIFT) < 0) modifiers |= Qt::ShiftModifier;
  if (GetKeyState(VK_CONTROL) < 0) modifiers |= Qt::ControlModifier;
  if (GetKeyState(VK_MENU) < 0) modifiers |= Qt::AltModifier;
  return modifiers;
}

HeldModifiers HeldFrom(Qt::KeyboardModifiers modifiers) {
  return {true, (modifiers & Qt::ShiftModifier) != 0, (modifiers & Qt::ControlModifier) != 0,
          (modifiers & Qt::AltModifier) != 0};
}

unsigned MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  unsigned keys = 0;
  if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
  if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) keys |= MK_CONTROL;
  return keys;
}

UINT MouseMessage(QEvent::Type type, Qt::MouseButton button, bool doubleClicks) {
  int base;
  switch (button) {
    case Qt::LeftButton:
      base = 0;
      break;
    case Qt::RightButton:
      base = 1;
      break;
    case Qt::MiddleButton:
      base = 2;
      break;
    default:
      return 0;
  }
  UINT down = WM_LBUTTONDOWN + static_cast<UINT>(base) * 3;
  switch (type) {
    case QEvent::MouseButtonPress:
      return down;
    case QEvent::MouseButtonRelease:
      return down + 1;
    case QEvent::MouseButtonDblClick:
      return doubleClicks ? down + 2 : down;
    default:
      return 0;
  }
}

// Once the keyboard is used in a window, it shows which control has the
// focus (a button's focus frame), as the system shows its focus rectangles
// from the first key on: a person working without the mouse sees where
// Tab and the arrows took them. The toolkit shows them only for focus moved
// by its own Tab handling, and this layer moves the focus itself.
void ShowFocusCues(QWidget* widget) {
  QWidget* top = widget->window();
  if (!top || top->testAttribute(Qt::WA_KeyboardFocusChange)) return;
  top->setAttribute(Qt::WA_KeyboardFocusChange);
  if (QWidget* focus = top->focusWidget()) focus->update();
}

class InputRouter : public QObject {
 public:
  // Nothing may be thrown through the toolkit's event loop: an input whose
  // routing runs out of memory is dropped, and a frame's change of size or
  // place is left to the toolkit as it would be anyway.
  bool eventFilter(QObject* object, QEvent* event) override {
    try {
      return Route(object, event);
    } catch (const std::bad_alloc&) {
      const QEvent::Type type = event->type();
      return type != QEvent::Resize && type != QEvent::Move && type != QEvent::WindowStateChange;
    }
  }

 private:
  bool Route(QObject* object, QEvent* event) {
    WinState& state = State();
    if (event->type() == QEvent::FocusIn) {
      // The focus change signal that follows does not tell why.
      state.focusByClick = !state.replaying && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
      return false;
    }
    if (state.replaying) return false;
    if (event->type() == QEvent::FocusOut && HoldsHalfTakenClick(object, static_cast<QFocusEvent*>(event))) {
      return true;
    }
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove: {
        const bool routed = RouteMouse(object, static_cast<QMouseEvent*>(event));
        FocusForUnqueuedClick();
        return routed;
      }
      case QEvent::Wheel:
        FocusForUnqueuedClick();
        return false;
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        return RouteKey(object, static_cast<QKeyEvent*>(event));
      case QEvent::ShortcutOverride:
        return KeepAltKeyForQueue(object, static_cast<QKeyEvent*>(event));
      case QEvent::Close:
        return RouteClose(object, static_cast<QCloseEvent*>(event));
      case QEvent::Resize:
      case QEvent::Move:
      case QEvent::WindowStateChange:
        if (object->isWidgetType() && static_cast<QWidget*>(object)->isWindow()) {
          for (HWND window : State().topLevel) {
            if (window->frame != object) continue;
            if (event->type() == QEvent::WindowStateChange) {
              FrameStateChangedByUser(window);
            } else {
              FrameChangedByUser(window);
            }
            break;
          }
        }
        return false;
      default:
        return false;
    }
  }

  // A button the program has given its press, its release still queued,
  // when the toolkit reads a press elsewhere: the toolkit takes the focus
  // away as it reads that press, and a button losing the focus lets go of
  // its press, so its click would come to nothing. The system moves the
  // focus only when the program takes the later press, after the release;
  // the layer hands the toolkit's focus back at once, so the button keeps
  // its press through the toolkit's brief change.
  static bool HoldsHalfTakenClick(QObject* object, QFocusEvent* event) {
    auto* button = qobject_cast<QAbstractButton*>(object);
    return button != nullptr && button->isDown() && event->reason() == Qt::MouseFocusReason;
  }

  // A press the toolkit gave a widget the focus for but that does not go
  // through the queue (a child window's caption, a control's pop-up): the
  // focus follows at once.
  static void FocusForUnqueuedClick() {
    if (HWND window = std::exchange(State().clickFocus, nullptr)) FocusForClick(window);
  }

  // A control's pop-up of the toolkit's own (a combo box's dropped list)
  // is a window of its own: its mouse and keys are the toolkit's to handle,
  // as the system's list handles them, and its choice reaches the program
  // through the control's notifications.
  static bool InPopupOfControl(QWidget* widget, HWND window) {
    HWND top = TopLevelOf(window);
    return IsLive(top) && widget->window() != top->frame;
  }

  bool RouteMouse(QObject* object, QMouseEvent* event) {
    // The caption and border of a document window are the layer's own:
    // the toolkit hands them their mouse.
    if (IsChildFrame(object)) return false;
    auto* widget = qobject_cast<QWidget*>(object);
    HWND window = widget ? WindowFromWidget(widget) : nullptr;
    if (!window || InPopupOfControl(widget, window)) return false;
    QPoint local = widget->mapTo(window->widget, event->position().toPoint());
    POINT screen{local.x(), local.y()};
    ClientToScreen(window, &screen);
    WinState& state = State();
    if (state.cursorClipped) {
      // A confined cursor is put back inside its rectangle.
      const POINT inside = NearestInside(screen, state.cursorClip);
      if (!SamePoint(inside, screen)) {
        screen = inside;
        QCursor::setPos(screen.x, screen.y);
      }
    }
    state.cursorPos = screen;
    HWND target = IsLive(state.capture) ? state.capture : window;
    // Whether a disabled window takes it is judged when the program takes
    // it from the queue: the input before it may enable the window.
    UINT message = event->type() == QEvent::MouseMove
                       ? WM_MOUSEMOVE
                       : MouseMessage(event->type(), event->button(),
                                      (target->classStyle & CS_DBLCLKS) || target->control);
    if (!message) return true;
    POINT client = screen;
    ScreenToClient(target, &client);
    HWND focusFirst = message == WM_MOUSEMOVE ? nullptr : std::exchange(state.clickFocus, nullptr);
    PostPointerInput(target, message, MouseKeys(event->buttons(), event->modifiers()),
                     MAKELPARAM(static_cast<unsigned>(client.x), static_cast<unsigned>(client.y)),
                     HeldFrom(event->modifiers()), focusFirst);
    return true;
  }

  // The top-level window whose toolkit frame is `widget` itself.
  static HWND WindowOfFrame(QWidget* widget) {
    for (HWND window : State().topLevel) {
      if (IsLive(window) && window->frame == widget) return window;
    }
    return nullptr;
  }

  // Alt and a key over one of the layer's windows is not the toolkit's
  // shortcut (the menu bar's access keys): it reaches the queue as a key,
  // so it comes in its turn after the keys and clicks before it, and the
  // default window procedure opens the menu.
  bool KeepAltKeyForQueue(QObject* object, QKeyEvent* event) {
    Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (modifiers != Qt::AltModifier || !KeyWindowOf(qobject_cast<QWidget*>(object))) return false;
    event->accept();
    return true;
  }

  // The window of ours whose keys the toolkit hands to `widget`, or none
  // (the keys of a control's own pop-up are the toolkit's). With no window
  // of ours holding the focus the toolkit gives the keys to the frame: they
  // are the active window's, as the system posts them.
  static HWND KeyWindowOf(QWidget* widget) {
    if (!widget) return nullptr;
    HWND window = WindowFromWidget(widget);
    if (!window) window = WindowOfFrame(widget);
    if (!window || InPopupOfControl(widget, window)) return nullptr;
    return window;
  }

  // Whether `widget` belongs to a window the program has closed, whose
  // widgets wait to be deleted.
  static bool InClosedWindow(const QWidget* widget) {
    const std::vector<QPointer<QWidget>>& graveyard = State().graveyard;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
      if (std::any_of(graveyard.begin(), graveyard.end(), [w](const QPointer<QWidget>& g) { return g.data() == w; })) {
        return true;
      }
    }
    return false;
  }

  bool RouteKey(QObject* object, QKeyEvent* event) {
    auto* widget = qobject_cast<QWidget*>(object);
    HWND window = KeyWindowOf(widget);
    // The window manager may give a window the program has just closed the
    // focus for a moment (it activates a window shown and closed at once
    // only after it was closed): the keys typed then are the active
    // window's, as the system hands keys to the focus window.
    if (!window && widget && InClosedWindow(widget)) window = GetActiveWindow();
    if (!window) return false;
    HWND target = GetFocus() ? GetFocus() : TopLevelOf(window);
    bool alt = event->modifiers() & Qt::AltModifier;
    bool down = event->type() == QEvent::KeyPress;
    if (down) ShowFocusCues(widget);
    unsigned vk = (event->modifiers() & Qt::KeypadModifier) ? KeypadKeyOf(event->key()) : 0;
    if (vk == 0) vk = VirtualKeyOf(event->key());
    if (vk) {
      UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
      LPARAM lParam = 1 | (event->isAutoRepeat() ? (1 << 30) : 0) | (down ? 0 : (1u << 31));
      PostKeyInput(target, message, vk, lParam, HeldFrom(event->modifiers()));
      return true;
    }
    // A key this layer has no virtual key for still types its character.
    if (down && !event->text().isEmpty()) {
      std::string bytes = FromQt(event->text());
      for (char c : bytes) PostKeyInput(target, WM_CHAR, static_cast<unsigned char>(c), 1, HeldFrom(event->modifiers()));
    }
    return true;
  }

  bool RouteClose(QObject* object, QCloseEvent* event) {
    for (HWND window : State().topLevel) {
      if (window->frame == object) {
        event->ignore();
        PostMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
      }
    }
    return false;
  }
};

void SendReplayed(QWidget* target, QEvent* event) {
  WinState& state = State();
  ++state.replaying;
  QCoreApplication::sendEvent(target, event);
  --state.replaying;
}

}  // namespace

ToolkitEventsScope::ToolkitEventsScope() : saved_(State().replaying) { State().replaying = 0; }

ToolkitEventsScope::~ToolkitEventsScope() { State().replaying = saved_; }

void InstallInputRouter() {
  static InputRouter* router = new InputRouter;  // lives with the application
  qApp->installEventFilter(router);
  // The user activating another top-level window (a click, the window
  // manager) is an activation like SetActiveWindow.
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [](QWindow* focusWindow) {
    if (!focusWindow) return;
    // Keys let go of while another window had the focus were never seen
    // here.
    RefreshKeyState();
    for (HWND window : State().topLevel) {
      if (window->frame && window->frame->windowHandle() == focusWindow) {
        if (window != State().active && IsWindowEnabled(window)) {
          ++State().followingToolkit;
          SetActiveWindow(window);
          --State().followingToolkit;
        } else if (window == State().active && IsWindowEnabled(window) &&
                   !(IsLive(GetFocus()) && TopLevelOf(GetFocus()) == window)) {
          // Back from a window that is not one of ours (a message box, the
          // toolkit's file dialog), which took the focus away: the window
          // takes it as its activation would give it.
          SetFocus(window);
        }
        return;
      }
    }
  });
  QObject::connect(qApp, &QApplication::focusChanged, [](QWidget*, QWidget* now) {
    WinState& state = State();
    const bool byClick = std::exchange(state.focusByClick, false);
    if (state.syncingFocus || !now) return;
    HWND window = WindowFromWidget(now);
    if (!window || window == state.focus) return;
    ++state.followingToolkit;
    if (!(window->style & WS_CHILD) && IsLive(state.focus) && TopLevelOf(state.focus) == window) {
      // The toolkit gives an activated window the focus itself when it has
      // no widget of its own in mind (a window enabled again as a modal
      // form closed): the control that has the focus in it keeps it, as
      // the system gives an activated window's focus back where it was.
      SyncToolkitFocus();
    } else if (byClick) {
      // The toolkit gives a clicked widget the focus as it reads the
      // press, ahead of the input queued before it (the keys typed into
      // the field before): the window takes it when the program takes the
      // press, and the toolkit's focus stays with the layer's until then.
      state.clickFocus = window;
      SyncToolkitFocus();
    } else {
      state.clickFocus = nullptr;
      SetFocus(window);
    }
    --state.followingToolkit;
  });
}

void FocusForClick(HWND window) {
  if (!IsLive(window) || !IsWindowEnabled(window) || GetFocus() == window) return;
  WinState& state = State();
  ++state.followingToolkit;
  SetFocus(window);
  --state.followingToolkit;
}

namespace {

bool IsKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_KEYUP || message == WM_SYSKEYUP;
}

void SetModifiers(bool shift, bool control, bool alt, unsigned except) {
  WinState& state = State();
  const std::pair<unsigned, bool> keys[] = {{VK_SHIFT, shift}, {VK_CONTROL, control}, {VK_MENU, alt}};
  for (const auto& [vk, down] : keys) {
    if (vk != except) state.keyDown[vk] = down ? 1 : 0;
  }
}

}  // namespace

void RefreshKeyState() {
  WinState& state = State();
  for (unsigned vk = 0; vk < 256; ++vk) {
    if (vk != VK_LBUTTON && vk != VK_RBUTTON && vk != VK_MBUTTON) state.keyDown[vk] = 0;
  }
  // Without a keyboard (the offscreen platform) nothing is held: asking
  // would only give back the modifiers of the last event the toolkit
  // delivered, replayed ones included.
  if (!QGuiApplication::instance() || QGuiApplication::platformName() == "offscreen") return;
  Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
  SetModifiers(modifiers & Qt::ShiftModifier, modifiers & Qt::ControlModifier, modifiers & Qt::AltModifier, 0);
}

void NoteInputTaken(const QueuedMessage& queued) {
  WinState& state = State();
  const MSG& msg = queued.msg;
  // The modifiers the input was made with; a modifier's own press or
  // release is its message's to tell.
  if (queued.held.known) {
    unsigned own = IsKeyMessage(msg.message) ? static_cast<unsigned>(msg.wParam) & 0xFF : 0;
    SetModifiers(queued.held.shift, queued.held.control, queued.held.alt, own);
  }
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      unsigned vk = static_cast<unsigned>(msg.wParam) & 0xFF;
      bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
      if (down && !state.keyDown[vk]) state.keyToggled[vk] ^= 1;
      state.keyDown[vk] = down ? 1 : 0;
      break;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: {
      WPARAM keys = msg.wParam;
      state.keyDown[VK_LBUTTON] = (keys & MK_LBUTTON) ? 1 : 0;
      state.keyDown[VK_RBUTTON] = (keys & MK_RBUTTON) ? 1 : 0;
      state.keyDown[VK_MBUTTON] = (keys & MK_MBUTTON) ? 1 : 0;
      state.keyDown[VK_SHIFT] = (keys & MK_SHIFT) ? 1 : 0;
      state.keyDown[VK_CONTROL] = (keys & MK_CONTROL) ? 1 : 0;
      if (IsLive(msg.hwnd)) {
        POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
        ClientToScreen(msg.hwnd, &p);
        state.cursorPos = p;
      }
      break;
    }
    default:
      break;
  }
}

namespace {

// The device the replayed mouse events come from. The toolkit keeps the
// last press of each pointing device (its time and place) to tell a double
// click: a replayed press on the real mouse's device, made later and without
// the real time, would make the next real press never a double click.
const QPointingDevice* ReplayDevice() {
  WinState& state = State();
  if (!state.replayDevice) {
    state.replayDevice = std::make_unique<QPointingDevice>(
        "replayed mouse", 0, QInputDevice::DeviceType::Mouse, QPointingDevice::PointerType::Generic,
        QInputDevice::Capability::Position, 1, 3);
  }
  return state.replayDevice.get();
}

}  // namespace

void ReplayMouse(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsLive(window) || !window->control) return;
  QWidget* control = window->control;
  QPointF local(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  local = control->mapFrom(window->widget, local.toPoint());
  QPointF global = control->mapToGlobal(local);
  Qt::MouseButtons buttons;
  if (wParam & MK_LBUTTON) buttons |= Qt::LeftButton;
  if (wParam & MK_RBUTTON) buttons |= Qt::RightButton;
  if (wParam & MK_MBUTTON) buttons |= Qt::MiddleButton;
  Qt::KeyboardModifiers modifiers;
  if (wParam & MK_SHIFT) modifiers |= Qt::ShiftModifier;
  if (wParam & MK_CONTROL) modifiers |= Qt::ControlModifier;
  QEvent::Type type = QEvent::MouseMove;
  Qt::MouseButton button = Qt::NoButton;
  switch (message) {
    case WM_LBUTTONDOWN:
      type = QEvent::MouseButtonPress, button = Qt::LeftButton, buttons |= Qt::LeftButton;
      break;
    case WM_LBUTTONDBLCLK:
      type = QEvent::MouseButtonDblClick, button = Qt::LeftButton, buttons |= Qt::LeftButton;
      break;
    case WM_LBUTTONUP:
      type = QEvent::MouseButtonRelease, button = Qt::LeftButton, buttons &= ~Qt::LeftButton;
      break;
    case WM_RBUTTONDOWN:
      type = QEvent::MouseButtonPress, button = Qt::RightButton, buttons |= Qt::RightButton;
      break;
    case WM_RBUTTONUP:
      type = QEvent::MouseButtonRelease, button = Qt::RightButton, buttons &= ~Qt::RightButton;
      break;
    case WM_MOUSEMOVE:
      break;
    default:
      return;
  }
  // The widget under the point inside the control (a list box's viewport)
  // gets the event, as the toolkit would deliver it.
  QWidget* receiver = control->childAt(local.toPoint());
  if (!receiver) receiver = control;
  QPointF receiverLocal = receiver->mapFrom(control, local.toPoint());
  QMouseEvent event(type, receiverLocal, receiverLocal, global, button, buttons, modifiers, ReplayDevice());
  SendReplayed(receiver, &event);
  if (type == QEvent::MouseButtonDblClick && IsLive(window) && window->control) {
    // The toolkit expects the press before a double click; some widgets only
    // act on the release that follows.
    QMouseEvent release(QEvent::MouseButtonRelease, receiverLocal, receiverLocal, global, button, buttons & ~button,
                        modifiers, ReplayDevice());
    SendReplayed(receiver, &release);
  }
}

void ReplayKey(HWND window, UINT message, WPARAM wParam, LPARAM) {
  if (!IsLive(window) || !window->control) return;
  QWidget* control = window->control;
  if (message == WM_KEYDOWN || message == WM_KEYUP) {
    unsigned vk = static_cast<unsigned>(wParam);
    // Characters arrive as WM_CHAR; only the keys that type nothing go on
    // as key events.
    bool typesCharacter = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') || vk == VK_SPACE ||
                          vk == VK_OEM_COMMA || vk == VK_OEM_PERIOD || vk == VK_OEM_MINUS || vk == VK_OEM_5 ||
                          vk == VK_TAB || vk == VK_ESCAPE || vk == VK_RETURN;
    if (typesCharacter) return;
    int key = QtKeyOf(vk);
    if (key == Qt::Key_unknown) return;
    QKeyEvent event(message == WM_KEYDOWN ? QEvent::KeyPress : QEvent::KeyRelease, key, CurrentModifiers());
    SendReplayed(control, &event);
    return;
  }
  if (message == WM_CHAR) {
    unsigned ch = static_cast<unsigned>(wParam) & 0xFF;
    // Ctrl+A, C, V, X and Z arrive as their control characters: the edit
    // shortcuts (select all, copy, paste, cut, undo) go on as the chords.
    if (ch == 1 || ch == 3 || ch == 22 || ch == 24 || ch == 26) {
      QKeyEvent event(QEvent::KeyPress, Qt::Key_A + static_cast<int>(ch - 1), Qt::ControlModifier);
      SendReplayed(control, &event);
      return;
    }
    if (ch < 32 && ch != 13) return;
    if (ch == 13) {
      QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      SendReplayed(control, &event);
      return;
    }
    std::string bytes(1, static_cast<char>(ch));
    QString text = ToQt(bytes);
    int key = (ch >= 'a' && ch <= 'z') ? Qt::Key_A + static_cast<int>(ch - 'a') : Qt::Key_unknown;
    if (ch >= 'A' && ch <= 'Z') key = Qt::Key_A + static_cast<int>(ch - 'A');
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    SendReplayed(control, &event);
  }
}

bool GiveKeyToOpenMenu(const MSG& msg) {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!menu) return false;
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      unsigned vk = static_cast<unsigned>(msg.wParam) & 0xFF;
      // The modifiers are in the state the keys carry; Alt on its own
      // would close the menu.
      if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) return true;
      int key = QtKeyOf(vk);
      if (key == Qt::Key_unknown) return true;
      Qt::KeyboardModifiers modifiers = CurrentModifiers();
      // A letter or digit carries its character: the menu picks the item
      // whose access key it is.
      QString text;
      if (vk >= 'A' && vk <= 'Z') {
        text = QChar(static_cast<char16_t>((modifiers & Qt::ShiftModifier) ? vk : vk - 'A' + 'a'));
      } else if (vk >= '0' && vk <= '9') {
        text = QChar(static_cast<char16_t>(vk));
      }
      bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
      QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers, text);
      SendReplayed(menu, &event);
      return true;
    }
    case WM_CHAR:
    case WM_SYSCHAR:
      // The key's press carried the character.
      return true;
    default:
      return false;
  }
}

HWND SetCapture(HWND window) {
  WinState& state = State();
  HWND old = IsLive(state.capture) ? state.capture : nullptr;
  if (!IsLive(window)) return old;
  state.capture = window;
  if (old && old != window) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
  return old;
}

bool ReleaseCapture() {
  WinState& state = State();
  HWND old = state.capture;
  state.capture = nullptr;
  if (IsLive(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return true;
}

HWND GetCapture() { return IsLive(State().capture) ? State().capture : nullptr; }

bool ClipCursor(const RECT* rect) {
  WinState& state = State();
  state.cursorClipped = rect != nullptr;
  if (!rect) return true;
  state.cursorClip = *rect;
  // A cursor outside the rectangle is brought inside it; one inside stays
  // where the user has it. The position known here is that of the last
  // pointer input taken, which the user may have moved on from since: put
  // there again, the pointer would jump back under the user's next click.
  const POINT inside = NearestInside(state.cursorPos, *rect);
  if (!SamePoint(inside, state.cursorPos)) SetCursorPos(inside.x, inside.y);
  return true;
}

bool GetCursorPos(POINT* point) {
  if (!point) return false;
  *point = State().cursorPos;
  return true;
}

bool SetCursorPos(int x, int y) {
  WinState& state = State();
  state.cursorPos = {x, y};
  if (state.cursorClipped) state.cursorPos = NearestInside(state.cursorPos, state.cursorClip);
  if (QApplication::instance()) QCursor::setPos(state.cursorPos.x, state.cursorPos.y);
  return true;
}

short GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  WinState& state = State();
  short value = state.keyDown[virtualKey] ? static_cast<short>(0x8000) : 0;
  if (state.keyToggled[virtualKey]) value = static_cast<short>(value | 1);
  return value;
}

}  // namespace korv
