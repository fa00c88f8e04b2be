// The five hole-set dialogs of the second resource library: one procedure
// for all of them, working on the values handed in.
#pragma once

#include "design/holes/hole_set_values.h"
#include "platform/win/win_types.h"

namespace korv {

// Runs the dialog of `values.setKind`; 1 on OK (the values then hold what
// the user confirmed), 0 on Cancel or the close box (values unchanged).
int RunHoleSetDialog(HWND owner, HoleSetDialogValues& values);

LRESULT HoleSetDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace korv
