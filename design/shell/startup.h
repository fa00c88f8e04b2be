#pragma once
// The design program from its process entry to its exit: start-up with the
// configuration, window classes, the first design, the resources, the main
// window, the plug-ins and a design named on the command line; the one
// message loop; and the shutdown that releases everything and writes the
// settings back.
#include <string>

#include "design/shell/design_shell.h"
#include "platform/win/win_types.h"

namespace korv {

inline constexpr int kDebugMenuPosition = 10;
inline constexpr std::size_t kCommandLineLimit = 260;

// 1 when the program is ready, 0 when it must end (nothing to undo then).
int InitApplication(DesignShell& shell, HINSTANCE instance, const std::string& commandLine, int show);
// Runs until the quit message; its parameter.
int RunMessageLoop(DesignShell& shell);
// One pass of the loop over what is queued now, painting included: the
// quit message's parameter when it was taken, else -1.
int RunPendingMessages(DesignShell& shell);
void ExitApplication(DesignShell& shell);
// The whole program run: start-up, loop, shutdown.
int DesignMain(const std::string& commandLine);

// The command-line rule: the lower-cased text when it names a design file
// that should be opened (shorter than 260 characters and containing
// ".des"), else empty.
std::string DesignCommandLineFile(const std::string& commandLine);

}  // namespace korv
