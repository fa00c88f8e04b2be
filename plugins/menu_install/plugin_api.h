#pragma once
// The contract between the CAD programs and the module plug-ins: each
// plug-in exports menu installers by these names, taking the host's main
// window and the common resource library's instance. The result says
// whether the items went in; the programs do not use it.
#include "platform/win/win_types.h"

namespace korv::plugins {

using MenuInstaller = int (*)(HWND mainWindow, HINSTANCE commonLibrary);

inline constexpr const char* kInstallDxfMenu = "InstallDxfMenu";
inline constexpr const char* kInstallDrillExtensionsMenu = "InstallDrillExtensionsMenu";
inline constexpr const char* kInstallDstvMenu = "InstallDSTVMenu";
inline constexpr const char* kInstallDimMenu = "InstallDimMenu";
inline constexpr const char* kInstallNestDimMenu = "InstallNestDimMenu";
inline constexpr const char* kInstallLineMarkMenu = "InstallLineMarkMenu";
inline constexpr const char* kInstallShapeLibraryMenu = "InstallShapeLibraryMenu";

}  // namespace korv::plugins

// An installer as the plug-ins define it.
#define KORV_MENU_INSTALLER extern "C" __attribute__((visibility("default"))) int
