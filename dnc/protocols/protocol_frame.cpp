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

void AbandonTransfer(DncServer& server, int16_t port, const std::string& text) {
  if (server.port(port).FileNumber != kNoFile) server.CloseTransferFile(port);
  server.ShowStatus(text);
  server.LogTransaction(port, text);
  server.port(port).Phase = kPhaseRelease;
}

float SecondsSincePortTimer(const DncServer& server, int16_t port) {
  return static_cast<float>(server.PortTimerElapsedMs(port)) / 1000.0f;
}

}  // namespace korv
