/*
 * Gives the rest of the program plain functions for reaching the running shell's document, command
 * state, services and contexts, looked up anew at each call.
 */
#include "nest/shell/nest_shell.h"

#include "common/frame/window/frame_state.h"
#include "common/shell/cad_shell_services.h"
#include "nest/model/nest_model.h"

namespace korv {

// The cast is unchecked: it holds only while the running shell is a NestShell.
NestShell& NestProgram() { return static_cast<NestShell&>(RunningCadShell()); }

DesignDatabase& CurrentDocument() { return *NestProgram().document; }
Element* OpenNestHeader() { return CurrentNestHeader(CurrentDocument()); }
int CurrentNestCommand() { return Interaction().currentCommand; }
void SetCurrentNestCommand(int command) { Interaction().currentCommand = command; }
int NestCommandStep() { return Interaction().commandStep; }
void SetNestCommandStep(int step) { Interaction().commandStep = step; }

NestServices& NestWork() { return NestProgram().work; }
ProgramContext& NestProgramContext() { return ShellProgramContext(); }
PartFileContext& NestPartFiles() { return ShellPartFiles(); }

}  // namespace korv
