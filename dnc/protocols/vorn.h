#pragma once
// Vorn commands of the TNC 410: with a Vorn settings file configured, the
// name of a download request is a command that sets or reports the drive,
// contract, cropmill value or datum kept for the port, or starts a batch
// load whose program is then downloaded like one from the job queue.
#include <cstdint>
#include <string>

namespace korv {

class DncServer;

// Runs the command in the port's program name; ends in a status block or
// in the batch poll phase.
void HandleVornCommand(DncServer& server, int16_t port);
// The batch poll step of a TNC 410 port.
void PollVornBatch(DncServer& server, int16_t port);

// The quantity text: datum, ".", "1" for a negative cropmill value or "0",
// and the value's digits (datum 2, cropmill -15: "2.115").
std::string SetVornQuantity(long datum, long cropmill);
// The whole number before a "." at the second character or later; 1
// without one.
long GetVornDatum(const std::string& quantity);
// The number from the second character after the "." on, negated when the
// first is "1"; 0 when fewer than two characters follow the ".".
long GetVornCropmill(const std::string& quantity);

}  // namespace korv
