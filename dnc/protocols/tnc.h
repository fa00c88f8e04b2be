#pragma once
// The TNC block protocol of the TNC246 and TNC410 controls: a request block
// opened by SOH, one STX tape line a block, each closed by ETB and a block
// check character and answered ACK or NAK.
#include <cstdint>
#include <string>

namespace korv {

class DncServer;

void ServeTnc246Port(DncServer& server, int16_t port);
void ServeTnc410Port(DncServer& server, int16_t port);

// `text` completed to a block: a pad blank when the check would fall below
// 32, ETB, the check character and DC1.
std::string FrameTncText(const std::string& text);

}  // namespace korv
