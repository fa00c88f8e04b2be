#include "dnc/protocols/lynx.h"

#include "dnc/core/dnc_text.h"
#include "dnc/core/name_phase.h"
#include "dnc/protocols/protocol_frame.h"

namespace korv {
namespace {

const char* const kLynxAbandon = "Abandon on Lynx";

void TimeOut(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  p.Timeout = 0;
  // The dialogue has no refusal that ends it: the line is let go.
  if (server.RefuseHalfRequest(n)) {
    p.Phase = kPhaseRelease;
    return;
  }
  server.ReportPortTimeout(n);
  switch (p.TransferMode) {
    case kModeReceiving: p.Phase = kPhaseRefused; break;  // nothing is stored
    case kModeTransmitting: p.Phase = kPhaseFinishUpload; break;
    case kModeDirectory: p.Phase = kPhaseRefused; break;
    default: p.Phase = kPhaseRelease; break;
  }
}

// EOT abandons; "!" and a further character start the dialogue again with
// the transfer that character names, but inside the program's name, which
// is read whole to its CR: there they are part of the name.
void ApplyRequestRule(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  if (p.InputText.find(kEot) != std::string::npos) {
    p.Phase = kPhaseRefused;
    return;
  }
  if (TakingProgramName(p)) return;
  size_t bang = p.InputText.find('!');
  if (bang == std::string::npos || bang + 1 >= p.InputText.size()) return;
  char what = p.InputText[bang + 1];
  if (what == 'R') p.TransferMode = kModeReceiving;
  if (what == 'S') p.TransferMode = kModeTransmitting;
  // The request is read: what went before it goes with the transfer it
  // ends, and the new dialogue starts after it.
  p.InputText.erase(0, bang + 2);
  // The new dialogue runs on the time-out of a fresh request, also when a
  // time-out step has just switched the old one off.
  p.Timeout = kDetectTimeoutSeconds;
  server.ResetPortTimer(n);
  AbandonTransfer(server, n, kLynxAbandon);
  p.Phase = kPhaseRecognised;
}

void TakeUploadLines(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  for (size_t lf; (lf = p.InputText.find(kLf)) != std::string::npos;) {
    // A CR before the LF stays with the line.
    p.ReceivedText += p.InputText.substr(0, lf) + kCr;
    p.InputText.erase(0, lf + 1);
    p.Phase = kPhaseLinesAdded;
  }
  if (!p.InputText.empty() && p.InputText[0] == kSub) {
    DropThrough(p, kSub);
    // Lines that came with the SUB are written before the upload is stored.
    server.WriteReceivedLines(n);
    p.Phase = kPhaseFinishUpload;
  }
}

}  // namespace

void AnnounceUploadReady(PortRecord& p) {
  DropLineEnd(p);
  SendThen(p, "Ready to Receive *>", kPhaseReceiveLines);
}

void AcknowledgeUploadBatch(PortRecord& p) {
  // The batch's lines were taken through their LFs: what is left is the
  // beginning of the next line, which the next batch ends.
  SendThen(p, ">", kPhaseReceiveLines);
}

void ServeLynxPort(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  if (server.PortTimedOut(n)) TimeOut(server, n);
  if (p.Phase != kPhaseRecognised) ApplyRequestRule(server, n);
  switch (p.Phase) {
    case kPhaseRecognised:
      DropRestOfLine(p);
      if (p.TransferMode == kModeTransmitting) {
        SendThen(p, std::string("\r\nProgram ID to Download: ") + kEtx, kPhaseTakeName);
      } else if (p.TransferMode == kModeReceiving) {
        SendThen(p, std::string("\r\nProgram ID to Upload: ") + kEtx, kPhaseTakeName);
      } else {
        // No transfer to prompt for.
        p.Phase = kPhaseRelease;
      }
      break;
    case kPhaseTakeName: {
      std::string line;
      if (TakeInputLine(line, p.InputText)) {
        StripLineFeeds(line);
        if (p.TransferMode == kModeReceiving && line.size() > 8 && RefuseLongUploadName(server, n, line)) break;
        p.ProgramName = PadLeft(line, 8, '0');
        p.Phase = kPhaseStartTransfer;
      }
      break;
    }
    case kPhaseNotServed:
      if (p.TransferMode == kModeTransmitting) {
        SendThen(p, "\r\nCan't find " + p.ProgramName + " - Try again: " + kEtx, kPhaseTakeName);
      }
      break;
    case kPhaseUploadExists:
      DropLineEnd(p);
      SendThen(p, "\r\n" + p.ProgramName + " Exists - Overwrite 1=Yes 2=No " + kEtx, kPhaseAwaitAnswer);
      break;
    case kPhaseTapeOpen:
      DropLineEnd(p);
      SendThen(p, "Ready to Send *", kPhaseAwaitReply);
      break;
    case kPhaseUploadOpen: AnnounceUploadReady(p); break;
    case kPhaseTransferEnd:
      if (p.TransferMode == kModeTransmitting) SendThen(p, std::string(1, kSub), kPhaseFinishUpload);
      break;
    case kPhaseSendLine: p.OutputText += kLf; break;
    case kPhaseReceiveLines: TakeUploadLines(server, n); break;
    case kPhaseLinesAdded: AcknowledgeUploadBatch(p); break;
    case kPhaseRejectLine: p.Phase = kPhaseReceiveLines; break;
    case kPhaseRefused: AbandonTransfer(server, n, kLynxAbandon); break;
    case kPhaseAwaitAnswer: {
      std::string answer;
      if (TakeInputLine(answer, p.InputText)) {
        p.Phase = !answer.empty() && answer[0] == '1' ? kPhaseOpenUpload : kPhaseRecognised;
      }
      break;
    }
    default: break;
  }
}

}  // namespace korv
