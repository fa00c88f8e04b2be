/*
 * Converts between the text of dialog controls and numbers, and wraps the focus, enabling, command
 * and layout calls the shape dialogs share.
 */
#include "design/shapes/dialogs/dialog_fields.h"

#include "platform/text/c_locale.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"

namespace korv {

double ReadField(HWND dialog, int id) { return StrToDoubleC(GetDlgItemTextBytes(dialog, id)); }

int ReadIntField(HWND dialog, int id) {
  double value = ReadField(dialog, id);
  // Written as a negated range so that a NaN also lands here and gives 0. Casting a double outside
  // the int range is undefined, so 3e9 becomes 2000000000 instead.
  if (!(value > -2e9 && value < 2e9)) return value > 0 ? 2000000000 : (value < 0 ? -2000000000 : 0);
  return static_cast<int>(value);
}

// This format keeps six significant digits, so 1234.567 is shown, and later read back, as 1234.57.
void WriteField(HWND dialog, int id, double value) { SetDlgItemText(dialog, id, FormatC("%g", value).c_str()); }

void WriteIntField(HWND dialog, int id, int value) { SetDlgItemText(dialog, id, FormatC("%d", value).c_str()); }

void FocusField(HWND dialog, int id) {
  HWND field = GetDlgItem(dialog, id);
  if (field == nullptr) return;
  SetFocus(field);
  SendMessage(field, EM_SETSEL, 0, -1);
}

void EnableItem(HWND dialog, int id, bool enable) {
  if (HWND item = GetDlgItem(dialog, id)) EnableWindow(item, enable);
}

void PostCommand(HWND dialog, int id) { PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), 0); }

RECT DialogUnitsRect(HWND dialog, int left, int top, int width, int height) {
  RECT r{left, top, left + width, top + height};
  MapDialogRect(dialog, &r);
  return r;
}

}  // namespace korv
