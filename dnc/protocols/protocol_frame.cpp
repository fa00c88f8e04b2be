#include "dnc/protocols/protocol_frame.h"

#include "dnc/core/seconds_of_day.h"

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
  const PortRecord& p = server.state().Ports[static_cast<size_t>(ValidPort(port) ? port : 0)];
  float now = SecondsOfDay();
  if (p.TimerStart > now) now += 86400.0f;
  return now - p.TimerStart;
}

}  // namespace korv
