/*
 * Checks that a program's required services are present and installs them in two stages, at
 * start-up and once the main window exists. CadProgram makes its state current first; then each
 * stage's check runs before its root installs anything, so a missing service leaves the installed
 * ones as they were.
 */
#include "common/composition/cad_program.h"

#include <stdexcept>
#include <string>

#include "common/draw/draw_state.h"
#include "common/filemgr/component_dialog.h"
#include "common/frame/window/frame_state.h"

namespace korv {

CadCompositionRoot::CadCompositionRoot(const CadServices& services)
    : logic_(services), designDestroyed_(&SetDesignDestroyedListener, &ForgetDrawnDocument) {
  if (services.frameHooks != nullptr) frameHooks_.emplace(&SetFrameHooks, services.frameHooks);
  if (services.fileManager != nullptr) fileManager_.emplace(&SetFileManagerServices, services.fileManager);
}

namespace {

void Require(const void* slot, const char* name) {
  if (slot == nullptr) throw std::logic_error(std::string("A CAD program started without its ") + name);
}

}  // namespace

const CadServices& RequireStartUpServices(const CadServices& services) {
  Require(services.hooks, "program hooks");
  Require(services.frameHooks, "shell answers to the frame");
  Require(services.fileManager, "file manager services");
  Require(services.sequence, "cutting-sequence services");
  // Both callbacks must be set; if either is empty, passing null here reaches the same throw.
  if (!services.settingsUi.warning || !services.settingsUi.pumpMessages) Require(nullptr, "settings windows");
  return services;
}

const CadServices& RequireWindowServices(const CadServices& services) {
  Require(services.frame, "window frame");
  Require(services.snap, "snaps");
  return services;
}

CadProgram::CadProgram(const CadServices& services) : current_(state_), root_(RequireStartUpServices(services)) {}

void CadProgram::InstallWindowServices(const CadServices& services) {
  // The check comes first so that a throw leaves the earlier window services installed.
  RequireWindowServices(services);
  // The old root must restore what it replaced before the new one saves what it finds.
  windowRoot_.reset();
  windowRoot_.emplace(services);
}

}  // namespace korv
