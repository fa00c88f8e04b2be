#pragma once
// The built-in machine-type table: display names, default job queues, the
// request texts that open a dialogue, and the reply texts that acknowledge
// a sent line.
#include "dnc/core/dnc_state.h"

namespace korv {

// Fills MachineTypeNames, DefaultQueues, RequestTexts and ReplyTexts.
void FillMachineTypeTable(DncHostState& state);

// The request text of `type` for transfer mode `mode` (1 to 6), cut at its
// first backslash; empty for a type or mode out of range.
std::string GetMachineTypeText(const DncHostState& state, int type, int mode);

}  // namespace korv
