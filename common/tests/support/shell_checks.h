#pragma once
// Checks the two CAD programs' shell tests share: what their main windows
// show the user the same way.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "common/frame/window/main_handlers.h"
#include "platform/win/dialog.h"
#include "platform/win/menu.h"
#include "platform/win/test_hooks.h"
#include "resources/kelvane/command_ids.h"

namespace korv::testing {

// The first pop-up of the menu bar ends with Print Template, a separator,
// the first recent file, a separator and Exit (one recent file listed).
inline ::testing::AssertionResult RecentFileStandsBetweenSeparators(HMENU bar) {
  HMENU file = GetSubMenu(bar, 0);
  const int count = GetMenuItemCount(file);
  if (count < 5) return ::testing::AssertionFailure() << count << " items";
  auto separator = [file](int position) {
    return (GetMenuState(file, static_cast<UINT>(position), MF_BYPOSITION) & MF_SEPARATOR) != 0;
  };
  const bool ok = GetMenuItemID(file, count - 5) == static_cast<UINT>(kCommandPrintArea) && separator(count - 4) &&
                  GetMenuItemID(file, count - 3) == static_cast<UINT>(kFirstRecentFileItem) &&
                  separator(count - 2) && GetMenuItemID(file, count - 1) == static_cast<UINT>(kCommandExit);
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the last five items are not Print Template, separator, recent file, "
                                          "separator, Exit";
}

// The fields of the Dimension Options dialog as `openDialog` shows them,
// by control (text size 249, arrow size 243, arrow angle 244, leader
// offset 245, leader extension 248, decimal places 253); the dialog is
// cancelled.
inline std::map<int, std::string> ShownDimensionOptions(const std::function<void()>& openDialog) {
  std::map<int, std::string> shown;
  ScriptDialog("DIMOPTS", [&shown](HWND dialog) {
    for (int id : {249, 243, 244, 245, 248, 253}) shown[id] = GetDlgItemTextBytes(dialog, id);
    PressDialogButton(dialog, IDCANCEL);
  });
  openDialog();
  return shown;
}

}  // namespace korv::testing
