#include "dnc/protocols/protocol_frame.h"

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
  p.InputText.erase(0, at == std::string::npos ? std::string::npos : at + 1);
}

void DropRestOfLine(PortRecord& p) {
  const size_t at = p.InputText.find_first_of("\r\n");
  if (at == std::string::npos) {
    p.InputText.clear();
    return;
  }
  const bool crLf = p.InputText[at] == kCr && at + 1 < p.InputText.size() && p.InputText[at + 1] == kLf;
  p.InputText.erase(0, at + (crLf ? 2 : 1));
}

void AbandonTransfer(DncServer& server, int16_t port, const std::string& text) {
  server.EndTransfer(port, DncServer::TransferEnd::kAbandoned, text);
}

float SecondsSincePortTimer(const DncServer& server, int16_t port) {
  return static_cast<float>(server.PortTimerElapsedMs(port)) / 1000.0f;
}

}  // namespace korv
