#pragma once
// The ASCII control characters the machine dialogues frame their blocks
// with, as the tests of every protocol spell them.
#include <string>

namespace korv::dnctest {

inline const std::string kSoh = "\x01";
inline const std::string kStx = "\x02";
inline const std::string kEtx = "\x03";
inline const std::string kEot = "\x04";
inline const std::string kAck = "\x06";
inline const std::string kDc1 = "\x11";
inline const std::string kDc4 = "\x14";
inline const std::string kNak = "\x15";
inline const std::string kEtb = "\x17";
inline const std::string kSub = "\x1A";
inline const std::string kDel = "\x7F";

}  // namespace korv::dnctest
