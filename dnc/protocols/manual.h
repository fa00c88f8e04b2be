#pragma once
// MANUAL: transfers the operator starts for machines that cannot ask. The
// tape goes out as plain CR LF lines; an upload is taken as plain lines
// until a line holding SUB alone or the operator's end.
#include "dnc/core/dnc_server.h"

namespace korv {

void ServeManualPort(DncServer& server, int16_t port);

}  // namespace korv
