// The Dimension Options dialog (DIMOPTS) and the show-dimensions menu
// switch.
#pragma once

#include "common/resource_ids/command_ids.h"
#include "platform/win/win_types.h"

namespace korv {

struct DesignDatabase;

LRESULT DimensionOptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the dialog; on OK measures every dimension again and posts Refresh.
// Returns the dialog's result (1 OK, 0 Cancel).
int DimensionOptionsCommand(HWND mainWindow, DesignDatabase& design);
// Flips the show-dimensions switch, sets the check mark of item 3356 (in
// the main menu's ninth pop-up, the fifth in the nesting program) and asks
// the main window to refresh.
void ToggleDimensionMenu(HWND mainWindow);

}  // namespace korv
