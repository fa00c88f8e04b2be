#pragma once
// A request that names a program is read whole by its type's dialogue:
// its name phase lasts from the request word until the dialogue has taken
// the name to its terminator (a Burny's CR, a Farley's check character and
// CR, a Burny 4's banner tail, the name a person types at a Lynx's, a
// Messer's or a terminal's prompt up to its Return). What the control
// sends meanwhile is the name, whatever words it holds.
#include <cstdint>

#include "dnc/core/dnc_state.h"

namespace korv {

// The request of `type` in transfer `mode` goes on with a program's name.
bool OpensNamePhase(int16_t type, int16_t mode);

// The port's dialogue is taking its request's name: it has not answered
// the request yet, sends its prompt for the name, or reads the name.
bool TakingProgramName(const PortRecord& port);

}  // namespace korv
