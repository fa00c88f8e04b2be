#pragma once
// The design program from its process entry to its exit: the shared CAD
// start-up, message loop and shutdown (common/shell/cad_startup.h) on the
// design program's shell, which opens a design named on the command line.
#include <string>

#include "common/shell/cad_startup.h"
#include "design/shell/design_shell.h"
#include "platform/win/win_types.h"

namespace korv {

inline constexpr int kDebugMenuPosition = 10;
inline constexpr std::size_t kCommandLineLimit = 260;

// The whole program run: start-up, loop, shutdown.
int DesignMain(const std::string& commandLine);

// The command-line rule: the lower-cased text when it names a design file
// that should be opened (shorter than 260 characters and containing
// ".des"), else empty.
std::string DesignCommandLineFile(const std::string& commandLine);

}  // namespace korv
