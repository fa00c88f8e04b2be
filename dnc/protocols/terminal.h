#pragma once
// TERMINAL: a remote terminal at the machine signs on with DC2 DC2 DC2 and
// a line naming its job queue, chooses from a two-option menu, asks for a
// program by identifier and takes the tape line by line, each line ended
// by ETX and answered by ACK; DC4 ends the dialogue from either side.
#include "dnc/core/dnc_server.h"

namespace korv {

void ServeTerminalPort(DncServer& server, int16_t port);

}  // namespace korv
