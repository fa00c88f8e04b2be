#pragma once
// A dialog's check box or radio button read and set as a bool: checked
// means BST_CHECKED (not indeterminate).
#include "platform/win/win_types.h"

namespace korv {

bool IsChecked(HWND dialog, int id);
void SetChecked(HWND dialog, int id, bool on);

}  // namespace korv
