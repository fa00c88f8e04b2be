#pragma once
// The small modal list from which the component and group file manager
// takes one component or group of a loaded document by name: one line per
// item, its name and directory, sorted by the list box.
#include <string>

#include "common/model/design_database.h"
#include "platform/win/win_types.h"

namespace korv {

inline constexpr int kItemListBox = 1033;
inline constexpr const char* kGroupListCaption = "Group List";

// The line chosen last, read by the file manager after the dialog.
std::string& SharedSelectionText();

LRESULT ComponentListProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT GroupListProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// 1 when a line was chosen, 0 on Cancel.
int RunComponentList(HWND owner, DesignDatabase& document);
int RunGroupList(HWND owner, DesignDatabase& document);

}  // namespace korv
