#include "nest/shell/nest_shell.h"

#include "common/frame/window/frame_state.h"
#include "nest/model/nest_model.h"

namespace korv {

NestShell& NestProgram() { return static_cast<NestShell&>(RunningCadShell()); }

DesignDatabase& CurrentDocument() { return *NestProgram().document; }
Element* OpenNestHeader() { return CurrentNestHeader(CurrentDocument()); }
int CurrentNestCommand() { return Interaction().currentCommand; }
void SetCurrentNestCommand(int command) { Interaction().currentCommand = command; }
int NestCommandStep() { return Interaction().commandStep; }
void SetNestCommandStep(int step) { Interaction().commandStep = step; }

}  // namespace korv
