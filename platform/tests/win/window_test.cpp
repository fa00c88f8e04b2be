#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QTimer>
#include <QEvent>
#include <QLabel>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/process/process.h"
#include "platform/testing/address_sanitizer.h"
#include "platform/testing/started_program.h"
#include "platform/testing/stderr_capture.h"
#include "platform/testing/test_files.h"
#include "platform/win/gdi.h"
#include "platform/win/owned_dialog.h"
#include "platform/win/test_hooks.h"

namespace korv {
namespace {

// Records the messages a test window receives, by name.
std::vector<std::string>* gLog = nullptr;
int gCancelled = 0;

std::string NameOf(UINT message) {
  switch (message) {
    case WM_NCCREATE: return "NCCREATE";
    case WM_CREATE: return "CREATE";
    case WM_SIZE: return "SIZE";
    case WM_MOVE: return "MOVE";
    case WM_SHOWWINDOW: return "SHOWWINDOW";
    case WM_ACTIVATE: return "ACTIVATE";
    case WM_SETFOCUS: return "SETFOCUS";
    case WM_KILLFOCUS: return "KILLFOCUS";
    case WM_ERASEBKGND: return "ERASEBKGND";
    case WM_PAINT: return "PAINT";
    case WM_LBUTTONDOWN: return "LBUTTONDOWN";
    case WM_LBUTTONUP: return "LBUTTONUP";
    case WM_LBUTTONDBLCLK: return "LBUTTONDBLCLK";
    case WM_RBUTTONDOWN: return "RBUTTONDOWN";
    case WM_MOUSEMOVE: return "MOUSEMOVE";
    case WM_KEYDOWN: return "KEYDOWN";
    case WM_KEYUP: return "KEYUP";
    case WM_CHAR: return "CHAR";
    case WM_COMMAND: return "COMMAND";
    case WM_TIMER: return "TIMER";
    case WM_DESTROY: return "DESTROY";
    case WM_NCDESTROY: return "NCDESTROY";
    case WM_CLOSE: return "CLOSE";
    case WM_USER + 1: return "USER1";
    default: return "";
  }
}

LRESULT LoggingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::string name = NameOf(message);
  if (gLog && !name.empty()) {
    switch (message) {
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_MOUSEMOVE:
        name += " " + std::to_string(GET_X_LPARAM(lParam)) + "," + std::to_string(GET_Y_LPARAM(lParam)) +
                ((wParam & MK_SHIFT) ? " shift" : "");
        break;
      case WM_KEYDOWN:
      case WM_KEYUP:
        name += " " + std::to_string(wParam);
        break;
      case WM_CHAR:
        name += " " + std::string(1, static_cast<char>(wParam));
        break;
      case WM_COMMAND:
        name += " " + std::to_string(LOWORD(wParam)) + "/" + std::to_string(HIWORD(wParam));
        break;
      case WM_TIMER:
        name += " " + std::to_string(wParam);
        break;
      default:
        break;
    }
    gLog->push_back(name);
  }
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (paint.fErase) FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EndPaint(window, &paint);
    return 0;
  }
  if (message == WM_ERASEBKGND) return 0;  // leave the erase flag to the paint handler
  if (message == WM_USER + 1) {
    // Re-enters: a message sent from inside a sent message.
    if (wParam > 0) return 1 + SendMessage(window, WM_USER + 1, wParam - 1, 0);
    return 1;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// A command handler that runs a long operation and pumps messages between
// its steps, as the programs' cancel boxes do.
LRESULT PumpingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == 100) {
    for (int step = 0; step < 50 && !gCancelled; ++step) {
      if (step == 3) SendMouseInput(window, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);  // the user clicks Cancel
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
    return 0;
  }
  if (message == WM_LBUTTONDOWN) {
    ++gCancelled;
    return 0;
  }
  return LoggingProc(window, message, wParam, lParam);
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog = &log_;
    gCancelled = 0;
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc;
      wc.style = CS_DBLCLKS;
      wc.lpfnWndProc = LoggingProc;
      wc.lpszClassName = "TestLogWindow";
      ASSERT_TRUE(RegisterClass(wc));
      wc.lpfnWndProc = PumpingProc;
      wc.lpszClassName = "TestPumpWindow";
      ASSERT_TRUE(RegisterClass(wc));
      registered = true;
    }
  }
  void TearDown() override {
    for (HWND w : windows_) DestroyWindow(w);
    PumpMessages();
    gLog = nullptr;
  }
  HWND Make(const char* className, std::uint32_t style = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
    HWND w = CreateWindow(className, "Test", style, 10, 20, 300, 200, nullptr, nullptr, nullptr, nullptr);
    windows_.push_back(w);
    return w;
  }
  std::vector<std::string> log_;
  std::vector<HWND> windows_;
};

