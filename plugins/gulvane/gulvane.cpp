// Gulvane, the dimensioning plug-in: the dimension commands on the Annotate
// menu and the dimension options on the Options menu, for the design
// program's menu bar and for the nesting program's.
#include <iterator>

#include "common/resource_ids/command_ids.h"
#include "common/resource_ids/menu_text_ids.h"
#include "platform/win/menu.h"
#include "plugins/menu_install/menu_install.h"
#include "plugins/menu_install/plugin_api.h"

namespace {

using korv::plugins::MenuItemSpec;

const MenuItemSpec kAnnotateItems[] = {
    {korv::kMenuTextShowDimensions, korv::kCommandShowDimensions, true},
    {korv::kMenuTextDimensionLine, korv::kCommandDimensionLine},
    {korv::kMenuTextDimensionRadius, korv::kCommandDimensionRadius},
    {korv::kMenuTextDimensionDiameter, korv::kCommandDimensionDiameter},
    {korv::kMenuTextDimensionAngle, korv::kCommandDimensionAngle},
};

const MenuItemSpec kOptionsItems[] = {
    {korv::kMenuTextDimensionOptions, korv::kCommandDimensionOptions},
};

int Install(korv::HWND mainWindow, korv::HINSTANCE commonLibrary, int annotateMenu, int optionsMenu) {
  using namespace korv;
  HMENU annotate = plugins::MenuBarPopup(mainWindow, annotateMenu);
  bool ok = plugins::AppendItems(annotate, commonLibrary, kAnnotateItems);
  if (annotate) CheckMenuItem(annotate, kCommandShowDimensions, MF_BYCOMMAND | MF_CHECKED);
  ok = plugins::AppendItems(plugins::MenuBarPopup(mainWindow, optionsMenu), commonLibrary, kOptionsItems) && ok;
  return ok ? 1 : 0;
}

}  // namespace

// Design program: Annotate is pop-up 8, Options 9.
KORV_MENU_INSTALLER InstallDimMenu(korv::HWND mainWindow, korv::HINSTANCE commonLibrary) {
  return Install(mainWindow, commonLibrary, 8, 9);
}

// Nesting program: Annotate is pop-up 4, Options 8.
KORV_MENU_INSTALLER InstallNestDimMenu(korv::HWND mainWindow, korv::HINSTANCE commonLibrary) {
  return Install(mainWindow, commonLibrary, 4, 8);
}
