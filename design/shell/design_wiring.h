#pragma once
// The services the design program installs into the shared code at
// start-up and takes out again at shutdown: the model's sinks and hooks,
// the frame's window services, the snap services, the file manager's
// services and the part-file context. Each installation puts back what was
// there when the services go.
#include <memory>

#include "common/files/part_files.h"
#include "common/model/design_database.h"

namespace korv {

struct DesignShell;

// The model's sinks, hooks and part-file context, made before the first
// design; then the services bound to the main window once it exists.
// Uninstalling puts back what was there before.
void InstallModelServices(DesignShell& shell);
// The context's and part files' values from the configuration, once read.
void ConfigureModelServices(DesignShell& shell);
void InstallWindowServices(DesignShell& shell);
void UninstallDesignServices(DesignShell& shell);
// Hands the drag's value window and the mouse settings to the frame's
// services once the value window exists.
void ConnectValueWindow(DesignShell& shell);

// The program context every design of this run is built with.
ProgramContext& DesignProgramContext();
PartFileContext& PartFiles();

// Makes `design` the current design, destroying the one it replaces.
void ReplaceCurrentDesign(std::unique_ptr<DesignDatabase> design);

}  // namespace korv
