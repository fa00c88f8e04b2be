/*
 * Receives the main window's messages and turns them into calls with plain arguments.
 * CadMainWndProc is the outer layer and catches memory exhaustion; inside it HandleMainMessage
 * dispatches the message and then, for user input, repaints the noted area. The dispatcher first
 * settles the tooltip and toolbar, then calls either a function from the program's handler table
 * or a shared frame handler. A message without a case, and in nearly every case one whose table
 * entry is null, ends in DefWindowProc.
 */
#include "common/shell/cad_main_window.h"

#include <new>

#include "common/frame/window/main_handlers.h"
#include "common/frame/window/out_of_memory.h"
#include "common/frame/window/toolbar.h"
#include "common/shell/cad_shell.h"
#include "common/shell/noted_repaint.h"
#include "platform/win/menu.h"
#include "platform/win/window.h"

namespace korv {

namespace {

// Mouse moves, menu selection, commands and resizing hide the tooltip in either program. Left and
// right presses do so only when the program's table asks for it, and a middle press never does.
bool HidesTooltip(UINT message, const CadWindowHandlers& handlers) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_MENUSELECT:
    case WM_COMMAND:
    case WM_SIZE:
      return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
      return handlers.pressesHideTooltip;
    default:
      return false;
  }
}

// The toolbar follows the document on mouse messages and the running
// command on every other message. Nothing is there yet while the window is
// being made.
void KeepToolbarInStep(UINT message) {
  // The order of these tests matters: RunningCadShell dereferences the stored pointer, so
  // CadShellRunning has to be asked first, and the document is dereferenced only once it is known
  // to exist.
  if (!CadShellRunning() || !RunningCadShell().document || message == WM_CREATE || message == WM_NCCREATE) return;
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_MOUSEMOVE) {
    UpdateToolbarButtons(*RunningCadShell().document);
  } else {
    SyncCommandButtons();
  }
}

// Coordinates are signed 16-bit halves of lParam. With the mouse captured, a point left of the
// client area arrives as 0xFFFF and must become -1, which LOWORD would turn into 65535.
int X(LPARAM lParam) { return GET_X_LPARAM(lParam); }
int Y(LPARAM lParam) { return GET_Y_LPARAM(lParam); }
unsigned Keys(WPARAM wParam) { return static_cast<unsigned>(wParam); }

// The messages of the user's input, after which what an erase left on the
// drawing area is drawn again.
bool IsInputMessage(UINT message) {
  switch (message) {
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_COMMAND:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      return true;
    default:
      return false;
  }
}

LRESULT DispatchMainMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                            const CadWindowHandlers& handlers) {
  if (HidesTooltip(message, handlers)) HideTooltip();
  KeepToolbarInStep(message);
  const CadWindowHandlers& h = handlers;
  switch (message) {
    case WM_CREATE:
      if (h.create == nullptr) break;
      // The handler's nonzero means success, while Windows expects 0 to go on and -1 to abandon
      // the window, so the result is translated here.
      return h.create(window) != 0 ? 0 : -1;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_SIZE:
      if (h.size == nullptr) break;
      h.size(window, static_cast<unsigned>(wParam), X(lParam), Y(lParam));
      return 0;
    case WM_PAINT:
      HandlePaint(window);
      return 0;
    case WM_CLOSE:
      HandleClose(window);
      return 0;
    case WM_ERASEBKGND:
      // Answering here keeps DefWindowProc from filling the client area with the class brush; 0
      // tells Windows that the background is still unerased.
      return 0;
    case WM_CHAR:
      if (h.character == nullptr) break;
      // The low 16 bits of lParam hold the repeat count: 0x001E0001 gives 1. For WM_KEYDOWN the
      // whole lParam is passed on as well, as the flags.
      h.character(window, static_cast<unsigned>(wParam), static_cast<int>(lParam & 0xFFFF));
      return 0;
    case WM_KEYDOWN:
      if (h.keyDown == nullptr) break;
      h.keyDown(window, static_cast<unsigned>(wParam), static_cast<int>(lParam & 0xFFFF), static_cast<unsigned>(lParam));
      return 0;
    case WM_COMMAND:
      // The button is pressed before the command runs, and even when the program has no command
      // handler. Unlike the other optional handlers, a null one here still answers 0 and does not
      // reach DefWindowProc.
      PressCommandButton(static_cast<int>(LOWORD(wParam)));
      if (h.command != nullptr) h.command(window, static_cast<int>(LOWORD(wParam)), lParam, static_cast<int>(HIWORD(wParam)));
      return 0;
    case WM_INITMENUPOPUP:
      if (h.initMenuPopup == nullptr) break;
      h.initMenuPopup(window, reinterpret_cast<HMENU>(wParam), static_cast<int>(LOWORD(lParam)), HIWORD(lParam) != 0);
      return 0;
    case WM_MENUSELECT: {
      int item = 0;
      int flags = 0;
      HMENU popup = nullptr;
      DecodeMenuSelect(reinterpret_cast<HMENU>(lParam), wParam, &item, &popup, &flags);
      HandleMenuSelect(window, reinterpret_cast<HMENU>(lParam), item, popup, flags);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (h.mouseMove == nullptr) break;
      h.mouseMove(window, X(lParam), Y(lParam), Keys(wParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (h.leftButtonDown == nullptr) break;
      h.leftButtonDown(window, message == WM_LBUTTONDBLCLK, X(lParam), Y(lParam), Keys(wParam));
      return 0;
    case WM_LBUTTONUP:
      if (h.leftButtonUp == nullptr) break;
      h.leftButtonUp(window, X(lParam), Y(lParam), Keys(wParam));
      return 0;
    case WM_RBUTTONDOWN:
      HandleRightButton(window, 0, X(lParam), Y(lParam), Keys(wParam));
      return 0;
    case WM_MBUTTONDOWN:
      if (h.middleButton == nullptr) break;
      h.middleButton(window, X(lParam), Y(lParam), Keys(wParam));
      return 0;
    default:
      break;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

LRESULT HandleMainMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                          const CadWindowHandlers& handlers) {
  const LRESULT result = DispatchMainMessage(window, message, wParam, lParam, handlers);
  // This must follow the dispatch, since the handler is what may leave an area to redraw. An
  // exception from the handler skips it.
  if (IsInputMessage(message)) RepaintNotedArea(window);
  return result;
}

}  // namespace

LRESULT CadMainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const CadWindowHandlers& handlers) {
  // Every command, click, key and paint of the program passes here: one
  // that runs out of memory ends with the box, and the program goes on.
  try {
    return HandleMainMessage(window, message, wParam, lParam, handlers);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(kOutOfMemoryInCommand);
    // For WM_CREATE, -1 makes the window's creation fail, so no half-built window stays behind;
    // other messages count as handled. Exceptions of other types pass through.
    return message == WM_CREATE ? -1 : 0;
  }
}

}  // namespace korv
