#pragma once
// Checks the two CAD programs' shell tests share: what their main windows
// show the user the same way.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "common/frame/window/frame_state.h"
#include "common/frame/window/main_handlers.h"
#include "common/frame/window/status_window.h"
#include "common/ui/ui_resources.h"
#include "platform/win/gdi.h"
#include "platform/win/dialog.h"
#include "platform/win/menu.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"
#include "common/resource_ids/command_ids.h"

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
                  GetMenuItemID(file, count - 3) == static_cast<UINT>(kCommandRecentFirst) &&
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

// Every command of the menu bar, named in the status window's first two
// panels while it runs, shows whole there at the status font: one line per
// text that is cut.
inline std::string StatusTextsThatDoNotFit(HWND mainWindow) {
  std::string report;
  HWND status = StatusWindow();
  RECT client{};
  GetClientRect(status, &client);
  HDC dc = GetDC(status);
  HGDIOBJ oldFont = SelectObject(dc, UiResources().UiFont);
  const int keptCommand = Interaction().currentCommand;
  const unsigned short keptPrompt = StatusState().promptId;
  std::function<void(HMENU)> walk = [&](HMENU menu) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      if (HMENU sub = GetSubMenu(menu, i)) {
        walk(sub);
        continue;
      }
      const UINT id = GetMenuItemID(menu, i);
      if (id == 0 || id == 0xFFFFFFFFu) continue;
      Interaction().currentCommand = static_cast<int>(id);
      StatusState().promptId = static_cast<unsigned short>(id);
      const StatusPanels panels = ComputeStatusPanels();
      const StatusLayout layout = LayoutStatusPanels(dc, client.right, panels);
      const std::string* texts[2] = {&panels.menu, &panels.command};
      for (int panel = 0; panel < 2; ++panel) {
        SIZE size{};
        GetTextExtentPoint32(dc, texts[panel]->c_str(), static_cast<int>(texts[panel]->size()), &size);
        const int room = layout.textRects[panel].right - layout.textRects[panel].left;
        if (size.cx > room) {
          report += "\"" + *texts[panel] + "\" needs " + std::to_string(size.cx) + " px, has " +
                    std::to_string(room) + "\n";
        }
      }
    }
  };
  walk(GetMenu(mainWindow));
  Interaction().currentCommand = keptCommand;
  StatusState().promptId = keptPrompt;
  SelectObject(dc, oldFont);
  ReleaseDC(status, dc);
  return report;
}

}  // namespace korv::testing
