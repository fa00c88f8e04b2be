// Cobbrin, the drilling-extensions plug-in: hole sets on the Point menu,
// hole set, drilling datum and drilling post-processing on the Component
// menu.
#include <iterator>

#include "common/resource_ids/command_ids.h"
#include "plugins/menu_install/menu_install.h"
#include "plugins/menu_install/plugin_api.h"

namespace {

using korv::plugins::MenuItemSpec;

constexpr int kPointMenu = 3;
constexpr int kComponentMenu = 7;

const MenuItemSpec kPointItems[] = {
    {30501, korv::kCommandRectangularSet, true},  // "&Rectangular Set"
    {30502, korv::kCommandCircularSet},           // "&Circular Set"
    {30503, korv::kCommandLinearSet},             // "&Linear Set"
    {30504, korv::kCommandGridSet},               // "&Grid Set"
    {30505, korv::kCommandRandomSet},             // "R&andom Set"
    {30506, korv::kCommandEditSet},               // "&Edit Set"
    {30507, korv::kCommandSetIncludeExclude},     // "&Include/Exclude"
};

const MenuItemSpec kComponentItems[] = {
    {30508, korv::kCommandHoleSet, true},               // "&Hole Set"
    {30510, korv::kCommandDrillingDatum},               // "Drilling D&atum"
    {30509, korv::kCommandComponentPostProcess, true},  // "Post Pro&cess..."
};

}  // namespace

KORV_MENU_INSTALLER InstallDrillExtensionsMenu(korv::HWND mainWindow, korv::HINSTANCE commonLibrary) {
  using namespace korv::plugins;
  bool points = AppendItems(MenuBarPopup(mainWindow, kPointMenu), commonLibrary, kPointItems);
  bool component = AppendItems(MenuBarPopup(mainWindow, kComponentMenu), commonLibrary, kComponentItems);
  return points && component ? 1 : 0;
}
