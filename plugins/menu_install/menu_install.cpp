/*
 * Finds a pop-up by its place in a window's menu bar and appends items whose texts come from a
 * string table, passing a missing menu on as null or false.
 */
#include "plugins/menu_install/menu_install.h"

#include "platform/win/menu.h"
#include "platform/win/resources.h"

namespace korv::plugins {

std::string LoadItemText(HINSTANCE commonLibrary, unsigned stringId) {
  char buffer[20] = {};
  LoadString(commonLibrary, stringId, buffer, sizeof buffer);
  return buffer;
}

HMENU MenuBarPopup(HWND mainWindow, int position) {
  HMENU bar = GetMenu(mainWindow);
  return bar ? GetSubMenu(bar, position) : nullptr;
}

bool AppendItems(HMENU menu, HINSTANCE commonLibrary, std::span<const MenuItemSpec> items) {
  if (!menu) return false;
  bool ok = true;
  for (const MenuItemSpec& item : items) {
    // The append stands before "&& ok", so a failed item is remembered while the later ones are
    // still tried.
    if (item.separatorBefore) ok = AppendMenu(menu, MF_SEPARATOR, 0, nullptr) && ok;
    std::string text = LoadItemText(commonLibrary, item.stringId);
    ok = AppendMenu(menu, MF_STRING, item.command, text.c_str()) && ok;
  }
  return ok;
}

}  // namespace korv::plugins
