#pragma once
// Plugs every machine dialogue module into a server by machine type.
#include "dnc/core/dnc_server.h"

namespace korv {

// Registers the entry of each machine type that has a dialogue module.
void RegisterMachineDialogues(DncServer& server);

}  // namespace korv
