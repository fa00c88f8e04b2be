/*
 * Builds the program's root objects from one bundle of services, pairing services with their
 * setters; the frame hooks and file manager are optional and skipped when null.
 */
#include "common/program/cad_program.h"

#include "common/draw/draw_state.h"
#include "common/filemgr/component_dialog.h"
#include "common/frame/window/frame_state.h"

namespace korv {

CadCompositionRoot::CadCompositionRoot(const CadServices& services)
    : logic_(services), designDestroyed_(&SetDesignDestroyedListener, &ForgetDrawnDocument) {
  if (services.frameHooks != nullptr) frameHooks_.emplace(&SetFrameHooks, services.frameHooks);
  if (services.fileManager != nullptr) fileManager_.emplace(&SetFileManagerServices, services.fileManager);
}

CadProgram::CadProgram(const CadServices& services) : current_(state_), root_(services) {}

void CadProgram::InstallWindowServices(const CadServices& services) {
  // The old window services go first, so two sets never exist together.
  windowRoot_.reset();
  windowRoot_.emplace(services);
}

}  // namespace korv
