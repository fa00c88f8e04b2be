#pragma once
// Plugs every machine dialogue module into a server by machine type, as the
// rows of dnc/core/machine_type_table.h name them.
#include "dnc/core/dnc_server.h"

namespace korv {

// A machine type's row names this for a type that has no dialogue module;
// it is never registered.
void NoDialogue(DncServer& server, int16_t port);

// Registers the dialogue of each machine type that has one.
void RegisterMachineDialogues(DncServer& server);

}  // namespace korv
