#pragma once
// Inside the windowing layer: what a window handle points to, the class
// table, the queue and the rest of the process-wide state. Only the
// layer's own sources include this header.
#include <QImage>
#include <QObject>
#include <QPointingDevice>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/win/window.h"

class QMenuBar;

namespace korv {

class HostWidget;

struct ClassRecord {
  WNDCLASS wc;
  std::string name;
  std::string menuName;
  bool global = false;
};

// State a window's own procedure keeps in the window (controls, dialogs).
struct WindowExtension {
  virtual ~WindowExtension() = default;
};

struct WindowObject {
  std::string className;
  UINT classStyle = 0;
  HBRUSH classBackground = nullptr;
  HCURSOR classCursor = nullptr;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HWND parent = nullptr;  // children only
  HWND owner = nullptr;   // top-level windows only
  std::vector<HWND> children;
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  std::intptr_t id = 0;
  std::intptr_t userData = 0;
  std::vector<unsigned char> extra;
  std::string text;  // Windows-1252
  RECT rect;         // window rectangle: parent client pixels, or screen for top-level windows
  HMENU menu = nullptr;
  HostWidget* widget = nullptr;   // client area
  QWidget* frame = nullptr;       // top-level windows: the toolkit window holding menu bar and client
  QWidget* childFrame = nullptr;  // children with a caption: the caption bar and border round the client
  QMenuBar* menuBar = nullptr;
  QPointer<QWidget> control;      // a built-in control's toolkit widget inside the client area
  QImage backing;                 // what drawing through a device context leaves on the window
  bool invalid = false;
  RECT invalidRect;
  bool erase = false;
  bool destroying = false;
  bool created = false;
  std::unique_ptr<WindowExtension> controlState;
  std::unique_ptr<WindowExtension> dialogState;
};

// The modifier keys held when a piece of input was made, as the toolkit's
// event reports them. Input the layer makes itself (the test hooks) knows
// none and moves the key state key by key.
struct HeldModifiers {
  bool known = false;
  bool shift = false;
  bool control = false;
  bool alt = false;
};

// A queued message with the modifiers its input was made with: taking it
// from the queue sets the key state from them, so a release that went to a
// window of another loop (a menu, a message box) leaves no key held. A
// key from the keyboard goes to the window that has the focus when the
// program takes it, as the system hands out keys typed ahead: the second
// of two quick Tabs moves on from where the first one left the focus.
struct QueuedMessage {
  MSG msg;
  HeldModifiers held;
  bool followsFocus = false;
  // Mouse input from the pointer: whether its window takes it is judged when
  // the program takes it from the queue, as the system does, so a click on
  // a button that the click before it enables reaches the button.
  bool fromPointer = false;
  // Posted by the program (PostMessage), not made by the keyboard or mouse.
  bool posted = false;
  // The window a press of the pointer gives the focus to: it takes it when
  // the press is taken, so the keys typed before the click go where the
  // focus was then.
  HWND focusFirst = nullptr;
};

// While the toolkit runs its own events, what arrives is real input, even
// when a loop runs inside a procedure that was handing a replayed event to
// a control (a button's click that shows a modal form or a message box): it
// must reach the queue, not go past it to the toolkit's widgets. The
// toolkit's own modal loops (a message box, a dialog, a pop-up menu) run in
// such a scope too: a key typed as the box closes, before its loop has
// ended, is the window's that gets the focus back.
class ToolkitEventsScope {
 public:
  ToolkitEventsScope();
  ~ToolkitEventsScope();
  ToolkitEventsScope(const ToolkitEventsScope&) = delete;
  ToolkitEventsScope& operator=(const ToolkitEventsScope&) = delete;

