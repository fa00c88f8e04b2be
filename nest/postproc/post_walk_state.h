#pragma once
// What the walk of the nest remembers between entities while chained
// instances are held back: the chain's first entity and the group it began
// in, and the last rapid move that leads into a feed. It lives in the
// program's state for the whole program: the move emitter reads whether a
// chain is open or a chain move is pending.
#include "common/model/element.h"
#include "common/program/program_state.h"

namespace korv {

struct PostWalkState {
  Element* pendingChainStart = nullptr;
  Element* pendingChainGroup = nullptr;
  Element* lastChainMove = nullptr;

  void Clear() {
    pendingChainStart = nullptr;
    pendingChainGroup = nullptr;
    lastChainMove = nullptr;
  }
};

inline PostWalkState& PostWalk() { return ProgramMember<PostWalkState>(); }

}  // namespace korv
