/*
 * Draws a child window from caller-supplied bitmaps and steps it through its states as it is
 * clicked. CreateButtonWindow hangs the state record on the window, and the window procedure and
 * the accessors all reach it through ButtonOf. A press captures the mouse; the release inside the
 * window changes the state, and only then is the parent told. RegisterButtonClass has to run
 * before the first button is made.
 */
#include "platform/win/picture_button.h"

#include <vector>

#include "platform/win/gdi.h"
#include "platform/win/window_impl.h"

namespace korv {

namespace {

constexpr const char* kButtonClass = "KorvPictureButton";

struct PictureButton : WindowExtension {
  int stateCount = 2;
  int state = 0;
  bool pressed = false;
  std::vector<HBITMAP> faces;  // borrowed from the caller
};

// Null for a dead window and for one whose control state is of another kind, so callers test the
// result.
PictureButton* ButtonOf(HWND window) {
  return IsLive(window) ? dynamic_cast<PictureButton*>(window->controlState.get()) : nullptr;
}

// The state a click moves to. Two- and four-state buttons step round; a
// three-state button toggles up and down and stays unavailable when it is.
int NextState(const PictureButton& b) {
  // With three states 0 and 1 swap and 2 stays 2; with four, 3 wraps to 0.
  if (b.stateCount == 3) return b.state == 2 ? 2 : 1 - b.state;
  return (b.state + 1) % b.stateCount;
}

LRESULT PictureButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  PictureButton* b = ButtonOf(window);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      if (b) {
        // The plain faces come first, then the pressed ones: with 3 states, state 1 is picture 1,
        // pressed 4.
        std::size_t index = static_cast<std::size_t>(b->pressed ? b->stateCount + b->state : b->state);
        RECT client;
        GetClientRect(window, &client);
        if (index < b->faces.size() && b->faces[index]) {
          DrawBitmap(dc, b->faces[index], &client);
        } else {
          FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        }
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      // Painting covers the whole client area, so erasing first would only flicker.
      return 1;
    case WM_MOUSEMOVE:
      if (IsLive(window->parent)) {
        SendMessage(window->parent, WM_COMMAND, MAKEWPARAM(kButtonHoverNotification, 0), window->id);
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (b) {
        b->pressed = true;
        SetCapture(window);
        InvalidateRect(window, nullptr, false);
      }
      return 0;
    case WM_LBUTTONUP: {
      if (!b || !b->pressed) return 0;
      // Cleared before the capture goes, so a WM_CAPTURECHANGED from the release finds no press to
      // cancel.
      b->pressed = false;
      if (GetCapture() == window) ReleaseCapture();
      InvalidateRect(window, nullptr, false);
      RECT client;
      GetClientRect(window, &client);
      int x = GET_X_LPARAM(lParam);
      int y = GET_Y_LPARAM(lParam);
      // Captured coordinates can be negative or past the edge; at width 24, x 23 still counts and
      // 24 does not.
      if (x < 0 || y < 0 || x >= client.right || y >= client.bottom) return 0;  // released outside: no click
      b->state = NextState(*b);
      if (IsLive(window->parent)) {
        SendMessage(window->parent, WM_COMMAND,
                    MAKEWPARAM(static_cast<unsigned>(window->id), static_cast<unsigned>(b->state)),
                    reinterpret_cast<LPARAM>(window));
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Losing the capture in mid-press cancels it: the state stays and the parent hears nothing.
      if (b && b->pressed) {
        b->pressed = false;
        InvalidateRect(window, nullptr, false);
      }
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

bool RegisterButtonClass(HINSTANCE instance) {
  WNDCLASS wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = PictureButtonProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kButtonClass;
  return RegisterClass(wc);
}

bool UnregisterButtonClass(HINSTANCE instance) { return UnregisterClass(kButtonClass, instance); }

HWND CreateButtonWindow(HWND parent, int stateCount, int initialState, int commandId, int, int, int, int,
                        const HBITMAP* bitmaps) {
  if (!IsLive(parent) || stateCount < 1 || stateCount > 16) return nullptr;
  HWND button = CreateWindow(kButtonClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, ControlIdAsMenu(commandId),
                             parent->instance, nullptr);
  if (!button) return nullptr;
  // Messages sent during CreateWindow arrive before this record exists, hence the null checks in
  // the window procedure.
  auto state = std::make_unique<PictureButton>();
  state->stateCount = stateCount;
  state->state = (initialState >= 0 && initialState < stateCount) ? initialState : 0;
  // Copies the handles only; without bitmaps the list stays empty and the button paints as a plain
  // face colour.
  if (bitmaps) state->faces.assign(bitmaps, bitmaps + 2 * stateCount);
  button->controlState = std::move(state);
  InvalidateRect(button, nullptr, true);
  return button;
}

// Repaints at once but sends no WM_COMMAND, so a parent may call it while handling one. A state
// out of range is ignored.
void UpdateButton(HWND button, int state) {
  PictureButton* b = ButtonOf(button);
  if (!b || state < 0 || state >= b->stateCount) return;
  if (b->state == state) return;
  b->state = state;
  InvalidateRect(button, nullptr, false);
  UpdateWindow(button);
}

// Returns -1 when the window is not a live picture button.
int GetButtonState(HWND button) {
  PictureButton* b = ButtonOf(button);
  return b ? b->state : -1;
}

}  // namespace korv