TEST_F(WindowTest, CreationShowAndPaintComeInOrder) {
  HWND w = Make("TestLogWindow");
  ASSERT_NE(w, nullptr);
  PumpMessages();
  // The erase message comes from inside the paint handler's BeginPaint.
  std::vector<std::string> expected = {"NCCREATE", "CREATE",   "SIZE",  "MOVE",      "SHOWWINDOW",
                                       "ACTIVATE", "SETFOCUS", "PAINT", "ERASEBKGND"};
  EXPECT_EQ(log_, expected);
  log_.clear();
  PumpMessages();
  EXPECT_TRUE(log_.empty()) << "a painted window is not painted again";
  // The client area is the window less frame, caption.
  RECT client;
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, 300 - 2 * 4);
  EXPECT_EQ(client.bottom, 200 - 2 * 4 - GetSystemMetrics(SM_CYCAPTION));
  POINT p{0, 0};
  ClientToScreen(w, &p);
  EXPECT_EQ(p.x, 14);
  EXPECT_EQ(p.y, 24 + GetSystemMetrics(SM_CYCAPTION));
}

TEST_F(WindowTest, InputArrivesQueuedWithTranslatedCharacters) {
  HWND w = Make("TestLogWindow");
  PumpMessages();
  log_.clear();
  SendMouseInput(w, WM_MOUSEMOVE, 3, 4, MK_SHIFT);
  SendMouseInput(w, WM_LBUTTONDOWN, 10, 12, MK_LBUTTON | MK_SHIFT);
  SendMouseInput(w, WM_LBUTTONUP, 10, 12, MK_SHIFT);
  SendKeyInput('Z', MK_SHIFT);
  SendKeyInput('Z');
  SendKeyInput(VK_OEM_COMMA);
  PostMessage(w, WM_COMMAND, MAKEWPARAM(1050, 0), 0);
  EXPECT_TRUE(log_.empty()) << "posted messages wait for the loop";
  PumpMessages();
  // The posted message first: the system hands out posted messages before
  // input.
  std::vector<std::string> expected = {
      "COMMAND 1050/0",
      "MOUSEMOVE 3,4 shift", "LBUTTONDOWN 10,12 shift", "LBUTTONUP 10,12 shift",
      "KEYDOWN 16",  // Shift
      "KEYDOWN 90", "CHAR Z", "KEYUP 90", "KEYUP 16",
      "KEYDOWN 90", "CHAR z", "KEYUP 90",
      "KEYDOWN 188", "CHAR ,", "KEYUP 188",
  };
  EXPECT_EQ(log_, expected);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "Shift is up again";
  POINT cursor;
  GetCursorPos(&cursor);
  POINT expectedCursor{10, 12};
  ClientToScreen(w, &expectedCursor);
  EXPECT_EQ(cursor.x, expectedCursor.x);
  EXPECT_EQ(cursor.y, expectedCursor.y);
}

TEST_F(WindowTest, SendMessageRunsAtOnceAndReenters) {
  HWND w = Make("TestLogWindow");
  PumpMessages();
  EXPECT_EQ(SendMessage(w, WM_USER + 1, 4, 0), 5);
  EXPECT_EQ(SendMessage(nullptr, WM_USER + 1, 4, 0), 0);
  PostMessage(w, WM_USER + 1, 0, 0);
  PostMessage(w, WM_USER + 1, 0, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1u);
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, NestedPumpInCommandHandlerSeesTheCancelClick) {
  HWND w = Make("TestPumpWindow");
  PumpMessages();
  SendMessage(w, WM_COMMAND, 100, 0);
  EXPECT_EQ(gCancelled, 1);
}

TEST_F(WindowTest, GetMessageEndsWithQuitAfterDestroy) {
  HWND w = Make("TestLogWindow");
  PumpMessages();
  PostMessage(w, WM_CLOSE, 0, 0);
  MSG msg;
  int loops = 0;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    DispatchMessage(&msg);
    if (msg.message == WM_CLOSE) PostQuitMessage(3);  // the program's destroy handler does this
    ASSERT_LT(++loops, 100);
  }
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(log_.back(), "NCDESTROY");
  windows_.clear();
}