 private:
  int saved_;
};

struct TimerRecord {
  HWND window = nullptr;
  std::uintptr_t id = 0;
  UINT elapseMs = 0;
  TIMERPROC procedure = nullptr;
  std::int64_t due = 0;  // layer clock, ms
};

struct WinState {
  std::map<std::string, std::vector<std::unique_ptr<ClassRecord>>> classes;  // by upper-case name
  std::set<HWND> windows;
  HWND lastLive = nullptr;  // the window IsLive found last: drawing asks about one window many times
  std::vector<HWND> topLevel;  // creation order
  std::deque<QueuedMessage> queue;
  bool quitPending = false;
  int quitCode = 0;
  std::vector<TimerRecord> timers;
  std::uintptr_t nextTimerId = 0x7F00;
  HWND focus = nullptr;
  unsigned focusGeneration = 0;
  HWND active = nullptr;
  HWND capture = nullptr;
  HCURSOR cursor = nullptr;
  bool cursorClipped = false;
  RECT cursorClip;
  POINT cursorPos;
  unsigned char keyDown[256] = {};
  unsigned char keyToggled[256] = {};
  int replaying = 0;  // >0 while a procedure hands an event to a toolkit control
  // The pointing device the events replayed to toolkit controls come from.
  std::unique_ptr<QPointingDevice> replayDevice;
  int procedureDepth = 0;  // window procedures running (sent or dispatched messages)
  // Toolkit widgets of destroyed windows, deleted once no window procedure
  // runs (one of their own signals may still be on the stack).
  std::vector<QPointer<QWidget>> graveyard;
  int syncingFocus = 0;
  // >0 while the layer follows an activation or focus change the toolkit
  // made itself: it is not asked for again, or two pending requests (a
  // window just destroyed and the next one shown) would chase each other.
  int followingToolkit = 0;
  // The toolkit is giving a widget the focus for a press of the pointer it
  // has read (it does so before the press reaches the layer's filter).
  bool focusByClick = false;
  // The window that press gives the focus to once the program takes it
  // from the queue.
  HWND clickFocus = nullptr;
  unsigned beeps = 0;
  // The clock's reading when the layer started: message times and the tick
  // count run from it.
  std::int64_t startMs = SteadyNowMs();
};

WinState& State();
void EnsureApplication();
bool IsLive(HWND window);
// Makes a built-in control's toolkit widget fill its host's client area
// at a fixed size: the host lays out nothing, and a widget whose size is
// fixed changes no layout when its contents change, so a label whose text
// changes posts no layout request (a wake of the event loop) each time.
void FillHostWithControl(QWidget* control, QWidget* host);
// The window a toolkit widget belongs to (its host or an inner control).
HWND WindowFromWidget(QObject* widget);
HWND TopLevelOf(HWND window);
bool IsInside(HWND window, HWND ancestor);
// The caption bar and border of a child window with a caption
// (child_frame.cpp): made with the window, shown and hidden with it; the
// child holding the focus has its caption drawn active and lies on top.
QWidget* MakeChildFrame(HWND window, QWidget* parent);
bool IsChildFrame(QObject* object);
void ShowFocusInChildFrames(HWND oldFocus, HWND newFocus);
std::int64_t ClockMs();
// Window texts are Windows-1252 bytes; the toolkit speaks Unicode.
QString ToQt(const std::string& cp1252);
std::string FromQt(const QString& text);
// The client-area size of a window.
int ClientWidth(HWND window);
int ClientHeight(HWND window);
// Keeps the toolkit's focus on our focus window.
void SyncToolkitFocus();
// The user (or the window manager) moved or resized a top-level window's
// toolkit frame: the window follows, with WM_MOVE and WM_SIZE.
void FrameChangedByUser(HWND window);
// The window manager maximised or restored a top-level window's frame: the
// window's style follows, with WM_SIZE.
void FrameStateChangedByUser(HWND window);
// Deletes the widgets of destroyed windows when no procedure is running.
void BuryWidgets();
// Runs the toolkit's pending events without waiting (the windows waiting to
// be painted are painted), so input reaches the queue.
void PumpToolkit();
// Posts an input message the way the keyboard or mouse would, with the
// modifiers held when it was made.
void PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, HeldModifiers held = {});
// Mouse input from the pointer, dropped when it is taken if its window (or
// the window's top-level window) is disabled or gone by then. A press that
// gives `focusFirst` the focus gives it when it is taken.
void PostPointerInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, HeldModifiers held,
                      HWND focusFirst = nullptr);
// Gives `window` the focus for a click the toolkit has given its widget
// the focus for.
void FocusForClick(HWND window);
// A key typed on the keyboard, for the window that will have the focus
// when the program takes it (`window` when none has).
void PostKeyInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, HeldModifiers held);
// Sets up the menu bar of a top-level window after SetMenu/DrawMenuBar.
void RebuildMenuBar(HWND window);
// Alt and a letter that reached the top-level `window` through the queue:
// opens the item of its menu bar whose caption marks the letter.
bool OpenMenuBarItem(HWND window, unsigned ch);
// While a menu of the menu bar is open, a key taken from the queue (typed
// after the menu's access key, before the menu opened) goes to the menu.
// True when the menu took it.
bool GiveKeyToOpenMenu(const MSG& msg);
// Hands the keys at the head of the queue to the menu just opened, until
// the menu closes or something else than a key comes.
void GiveQueuedKeysToOpenMenu();
// Installed by the dialog code: the dialog procedure of a dialog window.
bool IsDialogWindow(HWND window);

// The toolkit widget that shows a window's client area.
class HostWidget : public QWidget {
 public:
  HostWidget(HWND window, QWidget* parent);
  HWND window() const { return window_; }
  void Detach() { window_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  HWND window_;
};

}  // namespace korv

namespace korv {
// Hands a message to a built-in control's toolkit widget as the toolkit's
// own input event (the control's default procedure does this).
void ReplayMouse(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void ReplayKey(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Updates the key state when an input message is taken from the queue.
void NoteInputTaken(const QueuedMessage& queued);
// Sets the modifier keys from the keyboard itself and lets go of every other
// key: called when a window gains the focus and when a modal loop ends,
// whose input (a release among it) went to windows the queue never saw.
void RefreshKeyState();
// The image of an icon.
QImage IconImage(HICON icon);
}  // namespace korv
