#pragma once
// The nesting program from its process entry to its exit: the shared CAD
// start-up, message loop and shutdown (common/shell/cad_startup.h) on the
// nesting program's shell, which opens a nest named on the command line.
#include <string>

#include "common/shell/cad_startup.h"
#include "nest/shell/nest_shell.h"

namespace korv {

// The whole program run: start-up, loop, shutdown.
int NestMain(const std::string& commandLine);

}  // namespace korv
