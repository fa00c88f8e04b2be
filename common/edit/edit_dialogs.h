// The dialogs of the copy, text and value-entry commands, run from the
// common resource library's templates.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/win_types.h"

namespace korv {

// COPYSINGLE (copy single and move), COPYLINE, COPYARC and COPYGRID.
LRESULT CopyDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the command's copy dialog over owner: 1 for OK, 0 for Cancel.
int RunCopyDialog(HWND owner, int command);

// ADDTEXT, for Add Text (13050) and Change Text (13100).
LRESULT TextDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// 1 for OK (buffer then holds the field), 0 for Cancel.
int RunTextDialog(HWND owner, int command, std::string& buffer);

// DIMEN: 1 OK absolute, -1 OK relative, 0 Cancel; the value is in
// GetValueEntryState().currentValue.
LRESULT ValueEntryDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int RunValueEntryDialog(HWND owner, int command);

}  // namespace korv
