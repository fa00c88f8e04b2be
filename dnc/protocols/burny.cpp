#include "dnc/protocols/burny.h"

#include "dnc/core/dnc_text.h"
#include "dnc/protocols/protocol_frame.h"

namespace korv {
namespace {

constexpr float kBurnyTimeout = 10;

void TimeOut(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  p.Timeout = 0;
  if (server.RefuseHalfRequest(n)) {
    p.Phase = kPhaseRefused;  // EOT
  } else if (p.TransferMode == kModeReceiving) {
    // A control that sends no "EOF:" ends every upload this way: what
    // arrived is stored, and the log says how much that was.
    server.ReportUploadTimeout(n);
    p.Phase = kPhaseFinishUpload;
  } else if (p.TransferMode == kModeTransmitting) {
    server.ReportPortTimeout(n);
    p.Phase = kPhaseFinishUpload;
  } else {
    server.ReportPortTimeout(n);
    p.Phase = kPhaseRelease;
  }
}

void TakeUploadLines(PortRecord& p) {
  StripLineFeeds(p.InputText);
  std::string line;
  while (TakeInputLine(line, p.InputText)) {
    if (line.find("EOF:") != std::string::npos) line = "~EOF~";
    p.ReceivedText += line + kCr;
    p.Phase = kPhaseLinesAdded;
  }
}

}  // namespace

void EndWithEot(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  if (p.FileNumber != kNoFile) server.CloseTransferFile(n);
  SendThen(p, std::string(1, kEot), kPhaseRelease);
}

void ServeBurnyPort(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  if (server.PortTimedOut(n)) TimeOut(server, n);
  server.state().EndOfLine = "\r\n";
  switch (p.Phase) {
    case kPhaseRecognised:
      p.Timeout = kBurnyTimeout;
      p.Phase = kPhaseTakeName;
      break;
    case kPhaseTakeName:
      if (TakeInputLine(p.ProgramName, p.InputText)) {
        if (!p.ProgramName.empty() && p.ProgramName[0] == ':') p.ProgramName.erase(0, 1);
        p.Phase = kPhaseStartTransfer;
      }
      break;
    case kPhaseNotServed: p.Phase = kPhaseRefused; break;
    case kPhaseUploadExists: p.Phase = kPhaseOpenUpload; break;
    case kPhaseTapeOpen: p.Phase = kPhaseSendLine; break;
    case kPhaseUploadOpen: p.Phase = kPhaseReceiveLines; break;
    case kPhaseTransferEnd: p.Phase = kPhaseAwaitClose; break;
    case kPhaseAwaitClose:
      if (p.InputText.find(kDc4) != std::string::npos) {
        // What follows the DC4 is the control's next request.
        DropThrough(p, kDc4);
        p.Phase = kPhaseFinishUpload;
      }
      break;
    case kPhaseSendLine: p.OutputText += "\r\n"; break;
    case kPhaseReceiveLines: TakeUploadLines(p); break;
    case kPhaseLinesAdded: p.Phase = kPhaseReceiveLines; break;
    case kPhaseRefused: EndWithEot(server, n); break;
    default: break;
  }
}

}  // namespace korv
