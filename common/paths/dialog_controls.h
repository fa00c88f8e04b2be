#pragma once
// Small helpers of the file dialogs over list boxes, combo boxes and edit
// fields.
#include <string>
#include <vector>

#include "platform/win/win_types.h"

namespace korv {

std::string ListBoxText(HWND list, int index);
std::string ComboBoxText(HWND combo, int index);
// The selected line's text, empty when none is selected.
std::string SelectedListText(HWND list);
std::string SelectedComboText(HWND combo);
void FillListBox(HWND list, const std::vector<std::string>& lines);
void FillComboBox(HWND combo, const std::vector<std::string>& lines);
// Selects the line equal to `text` (any case); the index, or -1.
int SelectExactListLine(HWND list, const std::string& text);
int SelectExactComboLine(HWND combo, const std::string& text);
// The field's text, at most `limit` characters.
std::string FieldText(HWND dialog, int id, std::size_t limit);
// Focuses the field with all of its text selected.
void FocusAndSelect(HWND dialog, int id);

}  // namespace korv