TEST_F(WindowTest, GetMessageWaitsForTheNextTimer) {
  HWND w = Make("TestLogWindow");
  PumpMessages();
  log_.clear();
  SetTimer(w, 9, 20, nullptr);
  MSG msg;
  ASSERT_EQ(GetMessage(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(msg.wParam, 9u);
  KillTimer(w, 9);
}

TEST_F(WindowTest, TimersFireWhenTheirTimeHasCome) {
  HWND w = Make("TestLogWindow");
  PumpMessages();
  log_.clear();
  TestClock clock;
  SetTimer(w, 7, 500, nullptr);
  PumpMessages();
  EXPECT_TRUE(log_.empty());
  clock.Advance(500);
  PumpMessages();
  EXPECT_EQ(log_, std::vector<std::string>{"TIMER 7"});
  clock.Advance(499);
  PumpMessages();
  EXPECT_EQ(log_.size(), 1u);
  EXPECT_TRUE(KillTimer(w, 7));
  clock.Advance(1000);
  PumpMessages();
  EXPECT_EQ(log_.size(), 1u);
  EXPECT_FALSE(KillTimer(w, 7));
}

TEST_F(WindowTest, CaptureFocusEnableAndCursorClip) {
  HWND w = Make("TestLogWindow");
  HWND child = CreateWindow("TestLogWindow", "", WS_CHILD | WS_VISIBLE, 5, 5, 50, 50, w, ControlIdAsMenu(42),
                            nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  PumpMessages();
  EXPECT_EQ(GetDlgCtrlID(child), 42);
  EXPECT_EQ(GetDlgItem(w, 42), child);
  EXPECT_EQ(GetParent(child), w);
  EXPECT_EQ(SetFocus(child), w);
  EXPECT_EQ(GetFocus(), child);
  EXPECT_EQ(SetCapture(child), nullptr);
  EXPECT_EQ(GetCapture(), child);
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);
  // Disabling the window takes the focus out of it.
  EXPECT_FALSE(EnableWindow(w, false));
  EXPECT_FALSE(IsWindowEnabled(w));
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_TRUE(EnableWindow(w, true));
  RECT clip{100, 100, 200, 150};
  ClipCursor(&clip);
  SetCursorPos(500, 20);
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 199);
  EXPECT_EQ(p.y, 100);
  ClipCursor(nullptr);
  SetCursorPos(500, 20);
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 500);
  // Confining a cursor that is inside already leaves the pointer where the
  // user has moved it since the last input was taken.
  SetCursorPos(150, 120);
  QCursor::setPos(170, 130);
  ClipCursor(&clip);
  EXPECT_EQ(QCursor::pos(), QPoint(170, 130));
  ClipCursor(nullptr);
  // Destroying the parent destroys the child.
  DestroyWindow(w);
  EXPECT_FALSE(IsWindow(child));
  windows_.clear();
}

TEST_F(WindowTest, MouseOverAWindowSetsItsClassCursor) {
  HWND w = Make("TestLogWindow");  // no class cursor
  HWND edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE, 5, 5, 80, 20, w, ControlIdAsMenu(3), nullptr, nullptr);
  PumpMessages();
  SetCursor(nullptr);
  SendMouseInput(edit, WM_MOUSEMOVE, 3, 3, 0);
  PumpMessages();
  EXPECT_EQ(SetCursor(nullptr), LoadCursor(nullptr, IDC_IBEAM));
  SendMouseInput(w, WM_MOUSEMOVE, 150, 100, 0);
  PumpMessages();
  EXPECT_EQ(SetCursor(nullptr), nullptr) << "the window without a class cursor leaves it to its procedure";
  HCURSOR bullseye = LoadCursor(nullptr, IDC_CROSS);
  EXPECT_NE(bullseye, nullptr);
  EXPECT_EQ(LoadCursor(nullptr, 1), nullptr);
}

// A text set into a one-line field shows from its start, caret before the
// first character, as a description padded with blanks to its full length
// must: shown from its end it would look empty.
TEST_F(WindowTest, ATextSetIntoAFieldShowsFromItsStart) {
  HWND w = Make("TestLogWindow");
  HWND edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 5, 5, 80, 20, w, ControlIdAsMenu(3),
                           nullptr, nullptr);
  PumpMessages();
  const std::string padded = "Demo flange" + std::string(66, ' ');
  SetWindowText(edit, padded.c_str());
  std::uint32_t start = 99, end = 99;
  SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 0u);
  EXPECT_EQ(GetWindowTextBytes(edit), padded);
}

