#include "common/program/cad_program.h"

#include "common/draw/draw_state.h"
#include "common/filemgr/component_dialog.h"
#include "common/frame/window/frame_state.h"

namespace korv {

CadCompositionRoot::CadCompositionRoot(const CadServices& services)
    : logic_(services),
      frameHooks_(&SetFrameHooks, services.frameHooks),
      fileManager_(&SetFileManagerServices, services.fileManager),
      designDestroyed_(&SetDesignDestroyedListener, &ForgetDrawnDocument) {}

CadProgram::CadProgram(const CadServices& services) : current_(state_), root_(services) {}

}  // namespace korv
