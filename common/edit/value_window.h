// The drag's value window: a small edit field at the top-left of the main
// window that takes the keys typed while the selection is dragged (turns,
// straightening, mirroring, resizing, boundaries) and shows the turn step.
#pragma once

#include "platform/win/win_types.h"

namespace korv {

// Made once at start-up as child 1 of the main window; hidden until a drag.
HWND CreateValueEditWindow(HWND mainWindow);
void ShowValueEditWindow(HWND window);
void HideValueEditWindow(HWND window);
LRESULT ValueEditSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ValueEditKeyHandler(HWND window, WPARAM key, LPARAM lParam);
LRESULT ValueEditCharHandler(HWND window, WPARAM character, LPARAM lParam);

}  // namespace korv
