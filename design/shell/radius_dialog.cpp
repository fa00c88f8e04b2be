/*
 * Asks for a circle's size in a modal dialog and hands back a radius. The dialog procedure and
 * RunRadiusDialog share one state record in the shell: accepting a value stores it there and ends
 * the dialog with 1, and only then does RunRadiusDialog read it.
 */
#include "design/shell/radius_dialog.h"

#include <string>

#include "common/frame/window/status_window.h"
#include "common/ui/ui_resources.h"
#include "design/shell/design_shell.h"
#include "platform/text/c_locale.h"
#include "platform/win/check_box.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"

namespace korv {

namespace {

// The ways out of the dialog all pass through here, so its place is taken while the window still
// exists.
void Finish(HWND dialog, std::intptr_t result) {
  Shell().tool.radiusDialog.place.Leave(dialog);
  EndDialog(dialog, result);
}

void Accept(HWND dialog) {
  RadiusDialogState& state = Shell().tool.radiusDialog;
  const std::string text = GetDlgItemTextBytes(dialog, kRadiusValueField);
  // An empty or blank field closes the dialog with 0, as Cancel does, and shows no error.
  if (text.find_first_not_of(" \t") == std::string::npos) {
    Finish(dialog, 0);
    return;
  }
  std::size_t used = 0;
  const double value = StrToDoubleC(text, &used);
  // Written as a negated test so that NaN is refused along with zero and negative values. The
  // dialog stays open for another try.
  if (used == 0 || !(value > 0.0)) {
    ShowError(kRadiusNotPositive);
    SetFocus(GetDlgItem(dialog, kRadiusValueField));
    return;
  }
  // The value is kept as typed, apart from the radius: 25 as a diameter is shown again as 25 but
  // accepted as 12.5.
  state.shown = value;
  state.choice = IsChecked(dialog, kDiameterChoice) ? kDiameterChoice : kRadiusChoice;
  state.accepted = state.choice == kDiameterChoice ? value / 2.0 : value;
  // A refusal of an earlier try is answered now: it leaves the error line.
  ShowError(0);
  Finish(dialog, 1);
}

}  // namespace

LRESULT RadiusDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  RadiusDialogState& state = Shell().tool.radiusDialog;
  switch (message) {
    case WM_INITDIALOG:
      state.place.Open(dialog);
      CheckRadioButton(dialog, kRadiusChoice, kDiameterChoice, state.choice);
      SetDlgItemText(dialog, kRadiusValueField, FormatC("%g", state.shown).c_str());
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          Accept(dialog);
          return 1;
        case IDCANCEL:
          Finish(dialog, 0);
          return 1;
        default:
          return 0;
      }
    case WM_CLOSE:
      Finish(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

int RunRadiusDialog(HWND owner, double* radius) {
  // Any result but 1 leaves *radius untouched.
  if (DialogBoxFromLibrary("RADIUS", owner, RadiusDlgProc, 0) != 1) return 0;
  *radius = Shell().tool.radiusDialog.accepted;
  return 1;
}

}  // namespace korv
