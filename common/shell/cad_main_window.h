#pragma once
// The main window procedure both CAD programs share: it hides the tooltip
// and keeps the toolbar in step, cracks each message into its arguments and
// hands it to the program's handler, or to the frame's own handler where
// both programs do the same (paint, close, menu selection, right button).
#include "platform/win/win_types.h"

namespace korv {

// A program's handlers; a null one leaves its message to the default
// procedure.
struct CadWindowHandlers {
  // WM_CREATE: nonzero when the window may be made.
  int (*create)(HWND window) = nullptr;
  void (*size)(HWND window, unsigned sizeType, int width, int height) = nullptr;
  void (*character)(HWND window, unsigned character, int repeat) = nullptr;
  void (*keyDown)(HWND window, unsigned key, int repeat, unsigned flags) = nullptr;
  void (*command)(HWND window, int command, LPARAM control, int notification) = nullptr;
  void (*initMenuPopup)(HWND window, HMENU popup, int position, bool systemMenu) = nullptr;
  void (*mouseMove)(HWND window, int x, int y, unsigned keys) = nullptr;
  void (*leftButtonDown)(HWND window, bool doubleClick, int x, int y, unsigned keys) = nullptr;
  void (*leftButtonUp)(HWND window, int x, int y, unsigned keys) = nullptr;
  void (*middleButton)(HWND window, int x, int y, unsigned keys) = nullptr;
  // Whether a press of a mouse button hides the tooltip too.
  bool pressesHideTooltip = false;
};

LRESULT CadMainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const CadWindowHandlers& handlers);

}  // namespace korv
