/*
 * Asks the user for a macro's template values in a modal dialog. AskTemplateValues() passes the
 * macro as the creation parameter; the procedure keeps the pointer in the dialog's user slot, and
 * setup builds one row per label. OK parses the fields straight into the macro's value vector and
 * closes the dialog only when all of them hold numbers. Setup and reading are tied by control
 * number alone: the edit of row k is kTemplateFirstEdit + k in both.
 */
#include "design/macro/macro_template_dialog.h"

#include <cmath>
#include <optional>
#include <string>

#include "common/frame/window/status_window.h"
#include "common/ui/ui_resources.h"
#include "platform/text/c_locale.h"
#include "platform/win/center_window.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"

namespace korv {

namespace {

// Null until WM_INITDIALOG has stored the pointer. The dialog only borrows the macro.
GtlMacro* MacroOf(HWND dialog) { return reinterpret_cast<GtlMacro*>(GetWindowLongPtr(dialog, DWLP_USER)); }

// GetWindowRect() answers in screen coordinates, while MoveWindow() and CreateWindowEx() place a
// child in its parent's client coordinates.
RECT ClientRectOf(HWND dialog, HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  POINT topLeft{r.left, r.top};
  POINT bottomRight{r.right, r.bottom};
  ScreenToClient(dialog, &topLeft);
  ScreenToClient(dialog, &bottomRight);
  return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void MoveBy(HWND dialog, int id, int dy) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return;
  const RECT r = ClientRectOf(dialog, control);
  MoveWindow(control, r.left, r.top + dy, r.right - r.left, r.bottom - r.top, true);
}

// Grows the dialog from its first row. With an edit 20 pixels high and the gap of 4 the step is
// 24, so of three rows the second and third lie 24 and 48 lower, and the buttons and the bottom
// border move by 48.
void InitTemplateDialog(HWND dialog, GtlMacro& macro) {
  RECT dialogRect{};
  GetWindowRect(dialog, &dialogRect);
  HWND label = GetDlgItem(dialog, kTemplateFirstLabel);
  HWND edit = GetDlgItem(dialog, kTemplateFirstEdit);
  const RECT labelRect = ClientRectOf(dialog, label);
  const RECT editRect = ClientRectOf(dialog, edit);
  const int editWidth = editRect.right - editRect.left;
  const int editHeight = editRect.bottom - editRect.top;
  // Controls made with CreateWindowEx() start with the system font, so the first label's font is
  // handed to each added row.
  const LRESULT font = SendMessage(label, WM_GETFONT, 0, 0);
  const std::vector<std::string>& labels = macro.TemplateLabels();
  if (!labels.empty()) SetWindowText(label, labels[0].c_str());

  const int rows = static_cast<int>(labels.size());
  const int step = editHeight + kTemplateRowGap;
  // Each row goes after the one above it among the dialog's controls, ahead
  // of OK and Cancel: Tab walks the fields in order, then OK, then Cancel.
  HWND previous = edit;
  for (int k = 1; k < rows; ++k) {
    const int offset = k * step;
    HWND rowLabel = CreateWindowEx(0, "STATIC", labels[static_cast<std::size_t>(k)].c_str(),
                                   WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, labelRect.left,
                                   labelRect.top + offset, editWidth, editHeight, dialog,
                                   ControlIdAsMenu(kTemplateFirstLabel + k), nullptr, nullptr);
    HWND rowEdit = CreateWindowEx(0, kCalcEditClassName, "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                                  editRect.left, editRect.top + offset, editWidth, editHeight, dialog,
                                  ControlIdAsMenu(kTemplateFirstEdit + k), nullptr, nullptr);
    SendMessage(rowLabel, WM_SETFONT, static_cast<WPARAM>(font), 0);
    SendMessage(rowEdit, WM_SETFONT, static_cast<WPARAM>(font), 0);
    constexpr UINT kOrderOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    SetWindowPos(rowLabel, previous, 0, 0, 0, 0, kOrderOnly);
    SetWindowPos(rowEdit, rowLabel, 0, 0, 0, 0, kOrderOnly);
    previous = rowEdit;
  }
  // Without the test, an empty label list would count as -1 added rows and shrink the dialog.
  const int grow = step * (rows > 1 ? rows - 1 : 0);
  MoveBy(dialog, IDOK, grow);
  MoveBy(dialog, IDCANCEL, grow);
  MoveWindow(dialog, dialogRect.left, dialogRect.top, dialogRect.right - dialogRect.left,
             dialogRect.bottom - dialogRect.top + grow, true);
  CenterWindow(dialog, 0);
  SetWindowText(dialog, macro.MacroName().c_str());
  if (!macro.Description().empty()) ShowStatusText(macro.Description().c_str());
  SetFocus(edit);
}

// Reads every field; false (the focus in the field) at the first empty one
// or one that holds no finite number.
bool ReadTemplateFields(HWND dialog, GtlMacro& macro) {
  std::vector<double>& values = macro.TemplateValues();
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int id = kTemplateFirstEdit + static_cast<int>(i);
    char text[kTemplateFieldSize + 1] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    const std::optional<double> value = ParseDoubleC(text);
    if (text[0] == 0 || !value || !std::isfinite(*value)) {
      SetFocus(GetDlgItem(dialog, id));
      return false;
    }
    // Values go in as they are read, so a refusal at the third field leaves the first two already
    // stored; only a result of 1 from the dialog means a full set.
    values[i] = *value;
  }
  return true;
}

}  // namespace

LRESULT MacroTemplateDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtr(dialog, DWLP_USER, static_cast<std::intptr_t>(lParam));
      InitTemplateDialog(dialog, *reinterpret_cast<GtlMacro*>(lParam));
      return 0;  // the focus is set
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          // A refused field skips EndDialog(), which leaves the dialog open for correction.
          if (ReadTemplateFields(dialog, *MacroOf(dialog))) EndDialog(dialog, 1);
          return 1;
        case IDCANCEL:
          EndDialog(dialog, 0);
          return 1;
        default:
          return 0;
      }
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return 1;
    default:
      return 0;
  }
}

int MacroTemplateDialog::AskTemplateValues(HWND owner, GtlMacro& macro) {
  const std::intptr_t result =
      DialogBoxFromLibrary(kMacroTemplateName, owner, MacroTemplateDlgProc, reinterpret_cast<LPARAM>(&macro));
  // Only the 1 that OK passes to EndDialog() counts as an answer; every other result becomes 0.
  return result == 1 ? 1 : 0;
}

}  // namespace korv
