// Oswand, the shape-library plug-in: a "Shape Development Library." pop-up
// at the end of the Profile menu with the options and the six
// developments, so the design program's shape developments can be reached.
#include <iterator>
#include <string>

#include "common/resource_ids/command_ids.h"
#include "common/resource_ids/message_ids.h"
#include "platform/win/menu.h"
#include "platform/win/resources.h"
#include "plugins/menu_install/menu_install.h"
#include "plugins/menu_install/plugin_api.h"

namespace {

constexpr int kProfileMenu = 6;
// The options, then the developments; each item shows its command's own
// string.
constexpr int kCommands[] = {korv::kCommandShapeOptions,  korv::kCommandRightCylinder, korv::kCommandObliqueCylinder,
                             korv::kCommandRightCone,     korv::kCommandObliqueCone,   korv::kCommandTransformer,
                             korv::kCommandLobsterBack};

std::string FullText(korv::HINSTANCE commonLibrary, unsigned id) {
  char buffer[256] = {};
  korv::LoadString(commonLibrary, id, buffer, sizeof buffer);
  return buffer;
}

}  // namespace

KORV_MENU_INSTALLER InstallShapeLibraryMenu(korv::HWND mainWindow, korv::HINSTANCE commonLibrary) {
  using namespace korv;
  HMENU profile = plugins::MenuBarPopup(mainWindow, kProfileMenu);
  if (profile == nullptr) return 0;
  HMENU library = CreatePopupMenu();
  bool ok = library != nullptr;
  for (int command : kCommands) {
    const auto id = static_cast<unsigned>(command);
    ok = ok && AppendMenu(library, MF_STRING, id, FullText(commonLibrary, id).c_str());
  }
  ok = ok && AppendMenu(profile, MF_SEPARATOR, 0, nullptr);
  ok = ok && AppendMenu(profile, MF_POPUP, reinterpret_cast<std::uintptr_t>(library),
                        FullText(commonLibrary, korv::kStringShapeLibraryMenu).c_str());
  DrawMenuBar(mainWindow);
  return ok ? 1 : 0;
}
