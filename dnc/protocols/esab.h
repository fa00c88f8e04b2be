#pragma once
// The ESAB UDL dialogue of the ESAB500, ESAB520, ESAB280 and ESAB290
// controls: sign-on and sign-off, downloads and uploads in hexadecimal
// length/XOR-checked packets, and the queue directory the operator pages
// through on the control's screen.
#include <cstdint>
#include <string>
#include <string_view>

namespace korv {

class DncServer;

void ServeNce500Port(DncServer& server, int16_t port);
void ServeNce520Port(DncServer& server, int16_t port);
void ServeNce280Port(DncServer& server, int16_t port);
void ServeNce290Port(DncServer& server, int16_t port);

// XOR of the character codes of `text` as two upper-case hex digits.
std::string EsabPacketChecksum(std::string_view text);

// The value of a typed answer read the way the control's operator means
// it: blanks ignored, digits up to the first character that cannot go on
// ("&H" and "&O" introduce hex and octal), a fraction rounded half to even.
// Values outside the 16-bit range count as 0.
int EsabAnswerNumber(std::string_view text);

}  // namespace korv
