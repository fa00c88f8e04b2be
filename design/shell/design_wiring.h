#pragma once
// The design program's wiring: what it adds to the shared CAD shell's
// services (its hooks, its answers to the frame, its file manager, the
// macro template dialog and the shape library's hooks) and the facts the
// shared start-up takes from it. The shell's members that answer the
// shared start-up are defined in design_wiring.cpp,
// except OpenCommandLine, which is with the start-up (startup.cpp).
#include "common/files/part_files.h"
#include "common/model/design_database.h"
#include "common/shell/cad_shell_services.h"

namespace korv {

// The program context every design of this run is built with.
ProgramContext& DesignProgramContext();
PartFileContext& PartFiles();

}  // namespace korv
