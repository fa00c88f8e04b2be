/*
 * Small steps the machine dialogues build on: they set text and follow-up phases for the core to
 * send by, cut what has been read out of InputText, and end or refuse a transfer through the
 * server.
 */
#include "dnc/protocols/protocol_frame.h"

#include "dnc/core/dnc_text.h"
#include "platform/fs/path_name.h"
#include "platform/text/ansi_case.h"

namespace korv {

void SendThen(PortRecord& p, std::string text, int16_t next) {
  p.OutputText = std::move(text);
  p.NextPhase = next;
  p.Phase = kPhaseSendThenNext;
}

void SendAwaitReply(PortRecord& p, std::string text, int16_t next, int16_t fail) {
  p.OutputText = std::move(text);
  p.NextPhase = next;
  p.FailPhase = fail;
  p.Phase = kPhaseSendAwaitReply;
}

void DropLineEnd(PortRecord& p) {
  if (!p.InputText.empty() && p.InputText[0] == kLf) p.InputText.erase(0, 1);
}

void DropThrough(PortRecord& p, char end) {
  const size_t at = p.InputText.find(end);
  // A missing end is handled apart because npos + 1 wraps to 0, which would erase nothing instead
  // of everything.
  p.InputText.erase(0, at == std::string::npos ? std::string::npos : at + 1);
}

void DropRestOfLine(PortRecord& p) {
  const size_t at = p.InputText.find_first_of("\r\n");
  if (at == std::string::npos) {
    p.InputText.clear();
    return;
  }
  // "AB", CR, LF, "C" leaves "C". A CR at the very end of the input goes alone, and an LF arriving
  // later is left for DropLineEnd.
  const bool crLf = p.InputText[at] == kCr && at + 1 < p.InputText.size() && p.InputText[at + 1] == kLf;
  p.InputText.erase(0, at + (crLf ? 2 : 1));
}

void AbandonTransfer(DncServer& server, int16_t port, const std::string& text) {
  server.EndTransfer(port, DncServer::TransferEnd::kAbandoned, text);
}

bool RefuseLongUploadName(DncServer& server, int16_t port, const std::string& name) {
  PortRecord& p = server.port(port);
  if (p.Claim.state != ClaimState::kOnTrial || IsSafePathName(UpperAscii(name))) return false;
  server.LogTransaction(port, "Upload Refused, Invalid Program Name.. " + EscapeControlChars(name));
  if (!server.YieldFromRefusedName(port)) p.Phase = kPhaseRelease;
  return true;
}

float SecondsSincePortTimer(const DncServer& server, int16_t port) {
  return static_cast<float>(server.PortTimerElapsedMs(port)) / 1000.0f;
}

}  // namespace korv
