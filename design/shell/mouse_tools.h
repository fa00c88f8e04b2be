#pragma once
// The design program's mouse tools: selection, window selection and
// dragging with no command running, and for every tool the meaning of each
// click by its step (points and elements collected, rubber bands, value
// dialogs, the construction made).
#include "platform/win/win_types.h"

namespace korv {

void HandleLeftButtonDown(HWND window, bool doubleClick, int x, int y, unsigned keys);
void HandleLeftButtonUp(HWND window, int x, int y, unsigned keys);
void HandleMouseMove(HWND window, int x, int y, unsigned keys);
// Select during a drag: the dragged elements go back where they were.
void AbandonDrag(HWND window);

}  // namespace korv
