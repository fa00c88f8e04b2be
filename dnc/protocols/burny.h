#pragma once
// BURNY: the control asks with "DOWNLOAD PROGRAM" or "UPLOAD PROGRAM" and
// the program name up to CR; the tape streams as CR LF lines without
// acknowledgements, an upload ends at a line holding "EOF:", and DC4 from
// the control closes either transfer. EOT from the server refuses one.
#include "dnc/core/dnc_server.h"

namespace korv {

void ServeBurnyPort(DncServer& server, int16_t port);

// The phase-20 step of the Burny dialogues: closes the port's file, sends
// EOT and releases the port. Nothing is logged.
void EndWithEot(DncServer& server, int16_t port);

}  // namespace korv
