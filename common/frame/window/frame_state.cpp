#include "common/frame/window/frame_state.h"

#include "common/frame/pick/pick.h"
#include "common/model/services.h"
#include "common/program/program_state.h"
#include "common/view/display_switches.h"

namespace korv {

InteractionState& Interaction() { return ProgramMember<InteractionState>(); }

void SyncPickEnvironment() {
  Picking().showDimensions = ProgramDisplay().showDimensions;
  Picking().showRapids = Switches().showRapids;
  Picking().currentCommand = Interaction().currentCommand;
}

UiHost FrameHost() { return UiResources().host; }

FrameHooks& Hooks() {
  return Interaction().hooks != nullptr ? *Interaction().hooks : ProgramMember<StandInFrameHooks>();
}

FrameHooks* SetFrameHooks(FrameHooks* hooks) {
  FrameHooks* previous = Interaction().hooks;
  // Only the pointer is kept, so the hooks must exist while installed.
  Interaction().hooks = hooks;
  return previous;
}

}  // namespace korv
