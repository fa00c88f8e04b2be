/*
 * Puts each supplied service into its slot, in the program's context or through a setter, under a
 * guard that the root holds. An absent service gets no guard, so destroying the root leaves its
 * slot alone.
 */
#include "common/composition/composition_root.h"

#include "common/annot_core/frame_services.h"
#include "common/frame/pick/snap.h"
#include "common/instances/reference_state.h"
#include "common/instances/refresh.h"
#include "common/instances/sequence_services.h"
#include "common/model/design_database.h"

namespace korv {

CompositionRoot::CompositionRoot(const ProgramServices& services)
    : definitionFreed_(&SetDefinitionFreedListener, &ForgetReferenceState) {
  ProgramContext& context = DefaultProgramContext();
  if (services.messages != nullptr) messages_.emplace(context.messages, services.messages);
  if (services.status != nullptr) status_.emplace(context.status, services.status);
  // One hooks object fills two slots; with only one filled, documents and the instance refresh
  // could get different answers.
  if (services.hooks != nullptr) {
    hooks_.emplace(context.hooks, services.hooks);
    refreshHooks_.emplace(&SetRefreshHooks, services.hooks);
  }
  if (services.frame != nullptr) frame_.emplace(&SetFrameServices, services.frame);
  if (services.snap != nullptr) snap_.emplace(&SetSnapServices, services.snap);
  if (services.sequence != nullptr) sequence_.emplace(&SetSequenceServices, services.sequence);
  // Either callback is enough here, although RequireStartUpServices asks for both.
  if (services.settingsUi.warning || services.settingsUi.pumpMessages) {
    settingsUi_.emplace(&SetSettingsUi, services.settingsUi);
  }
}

}  // namespace korv
