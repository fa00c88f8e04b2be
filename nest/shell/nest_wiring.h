#pragma once
// The services the nesting program installs into the shared code at
// start-up and takes out again at shutdown: the model's sinks and hooks,
// the frame's window services, the snap services, the file manager's
// services, the part-file context and the nesting work of the other parts.
#include <memory>

#include "common/files/part_files.h"
#include "common/model/design_database.h"

namespace korv {

struct NestShell;

// The program's state and its composition root with the model's sinks and
// hooks: the first step of the start-up, so that everything after it lands
// in this program's state. Then, once the configuration is read, the
// values the services take from it; then the services bound to the main
// window once it exists. Uninstalling puts back what was there before.
void InstallModelServices(NestShell& shell);
void ConfigureModelServices(NestShell& shell);
void InstallWindowServices(NestShell& shell);
void UninstallNestServices(NestShell& shell);
// Hands the drag's value window and the mouse settings to the frame's
// services once the value window exists.
void ConnectValueWindow(NestShell& shell);

// The program context every document of this run is built with.
ProgramContext& NestProgramContext();
PartFileContext& NestPartFiles();

// Makes `document` the current one, destroying the one it replaces.
void ReplaceCurrentDocument(std::unique_ptr<DesignDatabase> document);

}  // namespace korv
