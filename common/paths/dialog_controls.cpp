#include "common/paths/dialog_controls.h"

#include "platform/win/dialog.h"
#include "platform/win/window.h"

namespace korv {
namespace {

std::string ItemText(HWND control, UINT lengthMessage, UINT textMessage, int index) {
  LRESULT length = SendMessage(control, lengthMessage, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  LRESULT copied = SendMessage(control, textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied < 0 ? 0 : static_cast<std::size_t>(copied));
  return text;
}

}  // namespace

std::string ListBoxText(HWND list, int index) { return ItemText(list, LB_GETTEXTLEN, LB_GETTEXT, index); }
std::string ComboBoxText(HWND combo, int index) { return ItemText(combo, CB_GETLBTEXTLEN, CB_GETLBTEXT, index); }

std::string SelectedListText(HWND list) {
  LRESULT index = SendMessage(list, LB_GETCURSEL, 0, 0);
  return index < 0 ? std::string() : ListBoxText(list, static_cast<int>(index));
}

std::string SelectedComboText(HWND combo) {
  LRESULT index = SendMessage(combo, CB_GETCURSEL, 0, 0);
  return index < 0 ? std::string() : ComboBoxText(combo, static_cast<int>(index));
}

void FillListBox(HWND list, const std::vector<std::string>& lines) {
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& line : lines) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

void FillComboBox(HWND combo, const std::vector<std::string>& lines) {
  SendMessage(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& line : lines) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

int SelectExactListLine(HWND list, const std::string& text) {
  LRESULT index = SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
  SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  return static_cast<int>(index);
}

int SelectExactComboLine(HWND combo, const std::string& text) {
  LRESULT index = SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
  SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  return static_cast<int>(index);
}

std::string FieldText(HWND dialog, int id, std::size_t limit) {
  std::string text = GetDlgItemTextBytes(dialog, id);
  if (text.size() > limit) text.resize(limit);
  return text;
}

void FocusAndSelect(HWND dialog, int id) {
  HWND field = GetDlgItem(dialog, id);
  SetFocus(field);
  SendMessage(field, EM_SETSEL, 0, -1);
}

}  // namespace korv
