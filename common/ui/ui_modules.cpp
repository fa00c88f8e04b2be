/*
 * Loads the optional plug-in libraries, lets them install their menus, and frees them again. A
 * load goes from the specification table to the library, then to the installer's address, then to
 * the installer call, with the outcome kept in the plug-in states of the shared UI resources. The
 * common library has to be loaded first, because its instance is handed to the installers. The
 * host decides which modules are handled and which installer name is looked up.
 */
#include "common/ui/ui_modules.h"

#include "platform/module/module.h"
#include "platform/win/dialog.h"

namespace korv {
namespace {

using MenuInstaller = int (*)(HWND mainWindow, HINSTANCE commonLibrary);

// Rows are picked by the PluginModule value itself, so their order has to match the enumerators,
// and a module passed in has to be below kPluginModuleCount. A new module needs its row at the
// matching position.
const PluginSpec kSpecs[kPluginModuleCount] = {
    {"Gulvane.Dll", "InstallDimMenu", "InstallNestDimMenu", "Can't Load Dimensioning Library\nDimensioning disabled!",
     "Error Loading Dimensioning Library\nDimensioning disabled!"},
    {"Brakmun.Dll", "InstallDxfMenu", nullptr, "Can't Load DXF Library\nDXF disabled!",
     "Error Loading DXF Library\nDXF disabled!"},
    {"Hethrow.Dll", "InstallLineMarkMenu", nullptr, "Can't Load Line Marking Library\nLine Marking disabled!",
     "Error Loading Line Marking Library\nLine Marking disabled!"},
    {"Oswand.Dll", "InstallShapeLibraryMenu", nullptr, "Can't Load Shape Library!", "Error Loading Shape Library!"},
    {"Cobbrin.Dll", "InstallDrillExtensionsMenu", nullptr, "Can't Load Drill Extensions Library!",
     "Error Loading Drill Extensions Library!"},
    {"Ferrant.Dll", "InstallDSTVMenu", nullptr, "Can't Load DSTV Library\nDSTV disabled!",
     "Error Loading DSTV Library\nDSTV disabled!"},
};

void Report(HWND mainWindow, const char* text) { MessageBox(mainWindow, text, nullptr, MB_ICONEXCLAMATION | MB_OK); }

UiHost Program() { return UiResources().host; }

}  // namespace

const PluginSpec& PluginSpecOf(PluginModule module) { return kSpecs[module]; }

void LoadPluginModule(PluginModule module, HWND mainWindow, UiHost program) {
  LoadPluginModule(module, kSpecs[module], mainWindow, program);
}

void LoadPluginModule(PluginModule module, const PluginSpec& spec, HWND mainWindow, UiHost program) {
  PluginState& state = UiResources().plugins[module];
  // The flag is both the switch read here and the record of a failure: clearing it below makes a
  // later call for the same module return at once, without a second message.
  if (!state.available) return;
  state.library = LoadLibrary(spec.fileName);
  if (!state.library) {
    Report(mainWindow, spec.cantLoad);
    state.available = false;
    return;
  }
  // For the nesting program the dimensioning row gives "InstallNestDimMenu", while the DXF row has
  // nullptr there and falls back to "InstallDxfMenu".
  const char* name = program == UiHost::Nesting && spec.nestingInstaller ? spec.nestingInstaller : spec.installer;
  state.installer = GetProcAddress(state.library, name);
  if (!state.installer) {
    // The library stays loaded until the program frees it at exit.
    Report(mainWindow, spec.errorLoading);
    state.available = false;
    return;
  }
  // The exported function has to match the MenuInstaller signature exactly, since the cast removes
  // any type check. Its int result is ignored, so an installer cannot switch its module off by
  // returning a value.
  reinterpret_cast<MenuInstaller>(state.installer)(mainWindow, UiResources().commonLibrary);
}

// Clearing the handles makes a repeated call harmless, and a module that never loaded is skipped
// by the null test. The available flag is left as it was.
void FreePluginModule(PluginModule module) {
  PluginState& state = UiResources().plugins[module];
  if (state.library) FreeLibrary(state.library);
  state.library = nullptr;
  state.installer = nullptr;
}

void LoadLineMarkingModule(HWND mainWindow) { LoadPluginModule(kModuleLineMarking, mainWindow, Program()); }
void LoadShapeLibraryModule(HWND mainWindow) { LoadPluginModule(kModuleShapeLibrary, mainWindow, Program()); }
void LoadDrillExtensionsModule(HWND mainWindow) { LoadPluginModule(kModuleDrillExtensions, mainWindow, Program()); }
void LoadDstvModule(HWND mainWindow) { LoadPluginModule(kModuleDstv, mainWindow, Program()); }
void FreeDimensioningModule() { FreePluginModule(kModuleDimensioning); }
void FreeDxfModule() { FreePluginModule(kModuleDxf); }
void FreeLineMarkingModule() { FreePluginModule(kModuleLineMarking); }
void FreeShapeLibraryModule() { FreePluginModule(kModuleShapeLibrary); }
void FreeDrillExtensionsModule() { FreePluginModule(kModuleDrillExtensions); }
void FreeDstvModule() { FreePluginModule(kModuleDstv); }

void LoadProgramModules(HWND mainWindow, UiHost program) {
  if (program == UiHost::Nesting) {
    LoadPluginModule(kModuleDimensioning, mainWindow, program);
    return;
  }
  // The installers run in this order, so changing the list changes the order in which they get to
  // alter the menu.
  for (PluginModule module : {kModuleDimensioning, kModuleDxf, kModuleLineMarking, kModuleShapeLibrary,
                              kModuleDrillExtensions, kModuleDstv}) {
    LoadPluginModule(module, mainWindow, program);
  }
}

void FreeProgramModules(UiHost program) {
  if (program == UiHost::Nesting) {
    FreePluginModule(kModuleDimensioning);
    return;
  }
  // DXF goes before dimensioning here, unlike in loading. Modules that were off have a null
  // library and pass through without effect.
  for (PluginModule module : {kModuleDxf, kModuleDimensioning, kModuleLineMarking, kModuleShapeLibrary,
                              kModuleDrillExtensions, kModuleDstv}) {
    FreePluginModule(module);
  }
}

// This and the queries below read the flag, not the library handle. The answer reflects a load
// failure only after loading has been tried, and a true flag stays true after the plug-in is
// freed.
bool DimensioningAvailable() { return UiResources().plugins[kModuleDimensioning].available; }
bool DxfAvailable() { return UiResources().plugins[kModuleDxf].available; }
bool LineMarkingAvailable() { return UiResources().plugins[kModuleLineMarking].available; }
bool ShapeLibraryAvailable() { return UiResources().plugins[kModuleShapeLibrary].available; }
bool DrillExtensionsAvailable() { return UiResources().plugins[kModuleDrillExtensions].available; }
bool DstvAvailable() { return UiResources().plugins[kModuleDstv].available; }

}  // namespace korv
