#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "platform/process/address_space.h"
#include "platform/process/program_main.h"
#include "platform/process/thread_footprint.h"
#include "platform/text/ansi_case.h"
#include "platform/text/cp1252.h"
#include "platform/win/dc_internal.h"
#include "platform/win/drawing_threads.h"
#include "platform/win/images.h"
#include "platform/win/menu.h"
#include "platform/win/room_for_windows.h"
#include "platform/win/toolkit_style.h"
#include "platform/win/unpaintable_windows.h"
#include "platform/win/window_impl.h"

namespace korv {

struct CursorObject {
  QCursor cursor;
  POINT hotSpot;
  bool shared = false;  // system cursors are never destroyed
};

struct IconObject {
  QImage image;
};

void RegisterSystemClasses();  // controls.cpp
void InstallInputRouter();     // input.cpp

namespace {

// Non-client sizes of the frames this layer draws around top-level windows.
constexpr int kCaptionHeight = 18;
constexpr int kMenuHeight = 19;

int FrameWidth(std::uint32_t style) {
  if (style & WS_THICKFRAME) return 4;
  if (style & WS_DLGFRAME) return 3;
  if (style & WS_BORDER) return 1;
  return 0;
}

int CaptionHeight(std::uint32_t style) { return (style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0; }

std::string Upper(const char* text) { return UpperAnsi(text ? text : ""); }

bool IsChildStyle(HWND window) { return window->style & WS_CHILD; }

// Without a screen (the offscreen platform) no window manager maximises a
// frame: the layer's own placement stands, the frame just outside the
// screen.
bool HasWindowManager() { return QGuiApplication::platformName() != "offscreen"; }

// Client rectangle in the window's own coordinates of its window rectangle.
RECT ClientInWindow(HWND window) {
  int width = window->rect.right - window->rect.left;
  int height = window->rect.bottom - window->rect.top;
  if (IsChildStyle(window) && !window->childFrame) return {0, 0, width, height};
  int frame = FrameWidth(window->style);
  int top = frame + CaptionHeight(window->style) + (window->menu && !IsChildStyle(window) ? kMenuHeight : 0);
  RECT client{frame, top, width - frame, height - frame};
  if (client.right < client.left) client.right = client.left;
  if (client.bottom < client.top) client.bottom = client.top;
  return client;
}

void PlaceWidgets(HWND window) {
  RECT client = ClientInWindow(window);
  int width = client.right - client.left;
  int height = client.bottom - client.top;
  if (window->childFrame) {
    window->childFrame->setGeometry(window->rect.left, window->rect.top, window->rect.right - window->rect.left,
                                    window->rect.bottom - window->rect.top);
    window->widget->setGeometry(client.left, client.top, width, height);
    return;
  }
  if (IsChildStyle(window)) {
    window->widget->setGeometry(window->rect.left, window->rect.top, width, height);
    return;
  }
  int menuHeight = window->menu ? kMenuHeight : 0;
  if (window->frame->windowState() & Qt::WindowMaximized) {
    // The window manager sizes a maximised frame; the window follows it
    // (FrameChangedByUser).
    if (window->menuBar) window->menuBar->setGeometry(0, 0, width, menuHeight);
    window->widget->setGeometry(0, menuHeight, width, height);
    return;
  }
  // Without a sizing frame the user cannot size the window: the window
  // manager is told so, and offers no maximise either.
  if (window->style & WS_THICKFRAME) {
    window->frame->setMinimumSize(0, 0);
    window->frame->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    window->frame->setFixedSize(width, height + menuHeight);
  }
  window->frame->setGeometry(window->rect.left + client.left, window->rect.top + client.top - menuHeight, width,
                             height + menuHeight);
  if (window->menuBar) window->menuBar->setGeometry(0, 0, width, menuHeight);
  window->widget->setGeometry(0, menuHeight, width, height);
}

COLORREF BackgroundColour(HWND window) {
  COLORREF colour = RGB(255, 255, 255);
  if (IsDialogWindow(window)) colour = GetSysColor(COLOR_BTNFACE);
  if (window->classBackground) SolidBrushColour(window->classBackground, &colour);
  return colour;
}

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The window's drawing keeps the old image when there is no room for one
// of the new size: what is drawn beyond it is left out (the drawing clips
// to the image), and the next change of size tries again.
void ResizeBacking(HWND window) {
  int width = std::max(ClientWidth(window), 1);
  int height = std::max(ClientHeight(window), 1);
  if (window->backing.width() == width && window->backing.height() == height) return;
  FinishDrawingOn(&window->backing);
  QImage image;
  try {
    image = NewImage(QSize(width, height), QImage::Format_RGB32);
  } catch (const std::bad_alloc&) {
    return;
  }
  image.fill(ToQColor(BackgroundColour(window)));
  if (!window->backing.isNull()) {
    QPainter painter(&image);
    if (painter.isActive()) painter.drawImage(0, 0, window->backing);
  }
  window->backing = image;
}

ClassRecord* FindClass(const std::string& upperName, HINSTANCE instance, bool exactInstance) {
  auto found = State().classes.find(upperName);
  if (found == State().classes.end()) return nullptr;
  for (auto& record : found->second) {
    if (record->wc.hInstance == instance) return record.get();
  }
  if (exactInstance) return nullptr;
  for (auto& record : found->second) {
    if (record->global) return record.get();
  }
  // The programs create dialogs of one module with classes another module
  // registered; any class of the name serves.
  return found->second.empty() ? nullptr : found->second.front().get();
}

void SendDestroy(HWND window) {
  SendMessage(window, WM_DESTROY, 0, 0);
  std::vector<HWND> children = window->children;
  for (HWND child : children) {
    if (IsLive(child)) SendDestroy(child);
  }
}

void ReleaseWindowObjects(HWND window) {
  std::vector<HWND> children = window->children;
  for (HWND child : children) {
    if (IsLive(child)) ReleaseWindowObjects(child);
  }
  SendMessage(window, WM_NCDESTROY, 0, 0);
  WinState& state = State();
  state.timers.erase(std::remove_if(state.timers.begin(), state.timers.end(),
                                    [window](const TimerRecord& t) { return t.window == window; }),
                     state.timers.end());
  // Input queued for the window goes with it, but the keyboard and mouse
  // state moves on as if it had been taken: a key released while its
  // window closed (Alt+F4) is not left held down. Keys typed ahead go on to
  // wherever the focus is when they are taken.
  auto goesWith = [window](const QueuedMessage& m) { return m.msg.hwnd == window && !m.followsFocus; };
  for (const QueuedMessage& m : state.queue) {
    if (goesWith(m)) NoteInputTaken(m);
  }
  state.queue.erase(std::remove_if(state.queue.begin(), state.queue.end(), goesWith), state.queue.end());
  if (state.focus == window) state.focus = nullptr;
  if (state.capture == window) state.capture = nullptr;
  if (state.active == window) state.active = nullptr;
  if (window->parent && IsLive(window->parent)) {
    auto& siblings = window->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
  }
  state.topLevel.erase(std::remove(state.topLevel.begin(), state.topLevel.end(), window), state.topLevel.end());
  state.windows.erase(window);
  if (state.lastLive == window) state.lastLive = nullptr;
  ForgetWindowDcs(window);
  if (window->widget) window->widget->Detach();
  QWidget* outer = window->frame ? window->frame : window->childFrame ? window->childFrame : window->widget;
  if (outer) {
    outer->hide();
    // Later: the window may be destroyed from a signal of one of its own
    // controls.
    State().graveyard.emplace_back(outer);
  }
  DestroyMenuOwnedByWindow(window);
  delete window;
}

// How the window manager shows a top-level window's frame. An owned window
// (a dialog) is a dialog of its owner's window, which the window manager
// keeps it above; it is not the owner's toolkit child, as disabling the
// owner must not disable it. Minimise and maximise boxes only where the
// style has them.
void ApplyFrameKind(HWND window) {
  QWidget* frame = window->frame;
  QWidget* ownerFrame = IsLive(window->owner) ? window->owner->frame : nullptr;
  Qt::WindowFlags flags = (ownerFrame ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (window->style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
  if (window->style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
  bool visible = frame->isVisible();
  // Changing the flags takes a shown window off the screen.
  if (frame->windowFlags() != flags) frame->setWindowFlags(flags);
  if (ownerFrame || frame->windowHandle()) {
    frame->winId();
    if (ownerFrame) ownerFrame->winId();
    frame->windowHandle()->setTransientParent(ownerFrame ? ownerFrame->windowHandle() : nullptr);
  }
  if (visible) frame->show();
}

}  // namespace

bool IsInside(HWND window, HWND ancestor) {
  for (HWND w = window; w; w = w->parent) {
    if (w == ancestor) return true;
  }
  return false;
}

void FrameChangedByUser(HWND window) {
  if (!IsLive(window) || !window->frame || window->destroying) return;
  QRect frame = window->frame->geometry();
  RECT client = ClientInWindow(window);
  int menuHeight = window->menu ? kMenuHeight : 0;
  int width = window->rect.right - window->rect.left;
  int height = window->rect.bottom - window->rect.top;
  // Non-client sizes around the client area.
  int extraWidth = width - (client.right - client.left);
  int extraHeight = height - (client.bottom - client.top);
  RECT wanted;
  wanted.left = frame.x() - client.left;
  wanted.top = frame.y() + menuHeight - client.top;
  wanted.right = wanted.left + frame.width() + extraWidth;
  wanted.bottom = wanted.top + (frame.height() - menuHeight) + extraHeight;
  RECT old = window->rect;
  if (wanted.left == old.left && wanted.top == old.top && wanted.right == old.right && wanted.bottom == old.bottom) return;
  window->rect = wanted;
  if (window->menuBar) window->menuBar->setGeometry(0, 0, frame.width(), menuHeight);
  window->widget->setGeometry(0, menuHeight, frame.width(), frame.height() - menuHeight);
  ResizeBacking(window);
  if (wanted.left != old.left || wanted.top != old.top) {
    SendMessage(window, WM_MOVE, 0, MAKELPARAM(wanted.left, wanted.top));
  }
  if (IsLive(window) && (wanted.right - wanted.left != old.right - old.left || wanted.bottom - wanted.top != old.bottom - old.top)) {
    SendMessage(window, WM_SIZE, (window->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED,
                MAKELPARAM(ClientWidth(window), ClientHeight(window)));
    if (IsLive(window)) InvalidateRect(window, nullptr, true);
  }
}

void FrameStateChangedByUser(HWND window) {
  if (!IsLive(window) || !window->frame || window->destroying) return;
  bool maximized = (window->frame->windowState() & Qt::WindowMaximized) != 0;
  if (maximized == ((window->style & WS_MAXIMIZE) != 0)) return;
  if (maximized) {
    window->style |= WS_MAXIMIZE;
  } else {
    window->style &= ~WS_MAXIMIZE;
  }
  // The new size may have come before the state: the window hears which
  // it is now, and again with the size when that comes.
  SendMessage(window, WM_SIZE, maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
              MAKELPARAM(ClientWidth(window), ClientHeight(window)));
}

WinState& State() {
  static WinState* state = new WinState;  // lives to the end of the process
  return *state;
}

void EnsureApplication() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "korvaline";
  static char* argv[] = {name, nullptr};
  InitWindowing(argc, argv);
}

namespace {

// The program's name for its start-up failure, and what was handling the
// toolkit's messages before.
std::string& StartingProgram() {
  static std::string name;
  return name;
}
QtMessageHandler& ToolkitMessages() {
  static QtMessageHandler previous = nullptr;
  return previous;
}

// What the toolkit takes of the address space as it starts, with some to
// spare: a start under a limit that leaves less never begins.
constexpr std::size_t kRoomToStartTheToolkitBytes = std::size_t{32} << 20;

// True when the process is limited in its address space and little of it
// is left: the libraries a display needs cannot be loaded then.
bool AddressSpaceNearlyFull() {
  constexpr std::size_t kRoomToStartBytes = std::size_t{64} << 20;
  return AddressSpaceShort(kRoomToStartBytes);
}

void WatchStartUpMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (QtMessageHandler previous = ToolkitMessages()) {
    previous(type, context, text);
  } else {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  }
  if (StartingProgram().empty()) return;
  if (text.startsWith("QThread::start: Thread creation error")) {
    ReportStartOutOfMemory(StartingProgram());
    std::_Exit(1);
  }
  // The toolkit would end the process with an abort, as a crash ends it;
  // a start-up that cannot go on ends with the cause instead.
  if (type == QtFatalMsg) {
    if (AddressSpaceNearlyFull()) {
      ReportStartOutOfMemory(StartingProgram());
    } else {
      std::fprintf(stderr, "%s: cannot start its windows\n", StartingProgram().c_str());
      std::fflush(stderr);
    }
    std::_Exit(1);
  }
}

}  // namespace

void EndOfStartUp() {
  const std::string program = StartingProgram();
  StartingProgram().clear();
  // A start that left the windows no room for their own drawing has not
  // started: the first dialog or repaint would fail inside the toolkit.
  if (!program.empty()) KeepRoomToStart(program);
}

void InitWindowing(int argc, char** argv) {
  if (QApplication::instance()) return;
  if (argc > 0 && argv[0] != nullptr) {
    StartingProgram() = std::filesystem::path(argv[0]).filename().string();
    ToolkitMessages() = qInstallMessageHandler(&WatchStartUpMessages);
  }
  // Without a display (a build machine, a service) windows still work,
  // drawn off screen.
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
  // The toolkit's own event loop rather than GLib's: GLib ends the process
  // when an allocation of its own fails, where the program would say that
  // memory ran out and go on.
  setenv("QT_NO_GLIB", "1", 0);
  // The toolkit's start allocates unchecked (its fonts' configuration, its
  // display connection): a start without the room for it is refused here,
  // where it can still be said.
  if (AddressSpaceShort(kRoomToStartTheToolkitBytes)) throw std::bad_alloc();
  // Before the toolkit makes its first threads (its display connection's
  // reader and its message bus connection, in the application object).
  KeepThreadsSmall();
  static int storedArgc = argc;
  new QApplication(storedArgc, argv);  // lives to the end of the process
  QApplication::setQuitOnLastWindowClosed(false);
  InstallToolkitStyle();
  StartDrawingThreads();
  LeaveUnpaintableWindowsUnpainted();
  RegisterSystemClasses();
  InstallInputRouter();
  State().startMs = SteadyNowMs();
}

bool IsLive(HWND window) {
  if (!window) return false;
  WinState& state = State();
  if (window == state.lastLive) return true;
  if (state.windows.count(window) == 0) return false;
  state.lastLive = window;
  return true;
}

HWND TopLevelOf(HWND window) {
  while (window && window->parent) window = window->parent;
  return window;
}

std::int64_t ClockMs() { return SteadyNowMs() - State().startMs; }

QString ToQt(const std::string& cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }
std::string FromQt(const QString& text) { return Utf8ToCp1252(text.toStdString()); }

int ClientWidth(HWND window) {
  RECT c = ClientInWindow(window);
  return c.right - c.left;
}
int ClientHeight(HWND window) {
  RECT c = ClientInWindow(window);
  return c.bottom - c.top;
}

HostWidget::HostWidget(HWND window, QWidget* parent) : QWidget(parent), window_(window) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
}

// The window's picture onto the screen. Short of memory the toolkit may
// have no room to paint the screen (its painter does not begin) or throw;
// nothing may be thrown through its event loop, so that paint is left out
// and the screen shows what it showed until the next one.
void HostWidget::paintEvent(QPaintEvent*) {
  if (!window_ || !IsLive(window_) || window_->control) return;
  try {
    FinishDrawingOn(&window_->backing);
    QPainter painter(this);
    if (painter.isActive()) painter.drawImage(0, 0, window_->backing);
  } catch (const std::bad_alloc&) {
  }
}

void HostWidget::resizeEvent(QResizeEvent*) {
  if (window_ && IsLive(window_) && window_->control) FillHostWithControl(window_->control, this);
}

void FillHostWithControl(QWidget* control, QWidget* host) {
  control->move(0, 0);
  control->setFixedSize(host->size());
}

HWND WindowFromWidget(QObject* object) {
  for (QObject* o = object; o; o = o->parent()) {
    if (auto* host = dynamic_cast<HostWidget*>(o)) {
      HWND window = host->window();
      return IsLive(window) ? window : nullptr;
    }
  }
  return nullptr;
}

bool RegisterClass(const WNDCLASS& windowClass) {
  EnsureApplication();
  if (!windowClass.lpszClassName || !windowClass.lpfnWndProc || windowClass.cbWndExtra < 0) return false;
  std::string name = Upper(windowClass.lpszClassName);
  if (FindClass(name, windowClass.hInstance, true)) return false;
  auto record = std::make_unique<ClassRecord>();
  record->wc = windowClass;
  record->name = windowClass.lpszClassName;
  record->global = (windowClass.style & CS_GLOBALCLASS) != 0;
  if (windowClass.lpszMenuName) record->menuName = windowClass.lpszMenuName;
  record->wc.lpszClassName = record->name.c_str();
  record->wc.lpszMenuName = windowClass.lpszMenuName ? record->menuName.c_str() : nullptr;
  State().classes[name].push_back(std::move(record));
  return true;
}

bool UnregisterClass(const char* className, HINSTANCE instance) {
  if (!className) return false;
  auto found = State().classes.find(Upper(className));
  if (found == State().classes.end()) return false;
  auto& records = found->second;
  for (auto it = records.begin(); it != records.end(); ++it) {
    if ((*it)->wc.hInstance == instance) {
      // Windows of the class that still exist keep their procedure.
      records.erase(it);
      return true;
    }
  }
  return false;
}

bool GetClassInfo(HINSTANCE instance, const char* className, WNDCLASS* windowClass) {
  EnsureApplication();
  if (!className || !windowClass) return false;
  ClassRecord* record = FindClass(Upper(className), instance, false);
  if (!record) return false;
  *windowClass = record->wc;
  return true;
}

HWND CreateWindowEx(std::uint32_t exStyle, const char* className, const char* windowName, std::uint32_t style,
                    int x, int y, int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                    void* param) {
  EnsureApplication();
  if (!className) return nullptr;
  ClassRecord* record = FindClass(Upper(className), instance, false);
  if (!record) return nullptr;
  if ((style & WS_CHILD) && !IsLive(parent)) return nullptr;
  if (parent && !IsLive(parent)) return nullptr;

  auto* window = new WindowObject;
  window->className = record->name;
  window->classStyle = record->wc.style;
  window->classBackground = record->wc.hbrBackground;
  window->classCursor = record->wc.hCursor;
  window->proc = record->wc.lpfnWndProc;
  window->instance = instance;
  window->style = style;
  window->exStyle = exStyle;
  window->extra.assign(static_cast<std::size_t>(record->wc.cbWndExtra), 0);
  if (windowName) window->text = windowName;
  if (x == CW_USEDEFAULT) x = 40, y = 40;
  if (width == CW_USEDEFAULT) width = 640, height = 480;
  window->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};

  WinState& state = State();
  if (style & WS_CHILD) {
    window->parent = parent;
    window->id = reinterpret_cast<std::intptr_t>(menuOrId);
    // A child with a caption (a document window) gets the caption bar and
    // border a person moves and closes it by.
    if ((style & WS_CAPTION) == WS_CAPTION) window->childFrame = MakeChildFrame(window, parent->widget);
    window->widget = new HostWidget(window, window->childFrame ? window->childFrame : parent->widget);
    // The toolkit shows a child with its parent unless it was hidden on
    // purpose; a child is hidden until WS_VISIBLE or ShowWindow says
    // otherwise.
    window->widget->setVisible(false);
    if (window->childFrame) window->childFrame->setVisible(false);
  } else {
    window->owner = TopLevelOf(parent);
    window->menu = menuOrId;
    if (!window->menu && !record->menuName.empty()) window->menu = LoadMenu(record->wc.hInstance, record->menuName.c_str());
    window->frame = new QWidget(nullptr, Qt::Window);
    window->frame->setWindowTitle(ToQt(window->text));
    ApplyFrameKind(window);
    window->widget = new HostWidget(window, window->frame);
    state.topLevel.push_back(window);
  }
  state.windows.insert(window);
  if (parent && (style & WS_CHILD)) parent->children.push_back(window);
  if (window->menu) AttachMenuToWindow(window->menu, window);
  PlaceWidgets(window);
  ResizeBacking(window);
  if (!(style & WS_CHILD) && window->menu) RebuildMenuBar(window);

  CREATESTRUCT create;
  create.lpCreateParams = param;
  create.hInstance = instance;
  create.hMenu = menuOrId;
  create.hwndParent = parent;
  create.x = x;
  create.y = y;
  create.cx = width;
  create.cy = height;
  create.style = style;
  create.lpszName = windowName;
  create.lpszClass = className;
  create.dwExStyle = exStyle;
  if (!SendMessage(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create)) ||
      (IsLive(window) && SendMessage(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1)) {
    if (IsLive(window)) {
      window->destroying = true;
      SendDestroy(window);
      if (IsLive(window)) ReleaseWindowObjects(window);
    }
    return nullptr;
  }
  if (!IsLive(window)) return nullptr;
  window->created = true;
  SendMessage(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(ClientWidth(window), ClientHeight(window)));
  if (!IsLive(window)) return nullptr;
  SendMessage(window, WM_MOVE, 0, MAKELPARAM(window->rect.left, window->rect.top));
  if (!IsLive(window)) return nullptr;
  if (style & WS_DISABLED) window->widget->setEnabled(false);
  if (style & WS_VISIBLE) {
    window->style &= ~WS_VISIBLE;
    ShowWindow(window, SW_SHOW);
  }
  return IsLive(window) ? window : nullptr;
}

bool DestroyWindow(HWND window) {
  if (!IsLive(window) || window->destroying) return false;
  window->destroying = true;
  WinState& state = State();
  // Owned windows go first.
  std::vector<HWND> owned;
  for (HWND w : state.topLevel) {
    if (w->owner == window) owned.push_back(w);
  }
  for (HWND w : owned) DestroyWindow(w);
  if (!IsLive(window)) return true;
  bool wasActive = state.active == window;
  if (state.focus && IsInside(state.focus, window)) {
    HWND old = state.focus;
    state.focus = nullptr;
    SendMessage(old, WM_KILLFOCUS, 0, 0);
  }
  if (state.capture && IsInside(state.capture, window)) ReleaseCapture();
  if (window->frame) window->frame->hide();
  if (wasActive) {
    // Activation moves to the owner before the window goes, so the window
    // hears that it is no longer active.
    if (IsLive(window->owner) && !window->owner->destroying) {
      SetActiveWindow(window->owner);
    } else {
      state.active = nullptr;
      SendMessage(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    }
    if (!IsLive(window)) return true;
  }
  SendDestroy(window);
  if (!IsLive(window)) return true;
  ReleaseWindowObjects(window);
  return true;
}

bool IsWindow(HWND window) { return IsLive(window); }

LRESULT CallWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!procedure) return 0;
  return procedure(window, message, wParam, lParam);
}

std::intptr_t GetWindowLongPtr(HWND window, int index) {
  if (!IsLive(window)) return 0;
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<std::intptr_t>(window->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<std::intptr_t>(window->instance);
    case GWLP_ID:
      return window->id;
    case GWL_STYLE:
      return static_cast<std::intptr_t>(window->style);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<std::intptr_t>(window->parent ? window->parent : window->owner);
    case GWL_EXSTYLE:
      return static_cast<std::intptr_t>(window->exStyle);
    case GWLP_USERDATA:
      return window->userData;
    default:
      break;
  }
  if (index < 0 || static_cast<std::size_t>(index) + sizeof(std::intptr_t) > window->extra.size()) return 0;
  std::intptr_t value = 0;
  std::memcpy(&value, window->extra.data() + index, sizeof value);
  return value;
}

std::intptr_t SetWindowLongPtr(HWND window, int index, std::intptr_t value) {
  if (!IsLive(window)) return 0;
  std::intptr_t old = GetWindowLongPtr(window, index);
  switch (index) {
    case GWLP_WNDPROC:
      window->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_HINSTANCE:
      window->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWLP_ID:
      window->id = value;
      return old;
    case GWL_STYLE: {
      constexpr std::uint32_t kBoxes = WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
      bool boxesChanged = ((window->style ^ static_cast<std::uint32_t>(value)) & kBoxes) != 0;
      window->style = static_cast<std::uint32_t>(value);
      if (window->frame && boxesChanged) ApplyFrameKind(window);
      return old;
    }
    case GWLP_HWNDPARENT: {
      // The owner of a top-level window (a child's parent stays).
      HWND owner = reinterpret_cast<HWND>(value);
      if (!window->frame || owner == window || (owner && !IsLive(owner))) return old;
      window->owner = owner ? TopLevelOf(owner) : nullptr;
      ApplyFrameKind(window);
      return old;
    }
    case GWL_EXSTYLE:
      window->exStyle = static_cast<std::uint32_t>(value);
      return old;
    case GWLP_USERDATA:
      window->userData = value;
      return old;
    default:
      break;
  }
  if (index < 0 || static_cast<std::size_t>(index) + sizeof(std::intptr_t) > window->extra.size()) return 0;
  std::memcpy(window->extra.data() + index, &value, sizeof value);
  return old;
}

std::string GetClassName(HWND window) { return IsLive(window) ? window->className : std::string(); }

bool MoveWindow(HWND window, int x, int y, int width, int height, bool repaint) {
  if (!IsLive(window)) return false;
  RECT old = window->rect;
  window->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
  PlaceWidgets(window);
  ResizeBacking(window);
  bool moved = old.left != x || old.top != y;
  bool resized = old.right - old.left != width || old.bottom - old.top != height;
  if (moved) SendMessage(window, WM_MOVE, 0, MAKELPARAM(x, y));
  if (resized && IsLive(window)) {
    SendMessage(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(ClientWidth(window), ClientHeight(window)));
  }
  if (repaint && IsLive(window)) InvalidateRect(window, nullptr, true);
  return true;
}

bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  if (!IsLive(window)) return false;
  HWND parent = window->parent;
  if (!(flags & SWP_NOZORDER) && parent != nullptr && IsChildStyle(window)) {
    if (insertAfter == window) return true;
    if (insertAfter != nullptr && (!IsLive(insertAfter) || insertAfter->parent != parent)) return false;
    std::vector<HWND>& siblings = parent->children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), window));
    auto at = insertAfter == nullptr ? siblings.begin()
                                     : std::next(std::find(siblings.begin(), siblings.end(), insertAfter));
    at = siblings.insert(at, window);
    // The toolkit stacks a later sibling above an earlier one, as it does
    // for windows made one after another.
    QWidget* own = window->childFrame ? window->childFrame : window->widget;
    auto next = std::next(at);
    if (next == siblings.end()) {
      own->raise();
    } else {
      own->stackUnder((*next)->childFrame ? (*next)->childFrame : (*next)->widget);
    }
  }
  if ((flags & SWP_NOMOVE) && (flags & SWP_NOSIZE)) return true;
  const RECT r = window->rect;
  if (flags & SWP_NOMOVE) {
    x = r.left;
    y = r.top;
  }
  if (flags & SWP_NOSIZE) {
    width = r.right - r.left;
    height = r.bottom - r.top;
  }
  return MoveWindow(window, x, y, width, height, true);
}

