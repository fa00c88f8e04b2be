#pragma once
// The fixed frames of the RTU dialogue that the BTR and the services tests
// send and expect.
#include <string>

#include "dnc/tests/protocols/control_chars.h"

namespace korv::dnctest {

inline const std::string kRtuSignOn = kStx + "000000" + kEtx;
inline const std::string kRtuSignOff = kStx + "010001" + kEtx;
inline const std::string kRtuAck = kStx + "020002" + kEtx;

}  // namespace korv::dnctest
