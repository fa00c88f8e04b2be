#include "design/shell/design_shell.h"

#include "common/frame/window/frame_state.h"
#include "design/shell/design_wiring.h"

namespace korv {

namespace {
// The one running shell: set by start-up, cleared by shutdown.
DesignShell*& Running() {
  static DesignShell* running = nullptr;
  return running;
}
}  // namespace


DesignShell& Shell() { return *Running(); }
bool ShellRunning() { return Running() != nullptr; }
void SetShell(DesignShell* shell) { Running() = shell; }

DesignDatabase& CurrentDesign() { return *Shell().design; }
int CurrentCommand() { return Interaction().currentCommand; }
void SetCurrentCommand(int command) { Interaction().currentCommand = command; }
int CommandStep() { return Interaction().commandStep; }
void SetCommandStep(int step) { Interaction().commandStep = step; }

}  // namespace korv
