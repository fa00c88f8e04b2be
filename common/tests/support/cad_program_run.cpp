/*
 * Runs a CAD program in-process under a UI script, pumping its queued messages after start-up,
 * each command and window destruction, so their effects are complete on return.
 */
#include "common/tests/support/cad_program_run.h"

#include <cstdio>
#include <cstdlib>

#include "common/shell/cad_startup.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv::testing {

// The last argument 0 keeps a platform already set in the environment.
CadProgramRun::CadProgramRun(CadShell& shell) : shell_(shell) { setenv("QT_QPA_PLATFORM", "offscreen", 0); }

CadProgramRun::~CadProgramRun() {
  Stop();
  if (UiScriptActive()) EndUiScript();
}

bool CadProgramRun::Start(const std::string& commandLine) {
  BeginUiScript();
  started_ = InitApplication(shell_, GetModuleHandle(nullptr), commandLine) != 0;
  Pump();
  return started_;
}

void CadProgramRun::Command(int id) {
  SendMessage(shell_.mainWindow, WM_COMMAND, static_cast<WPARAM>(id), 0);
  Pump();
}

int CadProgramRun::Pump() { return RunPendingMessages(shell_); }

// Does nothing once stopped, so the destructor may follow Finish. A command may already have
// closed the window.
void CadProgramRun::Stop() {
  if (!started_) return;
  if (IsWindow(shell_.mainWindow)) DestroyWindow(shell_.mainWindow);
  Pump();
  ExitApplication(shell_);
  started_ = false;
}

int CadProgramRun::Finish() {
  // Stopping first lets failures during shutdown count too.
  Stop();
  int status = 0;
  for (const std::string& failure : UiScriptFailures()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    status = 1;
  }
  if (UiScriptActive()) EndUiScript();
  return status;
}

}  // namespace korv::testing
