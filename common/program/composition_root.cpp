/*
 * Connects the caller's services to the program: three fill slots of the default program context
 * and the rest go through setter functions. The last entry registers ForgetReferenceState as the
 * listener for freed definitions.
 */
#include "common/program/composition_root.h"

#include "common/annot/frame_services.h"
#include "common/frame/pick/snap.h"
#include "common/instances/reference_state.h"
#include "common/instances/refresh.h"
#include "common/instances/sequence_services.h"
#include "common/model/design_database.h"

namespace korv {

// services.hooks goes to two places, the context slot and SetRefreshHooks, so both receive the
// same object.
CompositionRoot::CompositionRoot(const ProgramServices& services)
    : messages_(DefaultProgramContext().messages, services.messages),
      status_(DefaultProgramContext().status, services.status),
      hooks_(DefaultProgramContext().hooks, services.hooks),
      refreshHooks_(&SetRefreshHooks, services.hooks),
      frame_(&SetFrameServices, services.frame),
      snap_(&SetSnapServices, services.snap),
      sequence_(&SetSequenceServices, services.sequence),
      settingsUi_(&SetSettingsUi, services.settingsUi),
      definitionFreed_(&SetDefinitionFreedListener, &ForgetReferenceState) {}

}  // namespace korv
