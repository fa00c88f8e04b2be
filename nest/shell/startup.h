#pragma once
// The nesting program from its process entry to its exit: start-up with
// the configuration, the resources, the window classes, the document, the
// main window, the dimensioning plug-in and a nest named on the command
// line; the one message loop; and the shutdown that releases everything
// and writes the settings back.
#include <string>

#include "nest/shell/nest_shell.h"
#include "platform/win/win_types.h"

namespace korv {

// 1 when the program is ready, 0 when it must end (nothing to undo then).
int InitApplication(NestShell& shell, HINSTANCE instance, const std::string& commandLine, int show);
// Runs until the quit message; its parameter.
int RunMessageLoop(NestShell& shell);
// One pass of the loop over what is queued now: the quit message's
// parameter when it was taken, else -1.
int RunPendingMessages(NestShell& shell);
void ExitApplication(NestShell& shell);
// The whole program run: start-up, loop, shutdown.
int NestMain(const std::string& commandLine);

}  // namespace korv
