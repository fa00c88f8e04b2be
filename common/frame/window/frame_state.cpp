#include "common/frame/window/frame_state.h"

namespace korv {

InteractionState& Interaction() {
  static InteractionState state;
  return state;
}

UiHost FrameHost() { return UiResources().host; }

FrameHooks& Hooks() {
  static FrameHooks defaults;
  return Interaction().hooks != nullptr ? *Interaction().hooks : defaults;
}

}  // namespace korv
