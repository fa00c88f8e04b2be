// Ferrant, the DSTV plug-in: DSTV files come in through the design
// program's own File Import command, so the installer adds nothing; the
// library's presence is what switches the module on.
#include "plugins/menu_install/plugin_api.h"

KORV_MENU_INSTALLER InstallDSTVMenu(korv::HWND, korv::HINSTANCE) { return 1; }
