#pragma once
// The nesting program's wiring: what it adds to the shared CAD shell's
// services (its hooks, its answers to the frame, its file manager, the
// machine maker of the post-processors and the nesting work of the other
// parts) and the facts the shared start-up takes from it. The shell's
// members that answer the shared start-up are defined in nest_wiring.cpp,
// except OpenCommandLine, which is with the start-up (startup.cpp).
#include "common/files/part_files.h"
#include "common/model/design_database.h"
#include "common/shell/cad_shell_services.h"

namespace korv {

// The program context every document of this run is built with.
ProgramContext& NestProgramContext();
PartFileContext& NestPartFiles();

}  // namespace korv
