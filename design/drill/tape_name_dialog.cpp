/*
 * Runs a modal dialog that edits the name of one tape. The caller's post-processor comes in as the
 * dialog's creation parameter, is kept in the dialog's user slot from WM_INITDIALOG on, and is
 * read back from there to fill the field and to take the name on OK. The end code 1 is given only
 * after the tape took the name.
 */
#include "design/drill/tape_name_dialog.h"

#include "common/paths/dialog_controls.h"
#include "common/paths/file_dialogs.h"
#include "common/ui/ui_resources.h"
#include "platform/win/center_window.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"

namespace korv {

namespace {

// Null until WM_INITDIALOG has stored the pointer, so messages that arrive earlier must not use
// it.
DrillPostProcessor* TapeOf(HWND dialog) {
  return reinterpret_cast<DrillPostProcessor*>(GetWindowLongPtr(dialog, DWLP_USER));
}

// Gives the tape the name typed; a name it refuses is said, and selected
// for the user to type over.
bool TakeTypedName(HWND dialog) {
  const std::string name = GetDlgItemTextBytes(dialog, kTapeNameField);
  if (TapeOf(dialog)->NameTape(name)) return true;
  MessageBox(dialog, FillText(kInvalidFileNameText, {name}).c_str(), kTapeNameCaption, MB_OK | MB_ICONEXCLAMATION);
  FocusAndSelect(dialog, kTapeNameField);
  return false;
}

LRESULT TapeNameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dialog, DWLP_USER, lParam);
      CenterWindow(dialog, 0);
      SetWindowText(dialog, kTapeNameCaption);
      SetDlgItemText(dialog, kTapeNameField, TapeOf(dialog)->TapeName().c_str());
      FocusAndSelect(dialog, kTapeNameField);
      return 0;  // the focus was set here
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return 1;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id != IDOK && id != IDCANCEL) return 0;
      // Cancel skips the naming altogether. A refused name fails the test, which leaves the dialog
      // open.
      if (id == IDCANCEL || TakeTypedName(dialog)) EndDialog(dialog, id == IDOK ? 1 : 0);
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace

bool RunTapeNameDialog(HWND owner, DrillPostProcessor& pp) {
  return DialogBoxFromLibrary("COMPRENAME", owner, TapeNameDialogProc, reinterpret_cast<LPARAM>(&pp)) == 1;
}

}  // namespace korv
