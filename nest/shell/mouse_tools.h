#pragma once
// The nesting program's mouse and keyboard tools: selecting, window
// selection and dragging parts in the Select state, the zoom, copy, move,
// query, dimension and name tools, and for the tools of the other parts
// the hand-over of their presses and releases.
#include "platform/win/win_types.h"

namespace korv {

void HandleNestLeftButtonDown(HWND window, bool doubleClick, int x, int y, unsigned keys);
void HandleNestLeftButtonUp(HWND window, int x, int y, unsigned keys);
void HandleNestMouseMove(HWND window, int x, int y, unsigned keys);
void HandleNestKeyDown(HWND window, unsigned key, int repeat, unsigned data);

}  // namespace korv
