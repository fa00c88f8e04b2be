// Hethrow, the line-marking plug-in: line-marked profiles on the Component
// menu.
#include <iterator>

#include "common/resource_ids/command_ids.h"
#include "common/resource_ids/menu_text_ids.h"
#include "plugins/menu_install/menu_install.h"
#include "plugins/menu_install/plugin_api.h"

namespace {

// Zero-based place in the design program's menu bar, the eighth pop-up; it must follow the bar's
// order.
constexpr int kComponentMenu = 7;

const korv::plugins::MenuItemSpec kItems[] = {
    {korv::kMenuTextLineMarking, korv::kCommandLineMarking, true},
};

}  // namespace

KORV_MENU_INSTALLER InstallLineMarkMenu(korv::HWND mainWindow, korv::HINSTANCE commonLibrary) {
  using namespace korv::plugins;
  // Without a menu bar or pop-up the null handle makes AppendItems return false, and the installer
  // returns 0.
  return AppendItems(MenuBarPopup(mainWindow, kComponentMenu), commonLibrary, kItems) ? 1 : 0;
}