bool GetClientRect(HWND window, RECT* rect) {
  if (!rect) return false;
  if (window == GetDesktopWindow()) return GetWindowRect(window, rect);
  if (!IsLive(window)) return false;
  *rect = {0, 0, ClientWidth(window), ClientHeight(window)};
  return true;
}

bool GetWindowRect(HWND window, RECT* rect) {
  if (!rect) return false;
  if (window == GetDesktopWindow()) {
    *rect = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return true;
  }
  if (!IsLive(window)) return false;
  RECT r = window->rect;
  if (window->parent) {
    POINT origin{0, 0};
    ClientToScreen(window->parent, &origin);
    r.left += origin.x;
    r.right += origin.x;
    r.top += origin.y;
    r.bottom += origin.y;
  }
  *rect = r;
  return true;
}

bool ClientToScreen(HWND window, POINT* point) {
  if (!point) return false;
  if (window == GetDesktopWindow()) return true;
  if (!IsLive(window)) return false;
  RECT windowRect;
  GetWindowRect(window, &windowRect);
  RECT client = ClientInWindow(window);
  point->x += windowRect.left + client.left;
  point->y += windowRect.top + client.top;
  return true;
}

bool ScreenToClient(HWND window, POINT* point) {
  if (!point) return false;
  POINT origin{0, 0};
  if (!ClientToScreen(window, &origin)) return false;
  point->x -= origin.x;
  point->y -= origin.y;
  return true;
}

