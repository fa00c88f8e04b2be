#pragma once
// The RTU/BTR packet link: every message both ways is a packet of STX,
// a two-digit hex code, a two-digit hex length, escaped data, an XOR check
// and ETX, and the host answers every packet of the control with one of
// its own.
#include <cstdint>
#include <string>

namespace korv {

class DncServer;

void ServeRtuBtrPort(DncServer& server, int16_t port);

// The packet of `code` carrying `data`, escaped: characters below 32 or
// above 127 and the backslash go as "\" + two hex digits, LF and DEL as
// they are.
std::string BuildRtuReply(int code, const std::string& data);

// The data of a received packet: "\" + two hex digits stand for that
// character; `length` characters of `escaped` are read.
std::string DecodeRtuData(const std::string& escaped, int length);

}  // namespace korv
