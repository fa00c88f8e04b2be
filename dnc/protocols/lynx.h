#pragma once
// LYNX: the control asks with "!S" (send me a program) or "!R" (take my
// program), the server prompts for the program identifier, tape lines end
// with LF and each waits for ">", upload lines come in batches that ">"
// acknowledges, and SUB ends an upload. "!" and any character restart the
// dialogue; EOT abandons it.
#include "dnc/core/dnc_server.h"

namespace korv {

void ServeLynxPort(DncServer& server, int16_t port);

// Steps the Messer dialogue shares: the upload is open ("Ready to Receive
// *>", then phase 16), and the received lines are acknowledged (">", then
// phase 16).
void AnnounceUploadReady(PortRecord& p);
void AcknowledgeUploadBatch(PortRecord& p);

}  // namespace korv
