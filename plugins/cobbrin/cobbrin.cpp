// Cobbrin, the drilling-extensions plug-in: hole sets on the Point menu,
// hole set, drilling datum and drilling post-processing on the Component
// menu.
#include <iterator>

#include "common/resource_ids/command_ids.h"
#include "common/resource_ids/menu_text_ids.h"
#include "plugins/menu_install/menu_install.h"
#include "plugins/menu_install/plugin_api.h"

namespace {

using korv::plugins::MenuItemSpec;

// Zero-based place in the design program's menu bar: File is 0, so Point is 3 and Component 7. A
// pop-up put in before them shifts both numbers.
constexpr int kPointMenu = 3;
constexpr int kComponentMenu = 7;

// Items appear in this order after whatever the pop-up already holds. The third field asks for a
// separator first, here only before the rectangular set, to set the group off.
const MenuItemSpec kPointItems[] = {
    {korv::kMenuTextRectangularSet, korv::kCommandRectangularSet, true},
    {korv::kMenuTextCircularSet, korv::kCommandCircularSet},
    {korv::kMenuTextLinearSet, korv::kCommandLinearSet},
    {korv::kMenuTextGridSet, korv::kCommandGridSet},
    {korv::kMenuTextRandomSet, korv::kCommandRandomSet},
    {korv::kMenuTextEditSet, korv::kCommandEditSet},
    {korv::kMenuTextSetIncludeExclude, korv::kCommandSetIncludeExclude},
};

const MenuItemSpec kComponentItems[] = {
    {korv::kMenuTextHoleSet, korv::kCommandHoleSet, true},
    {korv::kMenuTextDrillingDatum, korv::kCommandDrillingDatum},
    {korv::kMenuTextPostProcess, korv::kCommandComponentPostProcess, true},
};

}  // namespace

KORV_MENU_INSTALLER InstallDrillExtensionsMenu(korv::HWND mainWindow, korv::HINSTANCE commonLibrary) {
  using namespace korv::plugins;
  // Both menus are filled before the results are combined, so a missing Point menu gives 0 but
  // still lets the Component items go in.
  bool points = AppendItems(MenuBarPopup(mainWindow, kPointMenu), commonLibrary, kPointItems);
  bool component = AppendItems(MenuBarPopup(mainWindow, kComponentMenu), commonLibrary, kComponentItems);
  return points && component ? 1 : 0;
}
