#pragma once
// A CAD program from its process entry to its exit, the same for both
// programs: start-up with the program's services, the configuration, the
// drawing resources, the window classes, the first document, the main
// window (maximised), the configured menus, the plug-ins and a document
// named on the command line; the one message loop; and the shutdown that
// releases everything and writes the settings back.
#include <string>

#include "common/shell/cad_shell.h"
#include "platform/win/win_types.h"

namespace korv {

// 1 when the program is ready, 0 when it must end (nothing to undo then).
int InitApplication(CadShell& shell, HINSTANCE instance, const std::string& commandLine);
// Runs until the quit message; its parameter.
int RunMessageLoop(CadShell& shell);
// One pass of the loop over what is queued now, painting included: the
// quit message's parameter when it was taken, else -1.
int RunPendingMessages(CadShell& shell);
void ExitApplication(CadShell& shell);
// The whole program run: start-up, loop, shutdown.
int RunCadProgram(CadShell& shell, const std::string& commandLine);

}  // namespace korv
