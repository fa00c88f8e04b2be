#pragma once
// The nesting program's main window: its window procedure, the handlers of
// creation, sizing and menu pop-up, and the menu bar's state for the open
// nest.
#include "common/model/design_database.h"
#include "platform/win/win_types.h"

namespace korv {

LRESULT NestMainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int HandleNestCreate(HWND window);
void HandleNestSize(HWND window, unsigned sizeType, int width, int height);
void HandleNestInitMenuPopup(HWND window, HMENU popup, int position, bool systemMenu);
// The popups Edit to Group follow whether a nest is open.
void EnableNestMenus(HWND window, const Element* header);

}  // namespace korv
