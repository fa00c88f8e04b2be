#pragma once
// The design program's main window: its window procedure and the handlers
// of creation, sizing, typed characters and menu pop-ups.
#include "common/model/design_database.h"
#include "platform/win/win_types.h"

namespace korv {

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int HandleCreate(HWND window);
void HandleSize(HWND window, unsigned sizeType, int width, int height);
void HandleChar(HWND window, unsigned character, int repeat);
void HandleInitMenuPopup(HWND window, HMENU popup, int position, bool systemMenu);
// Copies the first active component's name for Component/Select.
void CopyActiveComponentName(DesignDatabase& design);

}  // namespace korv
