/*
 * Places a window from the screen rectangles of itself, its parent and the desktop, clamping last
 * so that the `top` shift is bounded too. A window 200 wide over a parent spanning 100 to 500 gets
 * x = 200.
 */
#include "platform/win/center_window.h"

#include "platform/win/window.h"

namespace korv {

void CenterWindow(HWND window, int top) {
  HWND parent = GetParent(window);
  if (!parent) parent = GetDesktopWindow();
  RECT own{}, outer{}, desktop{};
  GetWindowRect(window, &own);
  GetWindowRect(parent, &outer);
  GetWindowRect(GetDesktopWindow(), &desktop);
  const int w = own.right - own.left;
  const int h = own.bottom - own.top;
  int x = outer.left + ((outer.right - outer.left) / 2 - w / 2);
  int y = outer.top + ((outer.bottom - outer.top) / 2 - h / 2);
  if (top != 0) y += top;
  if (x < desktop.left) {
    x = desktop.left;
  } else if (x + w > desktop.right) {
    x = desktop.right - w;
  }
  if (y < desktop.top) {
    y = desktop.top;
  } else if (y + h > desktop.bottom) {
    y = desktop.bottom - h;
  }
  MoveWindow(window, x, y, w, h, false);
}

}  // namespace korv
