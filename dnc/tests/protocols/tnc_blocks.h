#pragma once
// The blocks of the TNC dialogue, which the TNC and VORN controls share: a
// control's block is its text, ETB and a check of the text (no pad, no DC1);
// the host's is an SOH message framed as the server frames it.
#include <string>

#include "dnc/protocols/tnc.h"
#include "dnc/tests/protocols/control_chars.h"

namespace korv::dnctest {

inline std::string ControlBlock(const std::string& text) {
  unsigned check = 0;
  for (char ch : text + kEtb) check ^= static_cast<unsigned char>(ch) & 0x7F;
  return text + kEtb + static_cast<char>(check);
}

inline std::string HostBlock(const std::string& message) { return FrameTncText(kSoh + message); }

}  // namespace korv::dnctest
