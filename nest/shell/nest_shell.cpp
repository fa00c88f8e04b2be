#include "nest/shell/nest_shell.h"

#include "common/frame/window/frame_state.h"
#include "nest/model/nest_model.h"
#include "nest/shell/nest_wiring.h"

namespace korv {

namespace {
// The one running shell: set by start-up, cleared by shutdown.
NestShell*& Running() {
  static NestShell* running = nullptr;
  return running;
}
}  // namespace

NestShell& NestProgram() { return *Running(); }
bool NestProgramRunning() { return Running() != nullptr; }
void SetNestProgram(NestShell* shell) { Running() = shell; }

DesignDatabase& CurrentDocument() { return *NestProgram().document; }
Element* OpenNestHeader() { return CurrentNestHeader(CurrentDocument()); }
int CurrentNestCommand() { return Interaction().currentCommand; }
void SetCurrentNestCommand(int command) { Interaction().currentCommand = command; }
int NestCommandStep() { return Interaction().commandStep; }
void SetNestCommandStep(int step) { Interaction().commandStep = step; }

}  // namespace korv
