// Brakmun, the DXF plug-in: its presence switches DXF export and the import
// options on. The commands themselves are the design program's.
#include <iterator>
#include <string>

#include "common/resource_ids/command_ids.h"
#include "common/resource_ids/menu_text_ids.h"
#include "platform/win/menu.h"
#include "plugins/menu_install/menu_install.h"
#include "plugins/menu_install/plugin_api.h"

namespace {

constexpr int kFileMenu = 0;
constexpr int kOptionsMenu = 9;
constexpr korv::UINT kExportPosition = 6;  // after "&Import...\tCtrl+I"

}  // namespace

KORV_MENU_INSTALLER InstallDxfMenu(korv::HWND mainWindow, korv::HINSTANCE commonLibrary) {
  using namespace korv;
  HMENU file = plugins::MenuBarPopup(mainWindow, kFileMenu);
  HMENU options = plugins::MenuBarPopup(mainWindow, kOptionsMenu);
  bool ok = false;
  if (file) {
    std::string text = plugins::LoadItemText(commonLibrary, kMenuTextExport);
    ok = InsertMenu(file, kExportPosition, MF_BYPOSITION | MF_STRING, kCommandExport, text.c_str());
    DrawMenuBar(mainWindow);
  }
  const plugins::MenuItemSpec importOptions[] = {{kMenuTextImportOptions, kCommandImportOptions}};
  ok = plugins::AppendItems(options, commonLibrary, importOptions) && ok;
  if (options) DrawMenuBar(mainWindow);
  return ok ? 1 : 0;
}
