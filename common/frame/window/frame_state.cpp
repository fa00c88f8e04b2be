#include "common/frame/window/frame_state.h"

#include "common/frame/pick/pick.h"
#include "common/model/services.h"
#include "common/view/display_switches.h"

namespace korv {

InteractionState& Interaction() {
  static InteractionState state;
  return state;
}

void SyncPickEnvironment() {
  Picking().showDimensions = ProgramDisplay().showDimensions;
  Picking().showRapids = Switches().showRapids;
  Picking().currentCommand = Interaction().currentCommand;
}

UiHost FrameHost() { return UiResources().host; }

FrameHooks& Hooks() {
  static FrameHooks defaults;
  return Interaction().hooks != nullptr ? *Interaction().hooks : defaults;
}

}  // namespace korv