// Counts the layout requests the toolkit posts, each a wake of the event
// loop.
class LayoutRequestCount : public QObject {
 public:
  LayoutRequestCount() { QCoreApplication::instance()->installEventFilter(this); }
  ~LayoutRequestCount() override { QCoreApplication::instance()->removeEventFilter(this); }
  LayoutRequestCount(const LayoutRequestCount&) = delete;
  LayoutRequestCount& operator=(const LayoutRequestCount&) = delete;
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) ++count;
    return false;
  }
};

QLabel* LabelShowing(const QString& text) {
  for (QWidget* widget : QApplication::allWidgets()) {
    auto* label = qobject_cast<QLabel*>(widget);
    if (label && label->text() == text) return label;
  }
  return nullptr;
}

// A server shows each line it sends in a label: a new text repaints the
// label and wakes the loop for nothing else, and the label still fills its
// window as the window is sized.
TEST_F(WindowTest, ALabelWhoseTextChangesFillsItsWindowAndAsksForNoLayout) {
  HWND w = Make("TestLogWindow");
  const struct {
    std::uint32_t type;
    const char* name;
  } kinds[] = {{SS_LEFT, "left"}, {SS_LEFTNOWORDWRAP, "no wrap"}, {SS_CENTER, "centred"}, {SS_RIGHT, "right"}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    HWND label = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE | kind.type, 5, 5, 120, 16, w, ControlIdAsMenu(4),
                              nullptr, nullptr);
    PumpMessages();
    LayoutRequestCount requests;
    for (int line = 0; line < 5; ++line) {
      SetWindowText(label, ("N" + std::to_string(line) + " G01 X1000.125 Y" + std::to_string(line) + ".5").c_str());
      PumpMessages();
    }
    EXPECT_EQ(requests.count, 0);
    QLabel* shown = LabelShowing("N4 G01 X1000.125 Y4.5");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->size(), QSize(120, 16));
    MoveWindow(label, 5, 5, 200, 30, true);
    PumpMessages();
    EXPECT_EQ(shown->geometry(), QRect(0, 0, 200, 30));
    DestroyWindow(label);
    PumpMessages();
  }
}

// The address space of this process limited to what it uses now and
// `room` more, while this lives: no picture of a large window fits.
class AddressSpaceCeiling {
 public:
  explicit AddressSpaceCeiling(unsigned long long room) {
    getrlimit(RLIMIT_AS, &before_);
    unsigned long long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit lowered = before_;
    lowered.rlim_cur = pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)) + room;
    setrlimit(RLIMIT_AS, &lowered);
  }
  ~AddressSpaceCeiling() { setrlimit(RLIMIT_AS, &before_); }
  AddressSpaceCeiling(const AddressSpaceCeiling&) = delete;
  AddressSpaceCeiling& operator=(const AddressSpaceCeiling&) = delete;

 private:
  rlimit before_{};
};

