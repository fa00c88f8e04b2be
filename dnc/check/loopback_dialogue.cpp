// The loop-back dialogue: the port's positive reply text is sent as the
// pattern and must come back within two seconds.
#include "dnc/check/system_check.h"
#include "dnc/core/dnc_server.h"

namespace korv {

namespace {
constexpr float kLoopbackSeconds = 2;
}  // namespace

// Besides ending the dialogue, the failed status is what lets a waiting report move on:
// ReportFinishedPorts stops at a port whose status is still not started or testing.
void FailLoopbackTest(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  p.Timeout = 0;
  server.LogTransaction(n, "**** Loopback Test Failed. Received: " + p.InputText);
  p.Phase = kPhaseRelease;
  server.state().LoopbackStatus[static_cast<size_t>(n)] = kLoopbackFailed;
}

void ServeTestPort(DncServer& server, int16_t n) {
  if (!ValidPort(n)) return;
  // After a time-out the phase is kPhaseRelease, which no case below matches, so the failed status
  // stands.
  if (server.PortTimedOut(n)) FailLoopbackTest(server, n);
  PortRecord& p = server.port(n);
  DncHostState& s = server.state();
  switch (p.Phase) {
    case kPhaseRecognised:
      s.LoopbackStatus[static_cast<size_t>(n)] = kLoopbackTesting;
      server.ShowPortActivity(n, "Testing");
      p.Timeout = kLoopbackSeconds;
      p.InputText.clear();
      p.OutputText = s.ReplyTexts[kMachineLoopback][0];
      p.Phase = kPhaseSendAwaitReply;
      p.NextPhase = kPhasePatternBack;
      p.FailPhase = kPhasePatternRefused;
      break;
    // Reaching NextPhase is itself taken as the pass; no comparison of texts is made at this step.
    case kPhasePatternBack:
      p.Phase = kPhaseRelease;
      s.LoopbackStatus[static_cast<size_t>(n)] = kLoopbackPassed;
      break;
    default: break;
  }
}

}  // namespace korv
