#pragma once
// The module plug-ins: each optional module (dimensioning, DXF, line
// marking, shape library, drilling extensions, DSTV) is switched on by its
// plug-in library, whose menu installer adds the module's menu entries.
// A plug-in that cannot be loaded or has no installer is reported once and
// its module stays off for the run.
#include "common/settings/settings.h"
#include "common/ui/ui_resources.h"
#include "platform/win/win_types.h"

namespace korv {

struct PluginSpec {
  const char* fileName;           // as configured: "Gulvane.Dll"
  const char* installer;          // the design program's installer
  const char* nestingInstaller;   // the nesting program's (nullptr: the same)
  const char* cantLoad;           // the library did not load
  const char* errorLoading;       // the installer is missing
};

const PluginSpec& PluginSpecOf(PluginModule module);

// Loads one plug-in and calls its installer with the main window and the
// common library's instance; does nothing when the module is off.
void LoadPluginModule(PluginModule module, HWND mainWindow, UiHost program);
// The same with any spec, for a plug-in the programs do not deliver.
void LoadPluginModule(PluginModule module, const PluginSpec& spec, HWND mainWindow, UiHost program);
void FreePluginModule(PluginModule module);

void LoadLineMarkingModule(HWND mainWindow);
void LoadShapeLibraryModule(HWND mainWindow);
void LoadDrillExtensionsModule(HWND mainWindow);
void LoadDstvModule(HWND mainWindow);
void FreeDimensioningModule();
void FreeDxfModule();
void FreeLineMarkingModule();
void FreeShapeLibraryModule();
void FreeDrillExtensionsModule();
void FreeDstvModule();

// What each program loads at start-up, in its order (the design program
// all six, the nesting program dimensioning only), and frees at exit.
void LoadProgramModules(HWND mainWindow, UiHost program);
void FreeProgramModules(UiHost program);

bool DimensioningAvailable();
bool DxfAvailable();
bool LineMarkingAvailable();
bool ShapeLibraryAvailable();
bool DrillExtensionsAvailable();
bool DstvAvailable();

}  // namespace korv
