/*
 * Resolves the design program's free accessors through the one running shell: the command and step
 * live in the shared interaction state, the design in the shell's document. The downcast holds
 * only while that shell is a DesignShell.
 */
#include "design/shell/design_shell.h"

#include "common/frame/window/frame_state.h"
#include "common/shell/cad_shell_services.h"

namespace korv {

DesignShell& Shell() { return static_cast<DesignShell&>(RunningCadShell()); }

DesignDatabase& CurrentDesign() { return *Shell().document; }
int CurrentCommand() { return Interaction().currentCommand; }
void SetCurrentCommand(int command) { Interaction().currentCommand = command; }
int CommandStep() { return Interaction().commandStep; }
void SetCommandStep(int step) { Interaction().commandStep = step; }

ProgramContext& DesignProgramContext() { return ShellProgramContext(); }
PartFileContext& PartFiles() { return ShellPartFiles(); }

}  // namespace korv
