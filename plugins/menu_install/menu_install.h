#pragma once
// Adding a module's items to a pop-up of the host's menu bar, with texts
// from the common resource library's string table.
#include <span>
#include <string>

#include "platform/win/win_types.h"

namespace korv::plugins {

struct MenuItemSpec {
  unsigned stringId;
  unsigned command;
  bool separatorBefore = false;
};

// The item text: the string loaded into a 20-character buffer, so a longer
// text is cut at 19 characters.
std::string LoadItemText(HINSTANCE commonLibrary, unsigned stringId);

// The pop-up at `position` of the window's menu bar; nullptr when the window
// has no menu or the bar no such pop-up.
HMENU MenuBarPopup(HWND mainWindow, int position);

// Appends the items (a separator first where asked) as plain enabled string
// items. False when `menu` is null or an append fails.
bool AppendItems(HMENU menu, HINSTANCE commonLibrary, std::span<const MenuItemSpec> items);

}  // namespace korv::plugins
