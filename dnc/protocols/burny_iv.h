#pragma once
// BURNY_IV: the control announces a download with a banner of bells, the
// program number and "DOWNLOAD LINK READY...."; once the whole banner is in
// and the line has been quiet for half a second, DC1 starts its receiver,
// the tape streams as CR LF lines and DC3 DC3 stops it.
#include "dnc/core/dnc_server.h"

namespace korv {

void ServeBurnyIVPort(DncServer& server, int16_t port);

}  // namespace korv
