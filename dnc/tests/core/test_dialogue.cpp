#include "dnc/tests/core/test_dialogue.h"

#include "dnc/core/dnc_text.h"
#include "formshared/text_procedures.h"

namespace korv::dnctest {

void ServeTestBurnyPort(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  const std::string eot(1, '\x04');
  if (server.PortTimedOut(n)) {
    p.Timeout = 0;
    server.ReportPortTimeout(n);
    p.Phase = p.TransferMode == kModeReceiving && p.FileNumber != kNoFile ? kPhaseFinishUpload : kPhaseRelease;
  }
  std::string line;
  switch (p.Phase) {
    case kPhaseRecognised:
      p.Timeout = 10;
      if (TakeInputLine(line, p.InputText)) {
        StripLineFeeds(line);
        p.ProgramName = TrimApiBuffer(line);
        p.Phase = kPhaseStartTransfer;
      }
      break;
    case kPhaseNotServed:
    case kPhaseRefused:
      server.CloseTransferFile(n);
      p.OutputText = eot;
      p.NextPhase = kPhaseRelease;
      p.Phase = kPhaseSendThenNext;
      break;
    case kPhaseUploadExists: p.Phase = kPhaseOpenUpload; break;
    case kPhaseTapeOpen: p.Phase = kPhaseSendLine; break;
    case kPhaseUploadOpen: p.Phase = kPhaseReceiveLines; break;
    case kPhaseSendLine: p.OutputText += server.state().EndOfLine; break;
    case kPhaseReceiveLines: {
      bool added = false;
      while (TakeInputLine(line, p.InputText)) {
        StripLineFeeds(line);
        p.ReceivedText += (line == "EOF" ? std::string("~EOF~") : line) + "\r";
        added = true;
      }
      if (added) p.Phase = kPhaseLinesAdded;
      break;
    }
    case kPhaseLinesAdded: p.Phase = kPhaseReceiveLines; break;
    case kPhaseTransferEnd:
      if (p.TransferMode == kModeReceiving) {
        p.Phase = kPhaseFinishUpload;
      } else {
        p.OutputText = eot;
        p.NextPhase = kPhaseRelease;
        p.Phase = kPhaseSendThenNext;
      }
      break;
    default: break;
  }
}

}  // namespace korv::dnctest
