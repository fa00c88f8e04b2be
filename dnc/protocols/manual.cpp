/*
 * Steps a transfer the control takes no part in: no prompt or refusal goes out on the line, and
 * several phases just move the port on to the next one. A tape line gets its CR LF here, while
 * received text is cut into ReceivedText line by line and alternates between the receiving and
 * lines-added phases.
 */
#include "dnc/protocols/manual.h"

#include "dnc/core/dnc_text.h"
#include "dnc/protocols/protocol_frame.h"

namespace korv {

void ServeManualPort(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  if (server.PortTimedOut(n)) {
    p.Timeout = 0;
    server.ReportPortTimeout(n);
    // A receive keeps what arrived.
    p.Phase = p.TransferMode == kModeReceiving ? kPhaseFinishUpload : kPhaseRelease;
  }
  server.state().EndOfLine = "\r\n";
  switch (p.Phase) {
    case kPhaseNotServed: p.Phase = kPhaseRefused; break;
    case kPhaseUploadExists: p.Phase = kPhaseOpenUpload; break;
    case kPhaseTapeOpen: p.Phase = kPhaseSendLine; break;
    case kPhaseUploadOpen: p.Phase = kPhaseReceiveLines; break;
    case kPhaseTransferEnd: p.Phase = kPhaseFinishUpload; break;
    case kPhaseSendLine: p.OutputText += server.state().EndOfLine; break;
    case kPhaseReceiveLines: {
      // Any of CR LF, LF CR and CR ends a line: the LFs go first.
      StripLineFeeds(p.InputText);
      std::string line;
      while (TakeInputLine(line, p.InputText)) {
        // A line of SUB alone becomes the end mark; a SUB inside a longer line stays in it as
        // data.
        p.ReceivedText += (line == std::string(1, kSub) ? std::string("~EOF~") : line) + kCr;
        p.Phase = kPhaseLinesAdded;
      }
      break;
    }
    case kPhaseLinesAdded: p.Phase = kPhaseReceiveLines; break;
    case kPhaseRefused:
      if (p.FileNumber != kNoFile) server.CloseTransferFile(n);
      p.Phase = kPhaseRelease;
      break;
    default: break;
  }
}

}  // namespace korv
