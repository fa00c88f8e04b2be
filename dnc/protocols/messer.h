#pragma once
// MESSER: a control that works like a terminal. Return twice opens the
// dialogue, the server prompts and echoes the program name as it is typed
// (DEL rubs out), streams the tape as CR LF lines counting characters and
// their XOR, reports the count, and finishes after "!" and 2 s of quiet.
#include "dnc/core/dnc_server.h"

namespace korv {

void ServeMesserPort(DncServer& server, int16_t port);

}  // namespace korv