int GetSystemMetrics(int index) {
  EnsureApplication();
  QRect screen(0, 0, 1024, 768);
  if (QScreen* primary = QGuiApplication::primaryScreen()) screen = primary->geometry();
  switch (index) {
    case SM_CXSCREEN:
      return screen.width();
    case SM_CYSCREEN:
      return screen.height();
    case SM_CYCAPTION:
      return kCaptionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CYMENU:
      return kMenuHeight;
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    default:
      return 0;
  }
}

HWND GetDesktopWindow() {
  // A handle no window ever has: compared, never dereferenced.
  static char desktop;
  return reinterpret_cast<HWND>(&desktop);
}

bool ShowWindow(HWND window, int command) {
  if (!IsLive(window)) return false;
  bool wasVisible = (window->style & WS_VISIBLE) != 0;
  if ((command == SW_SHOWMAXIMIZED || (window->style & WS_MAXIMIZE)) && !IsChildStyle(window) &&
      command != SW_HIDE && command != SW_MINIMIZE && command != SW_RESTORE) {
    // Maximised: the frame just outside the screen, the client filling it.
    // The window manager is told, so it shows the frame maximised, offers
    // to restore it and sizes it to its screen.
    window->style |= WS_MAXIMIZE;
    bool managed = window->frame && HasWindowManager();
    // A frame the window manager shows maximised already has the size it
    // gave; the window follows that, not the layer's guess.
    bool sizedByManager =
        managed && (window->frame->windowState() & Qt::WindowMaximized) && window->frame->isVisible();
    if (managed && !(window->frame->windowState() & Qt::WindowMaximized)) {
      window->frame->setWindowState(window->frame->windowState() | Qt::WindowMaximized);
    }
    int frame = FrameWidth(window->style);
    RECT r{-frame, -frame, GetSystemMetrics(SM_CXSCREEN) + frame, GetSystemMetrics(SM_CYSCREEN) + frame};
    if (!sizedByManager && (window->rect.left != r.left || window->rect.top != r.top || window->rect.right != r.right ||
                            window->rect.bottom != r.bottom)) {
      window->rect = r;
      PlaceWidgets(window);
      ResizeBacking(window);
      SendMessage(window, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(ClientWidth(window), ClientHeight(window)));
      if (!IsLive(window)) return wasVisible;
    }
  }
  if (command == SW_RESTORE && !IsChildStyle(window) && (window->style & WS_MAXIMIZE) &&
      !(window->style & WS_MINIMIZE)) {
    // Restored: the window manager gives the frame back its size from
    // before, and the window follows it.
    window->style &= ~WS_MAXIMIZE;
    if (window->frame) window->frame->setWindowState(window->frame->windowState() & ~Qt::WindowMaximized);
  }
  if (command == SW_MINIMIZE && !IsChildStyle(window) && !(window->style & WS_MINIMIZE)) {
    // Minimised: the window keeps its place and size but is told so, as
    // the captions that shorten while minimised need.
    window->style |= WS_MINIMIZE;
    SendMessage(window, WM_SIZE, SIZE_MINIMIZED, 0);
    if (!IsLive(window)) return wasVisible;
  } else if (command != SW_HIDE && command != SW_MINIMIZE && (window->style & WS_MINIMIZE)) {
    window->style &= ~WS_MINIMIZE;
    SendMessage(window, WM_SIZE, (window->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED,
                MAKELPARAM(ClientWidth(window), ClientHeight(window)));
    if (!IsLive(window)) return wasVisible;
  }
  bool show = command != SW_HIDE && command != SW_MINIMIZE;
  if (show == wasVisible) return wasVisible;
  if (show) {
    window->style |= WS_VISIBLE;
  } else {
    window->style &= ~WS_VISIBLE;
  }
  SendMessage(window, WM_SHOWWINDOW, show ? 1 : 0, 0);
  if (!IsLive(window)) return wasVisible;
  if (IsChildStyle(window)) {
    window->widget->setVisible(show);
    if (window->childFrame) window->childFrame->setVisible(show);
  } else {
    window->frame->setVisible(show);
  }
  if (show) {
    InvalidateRect(window, nullptr, true);
    if (!IsChildStyle(window) && command != SW_SHOWNOACTIVATE && command != SW_SHOWNA) SetActiveWindow(window);
  } else if (!IsChildStyle(window) && State().active == window) {
    if (IsLive(window->owner)) SetActiveWindow(window->owner);
  }
  return wasVisible;
}

bool IsIconic(HWND window) { return IsLive(window) && (window->style & WS_MINIMIZE) != 0; }

bool IsWindowVisible(HWND window) {
  for (HWND w = window; w; w = w->parent) {
    if (!IsLive(w) || !(w->style & WS_VISIBLE)) return false;
  }
  return true;
}

bool EnableWindow(HWND window, bool enable) {
  if (!IsLive(window)) return false;
  bool wasDisabled = (window->style & WS_DISABLED) != 0;
  if (enable == !wasDisabled) return wasDisabled;
  if (enable) {
    window->style &= ~WS_DISABLED;
  } else {
    window->style |= WS_DISABLED;
    WinState& state = State();
    if (state.focus && IsInside(state.focus, window)) SetFocus(nullptr);
  }
  if (window->frame) {
    window->frame->setEnabled(enable);
  } else {
    window->widget->setEnabled(enable);
  }
  SendMessage(window, WM_ENABLE, enable ? 1 : 0, 0);
  return wasDisabled;
}

bool IsWindowEnabled(HWND window) { return IsLive(window) && !(window->style & WS_DISABLED); }

void SyncToolkitFocus() {
  WinState& state = State();
  HWND focus = state.focus;
  if (!IsLive(focus)) return;
  QWidget* target = focus->control ? focus->control.data() : focus->widget;
  if (!target) return;
  ++state.syncingFocus;
  if (QWidget* top = target->window(); top && top->isVisible() && !state.followingToolkit) top->activateWindow();
  target->setFocus(Qt::OtherFocusReason);
  --state.syncingFocus;
}

HWND SetFocus(HWND window) {
  WinState& state = State();
  if (window && !IsLive(window)) return nullptr;
  if (window) {
    // Focusing a window of another, shown top-level window activates it
    // first (its activation may put the focus somewhere; this call then
    // moves it on).
    HWND top = TopLevelOf(window);
    if (top != state.active && (top->style & WS_VISIBLE)) SetActiveWindow(top);
    if (!IsLive(window)) return nullptr;
  }
  HWND old = state.focus;
  unsigned generation = ++state.focusGeneration;
  if (window == old) return old;
  if (IsLive(old)) {
    SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    // The kill-focus handler may have put the focus somewhere itself (a
    // field that refuses to be left): that choice stands.
    if (state.focusGeneration != generation) {
      SyncToolkitFocus();
      return IsLive(old) ? old : nullptr;
    }
  }
  if (window && !IsLive(window)) return nullptr;
  state.focus = window;
  ShowFocusInChildFrames(old, window);
  if (window) {
    SendMessage(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(IsLive(old) ? old : nullptr), 0);
    if (state.focusGeneration == generation) SyncToolkitFocus();
  }
  return IsLive(old) ? old : nullptr;
}

HWND GetFocus() { return IsLive(State().focus) ? State().focus : nullptr; }

HWND GetActiveWindow() { return IsLive(State().active) ? State().active : nullptr; }

HWND SetActiveWindow(HWND window) {
  WinState& state = State();
  HWND old = GetActiveWindow();
  if (!IsLive(window) || window == old) return old;
  window = TopLevelOf(window);
  state.active = window;
  if (IsLive(old)) SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(window));
  if (IsLive(window)) {
    if (window->frame && window->frame->isVisible() && !state.followingToolkit) {
      if (QGuiApplication::platformName() != "offscreen") window->frame->raise();
      window->frame->activateWindow();
    }
    SendMessage(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
  }
  return old;
}

HWND GetParent(HWND window) {
  if (!IsLive(window)) return nullptr;
  return window->parent ? window->parent : window->owner;
}

bool IsChild(HWND parent, HWND window) {
  if (!IsLive(parent) || !IsLive(window)) return false;
  for (HWND w = window->parent; w; w = w->parent) {
    if (w == parent) return true;
  }
  return false;
}

int GetDlgCtrlID(HWND window) { return IsLive(window) ? static_cast<int>(window->id) : 0; }

HWND GetDlgItem(HWND dialog, int id) {
  if (!IsLive(dialog)) return nullptr;
  for (HWND child : dialog->children) {
    if (static_cast<int>(child->id) == id) return child;
  }
  return nullptr;
}

bool SetWindowText(HWND window, const char* text) {
  return SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

int GetWindowText(HWND window, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  return static_cast<int>(SendMessage(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND window) { return static_cast<int>(SendMessage(window, WM_GETTEXTLENGTH, 0, 0)); }

std::string GetWindowTextBytes(HWND window) {
  int length = GetWindowTextLength(window);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  int got = GetWindowText(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return text;
}

bool InvalidateRect(HWND window, const RECT* rect, bool erase) {
  if (!IsLive(window)) return false;
  RECT whole{0, 0, ClientWidth(window), ClientHeight(window)};
  RECT r = rect ? *rect : whole;
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, whole.right);
  r.bottom = std::min(r.bottom, whole.bottom);
  if (r.right <= r.left || r.bottom <= r.top) return true;
  if (window->invalid) {
    RECT& u = window->invalidRect;
    u.left = std::min(u.left, r.left);
    u.top = std::min(u.top, r.top);
    u.right = std::max(u.right, r.right);
    u.bottom = std::max(u.bottom, r.bottom);
  } else {
    window->invalid = true;
    window->invalidRect = r;
  }
  window->erase = window->erase || erase;
  return true;
}


bool RedrawWindow(HWND window, const RECT* rect, void*, UINT flags) {
  if (!IsLive(window)) return false;
  if (flags & RDW_INVALIDATE) {
    InvalidateRect(window, rect, (flags & RDW_ERASE) != 0);
    if (flags & RDW_ALLCHILDREN) {
      std::vector<HWND> children = window->children;
      for (HWND child : children) RedrawWindow(child, nullptr, nullptr, flags & ~RDW_UPDATENOW);
    }
  }
  if (flags & RDW_UPDATENOW) UpdateWindow(window);
  return true;
}

bool UpdateWindow(HWND window) {
  if (!IsLive(window)) return false;
  if (window->invalid && IsWindowVisible(window)) {
    SendMessage(window, WM_PAINT, 0, 0);
    if (IsLive(window)) window->invalid = false;
  }
  if (!IsLive(window)) return true;
  std::vector<HWND> children = window->children;
  for (HWND child : children) UpdateWindow(child);
  return true;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsLive(window) || !window->proc) return 0;
  WinState& state = State();
  ++state.procedureDepth;
  LRESULT result = window->proc(window, message, wParam, lParam);
  --state.procedureDepth;
  return result;
}

void BuryWidgets() {
  WinState& state = State();
  if (state.procedureDepth > 0 || state.graveyard.empty()) return;
  std::vector<QPointer<QWidget>> widgets;
  widgets.swap(state.graveyard);
  for (QPointer<QWidget>& widget : widgets) delete widget.data();
}

HCURSOR SetCursor(HCURSOR cursor) {
  WinState& state = State();
  HCURSOR old = state.cursor;
  state.cursor = cursor;
  if (!QApplication::instance()) return old;
  QCursor shown = cursor ? cursor->cursor : QCursor(Qt::BlankCursor);
  if (QApplication::overrideCursor()) {
    QApplication::changeOverrideCursor(shown);
  } else {
    QApplication::setOverrideCursor(shown);
  }
  return old;
}


HCURSOR LoadCursor(HINSTANCE instance, ResourceRef name) {
  EnsureApplication();
  if (!instance) {
    static auto* system = new std::map<unsigned, CursorObject*>;  // shared for the process
    unsigned id = name.text ? 0 : name.id;
    Qt::CursorShape shape;
    switch (id) {
      case IDC_ARROW:
        shape = Qt::ArrowCursor;
        break;
      case IDC_IBEAM:
        shape = Qt::IBeamCursor;
        break;
      case IDC_WAIT:
        shape = Qt::WaitCursor;
        break;
      case IDC_CROSS:
        shape = Qt::CrossCursor;
        break;
      default:
        return nullptr;
    }
    CursorObject*& slot = (*system)[id];
    if (!slot) {
      slot = new CursorObject{QCursor(shape), {0, 0}, true};  // shared for the process
    }
    return slot;
  }
  const CursorResource* resource = FindCursorResource(instance, name);
  if (!resource) return nullptr;
  QImage image = ImageFromData(resource->image);
  if (image.isNull()) return nullptr;
  return new CursorObject{QCursor(QPixmap::fromImage(image), resource->hotX, resource->hotY),
                          {resource->hotX, resource->hotY}, false};
}

bool DestroyCursor(HCURSOR cursor) {
  if (!cursor || cursor->shared) return false;
  if (State().cursor == cursor) SetCursor(nullptr);
  delete cursor;
  return true;
}

POINT GetCursorHotSpot(HCURSOR cursor) { return cursor ? cursor->hotSpot : POINT{}; }

HICON LoadIcon(HINSTANCE instance, ResourceRef name) {
  const IconResource* resource = FindIconResource(instance, name);
  if (!resource) return nullptr;
  QImage image = ImageFromData(resource->image);
  if (image.isNull()) return nullptr;
  return new IconObject{image};
}

bool DestroyIcon(HICON icon) {
  delete icon;
  return icon != nullptr;
}

QImage IconImage(HICON icon) { return icon ? icon->image : QImage(); }

bool MessageBeep(UINT) {
  ++State().beeps;
  return true;
}

}  // namespace korv
