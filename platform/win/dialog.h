#pragma once
// Dialogs from templates, the dialog manager's keyboard handling, item
// helpers and message boxes.
#include <cstdint>
#include <string>

#include "platform/win/resources.h"
#include "platform/win/win_types.h"

namespace korv {

// Extra bytes of a dialog window: the result of the last message, the
// dialog procedure and a value for the program.
inline constexpr int DWLP_MSGRESULT = 0;
inline constexpr int DWLP_DLGPROC = 8;
inline constexpr int DWLP_USER = 16;
inline constexpr int DLGWINDOWEXTRA = 24;
// Messages to a dialog.
inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
inline constexpr unsigned DC_HASDEFID = 0x534B;

// Runs a modal dialog of the template with `owner` disabled meanwhile;
// returns the EndDialog value, or -1 when the template is missing or the
// dialog could not be made (an unknown control class).
std::intptr_t DialogBoxParam(HINSTANCE instance, ResourceRef templateName, HWND owner, DLGPROC procedure,
                             LPARAM initParam);
// A modeless dialog; nullptr on failure. The program passes its messages
// through IsDialogMessage.
HWND CreateDialogParam(HINSTANCE instance, ResourceRef templateName, HWND owner, DLGPROC procedure,
                       LPARAM initParam);
bool EndDialog(HWND dialog, std::intptr_t result);
// Handles the keyboard for `dialog` (Tab, arrows, Enter, Esc, WM_GETDLGCODE
// and the message a control may rewrite there) and dispatches any other
// message of the dialog or its controls; false when `msg` is not for it.
bool IsDialogMessage(HWND dialog, MSG* msg);
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
HWND GetNextDlgTabItem(HWND dialog, HWND control, bool previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, bool previous);
// Dialog units of the dialog's font to pixels.
bool MapDialogRect(HWND dialog, RECT* rect);
// The template name a dialog was made from.
std::string DialogTemplateName(HWND dialog);

bool SetDlgItemText(HWND dialog, int id, const char* text);
int GetDlgItemText(HWND dialog, int id, char* buffer, int size);
std::string GetDlgItemTextBytes(HWND dialog, int id);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, bool isSigned);
bool CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
bool CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

// Returns IDOK, IDCANCEL, IDYES, IDNO, IDABORT, IDRETRY or IDIGNORE. `text`
// and `caption` are Windows-1252; no caption shows "Error".
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

// Inside the layer.
void RegisterDialogClass();

}  // namespace korv
