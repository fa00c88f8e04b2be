#pragma once
// The post-processing run: the nest in memory turned into one NC program
// for the chosen machine, from the choice of the machine to the finished
// tape, its auxiliary copy and its job queue entry. The nest is walked in
// cutting order, chained instances held back and cut in one replay, groups
// with their own path cut along it, once per clamp position.
#include <string>

#include "common/model/element.h"
#include "nest/postproc/nest_post_processor.h"

namespace korv {

inline constexpr const char* kPostRunInterruptedText = "Post processing interrupted.";

// 1 when the tape was written (copied and queued where chosen); 0 when no
// machine was chosen, the options were cancelled, the output did not open,
// the copy or the queue entry could not be written or the run was
// interrupted (told to the user).
int PostProcessNest(Element* nest, NestPostUi& ui);

// Whether the instance belongs to a chain whose cutting is held back:
// its chain byte, except inside a group with its own path, where every
// member but the last placed one is chained (the last one takes the
// group's chain byte).
int IsChainedInstance(const Element* groupInstance, const Element* instance);

}  // namespace korv
