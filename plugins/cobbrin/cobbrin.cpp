// Cobbrin, the drilling-extensions plug-in: hole sets on the Point menu,
// hole set, drilling datum and drilling post-processing on the Component
// menu.
#include <iterator>

#include "plugins/menu_install/menu_install.h"
#include "plugins/menu_install/plugin_api.h"

namespace {

using korv::plugins::MenuItemSpec;

constexpr int kPointMenu = 3;
constexpr int kComponentMenu = 7;

const MenuItemSpec kPointItems[] = {
    {30501, 4060, true},  // "&Rectangular Set"
    {30502, 4062},        // "&Circular Set"
    {30503, 4064},        // "&Linear Set"
    {30504, 4066},        // "&Grid Set"
    {30505, 4068},        // "R&andom Set"
    {30506, 4070},        // "&Edit Set"
    {30507, 4072},        // "&Include/Exclude"
};

const MenuItemSpec kComponentItems[] = {
    {30508, 8390, true},  // "&Hole Set"
    {30510, 8410},        // "Drilling D&atum"
    {30509, 8400, true},  // "Post Pro&cess..."
};

}  // namespace

KORV_MENU_INSTALLER InstallDrillExtensionsMenu(korv::HWND mainWindow, korv::HINSTANCE commonLibrary) {
  using namespace korv::plugins;
  bool points = AppendItems(MenuBarPopup(mainWindow, kPointMenu), commonLibrary, kPointItems);
  bool component = AppendItems(MenuBarPopup(mainWindow, kComponentMenu), commonLibrary, kComponentItems);
  return points && component ? 1 : 0;
}
