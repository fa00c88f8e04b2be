#pragma once
// The handlers both programs' main window procedures call for the messages
// that are the same in both (close, destroy, background, paint, menu help,
// right and middle button), whether a view command may break into the
// running command, and the button dialogs that ask how to go on.
#include <cstdint>

#include "platform/win/win_types.h"

namespace korv {

// Controls of the button dialogs "DXFIMPORT" and "LOADCOMPERR".
inline constexpr int kMessageDialogText = 810;
inline constexpr int kMessageDialogIgnore = 800;
inline constexpr int kMessageDialogIgnoreAll = 801;
inline constexpr int kMessageDialogMore = 802;

void HandleClose(HWND window);
void HandleDestroy(HWND window);
LRESULT ReturnZero();
void HandlePaint(HWND window);
void HandleMenuSelect(HWND window, HMENU menu, int item, HMENU popup, int flags);
void HandleRightButton(HWND window, int unused, int x, int y, unsigned keys);
void HandleMiddleButton(HWND window, int unused, int x, int y, unsigned keys);
// The decoding of WM_MENUSELECT the window procedure does before the call.
void DecodeMenuSelect(HMENU menu, WPARAM wParam, int* item, HMENU* popup, int* flags);

int CanInterruptCommand();
std::int32_t GetProfileOptionFlag();
LRESULT MessageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs one of the two button dialogs with its text; the button's identifier.
std::intptr_t RunMessageDialog(HWND owner, const char* templateName, const char* text);

}  // namespace korv