// A window made larger where the address space has no room for its picture
// on the screen is left unpainted, the toolkit's own controls in it
// included, and is painted again once a size fits: the toolkit would paint
// its controls through a painter that never began, and a line edit with
// the focus drawing its cursor that way ended the nesting program with
// SIGSEGV.
TEST_F(WindowTest, AWindowWhosePictureDoesNotFitIsLeftUnpaintedUntilItFits) {
  if (testing::kAddressSanitizer) GTEST_SKIP() << testing::kNoAddressSpaceLimitHere;
  HWND w = Make("TestLogWindow");
  HWND edit = CreateWindow("EDIT", "300 x 200", WS_CHILD | WS_VISIBLE | WS_BORDER, 5, 5, 200, 24, w,
                           ControlIdAsMenu(7), nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  SetFocus(edit);
  PumpMessages();
  {
    AddressSpaceCeiling ceiling(16ull << 20);
    MoveWindow(w, 0, 0, 6000, 4000, true);
    PumpMessages();
    InvalidateRect(edit, nullptr, true);
    PumpMessages();
  }
  log_.clear();
  MoveWindow(w, 10, 20, 320, 220, true);
  PumpMessages();
  EXPECT_NE(std::find(log_.begin(), log_.end(), "PAINT"), log_.end()) << "painted again once its picture fits";
}

// Memory that runs out inside the toolkit while one of its dialogs is up
// (the file dialog listing a folder) leaves the dialog for the program's
// handler of the command that opened it: the dialog closes and is destroyed
// cleanly, and the owner is enabled again. The toolkit's own modal run
// kept a pointer to its loop in the dialog, and destroying the dialog
// after the throw ended the design program with SIGSEGV.
TEST_F(WindowTest, MemoryThatRunsOutInAToolkitDialogLeavesItClosedAndTheOwnerEnabled) {
  HWND w = Make("TestLogWindow");
  PumpMessages();
  bool thrown = false;
  {
    QDialog dialog(OwnerFrame(w));
    QTimer::singleShot(0, &dialog, [] { throw std::bad_alloc(); });
    try {
      ExecOverOwner(dialog, w);
    } catch (const std::bad_alloc&) {
      thrown = true;
    }
    EXPECT_FALSE(dialog.isVisible());
  }
  EXPECT_TRUE(thrown);
  EXPECT_TRUE(IsWindowEnabled(w));
  PumpMessages();
}

TEST_F(WindowTest, WindowExtraBytesAndSubclassing) {
  WNDCLASS edit;
  ASSERT_TRUE(GetClassInfo(nullptr, "edit", &edit));
  EXPECT_NE(edit.lpfnWndProc, nullptr);
  EXPECT_FALSE(GetClassInfo(nullptr, "NoSuchClass", &edit));
  HWND w = Make("TestLogWindow");
  EXPECT_EQ(CreateWindow("NoSuchClass", "", WS_CHILD, 0, 0, 1, 1, w, nullptr, nullptr, nullptr), nullptr);
  WNDCLASS wc;
  wc.lpfnWndProc = LoggingProc;
  wc.cbWndExtra = 16;
  wc.lpszClassName = "TestExtraBytes";
  ASSERT_TRUE(RegisterClass(wc));
  EXPECT_FALSE(RegisterClass(wc)) << "a class is registered once per instance";
  HWND x = CreateWindow("TestExtraBytes", "", WS_CHILD, 0, 0, 1, 1, w, nullptr, nullptr, nullptr);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(SetWindowLongPtr(x, 8, 1234), 0);
  EXPECT_EQ(GetWindowLongPtr(x, 8), 1234);
  EXPECT_EQ(GetWindowLongPtr(x, 16), 0) << "past the extra bytes";
  EXPECT_EQ(SetWindowLongPtr(x, GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(PumpingProc)),
            reinterpret_cast<std::intptr_t>(LoggingProc));
  DestroyWindow(x);
  EXPECT_TRUE(UnregisterClass("TestExtraBytes", nullptr));
}

// A start-up whose toolkit cannot start a thread or its display, or that
// runs out of memory, ends the program with one line on standard error and exit status
// 1, never in a window that is never drawn; once the program's loop runs,
// the toolkit's complaint is only its own, and a large image is drawn even
// when no thread can be made any more (the toolkit would otherwise wait for
// ever for the piece it gave a thread that never ran). A started program
// runs the toolkit's own event loop and one heap for all its threads, whose
// stacks are small.
TEST(StartUp, AStartUpThatRunsOutOfMemorySaysSoAndEnds) {
  const struct {
    const char* how;
    int exitCode;
    const char* said;
  } cases[] = {
      {"thread", 1, "win_start_probe: not enough memory to start\n"},
      {"memory", 1, "win_start_probe: not enough memory to start\n"},
      // Without room for the windows' own drawing after it, the first
      // dialog or repaint would fail inside the toolkit. (AddressSanitizer
      // reserves terabytes of address space: no limit on it can be set.)
      // It says so in a box as well.
      {"cramped", 1,
       "win_start_probe: a box: win_start_probe: not enough memory to start\n"
       "win_start_probe: not enough memory to start\n"},
      {"running", 0, ""},
      {"drawing", 0, ""},
      // GLib's loop ends the process when an allocation of its own fails,
      // and a heap for each thread sets aside 64 MB of address space.
      {"platform", 1, "win_start_probe: cannot start its windows\n"},
      {"settings", 0, "win_start_probe: event loop of the toolkit, 1 heap(s), thread stacks of 1024 KB\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    if (testing::kAddressSanitizer && std::string(c.how) == "cramped") continue;
    std::string said;
    WaitResult result;
    {
      testing::StandardErrorCapture capture;
      std::string error;
      std::optional<ChildProcess> child = StartProgram(testing::BinDir() / "win_start_probe", {c.how}, &error);
      ASSERT_TRUE(child) << error;
      std::string hung;
      result = testing::WaitForStartedProgramToEnd(*child, hung);
      if (result.status == WaitStatus::kTimedOut) WaitForProgram(*child, 0, true);
      said = capture.Text() + hung;
    }
    ASSERT_EQ(result.status, WaitStatus::kExited) << said;
    EXPECT_EQ(result.exitCode, c.exitCode);
    const std::size_t at = said.find("win_start_probe: ");
    EXPECT_EQ(at == std::string::npos ? std::string() : said.substr(at), c.said) << said;
  }
}

}  // namespace
}  // namespace korv
