#include "dnc/protocols/terminal.h"

#include <cctype>

#include "dnc/core/dnc_text.h"
#include "dnc/protocols/protocol_frame.h"
#include "formshared/text_procedures.h"

namespace korv {
namespace {

constexpr float kTerminalTimeout = 30;
constexpr float kTerminalLineTimeout = 10;
const char* const kTerminalAbandon = "Abandon on Terminal";

void TimeOut(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  p.Timeout = 0;
  // DC4 refuses the request and ends the terminal's session.
  if (server.RefuseHalfRequest(n)) {
    SendThen(p, std::string(1, kDc4), kPhaseRelease);
    return;
  }
  server.ReportPortTimeout(n);
  SendThen(p, std::string(1, kDc4), kPhaseRelease);
  switch (p.TransferMode) {
    case kModeUnknown: break;  // DC4, then release
    case kModeTransmitting: p.Phase = kPhaseFinishUpload; break;
    case kModeSigningOn: p.NextPhase = kPhaseRefused; break;  // DC4, then abandon
    default: p.Phase = kPhaseRelease; break;
  }
}

void AnswerMenu(PortRecord& p) {
  const std::string answer = p.InputText;
  p.InputText.clear();
  if (answer == "1") {
    p.TransferMode = kModeTransmitting;
    SendThen(p, std::string("1\n\nEnter program ID to DownLoad >") + kEot + kEtb, kPhaseTakeName);
  } else if (answer == "2") {
    SendThen(p, std::string(1, kDc4), kPhaseRelease);
  } else if (answer == std::string(1, kDc4)) {
    p.Phase = kPhaseRelease;
  } else {
    SendThen(p, std::string(1, kEnq), kPhaseAwaitAnswer);
  }
}

}  // namespace

void ServeTerminalPort(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  if (server.PortTimedOut(n)) TimeOut(server, n);
  switch (p.Phase) {
    case kPhaseRecognised:
      p.Timeout = kTerminalTimeout;
      if (p.TransferMode == kModeSigningOn) {
        p.Phase = kPhaseSignOnLine;
      } else if (p.TransferMode == kModeReceiving || p.TransferMode == kModeTransmitting) {
        p.Phase = kPhaseTakeName;
      } else {
        p.Phase = kPhaseRelease;
      }
      break;
    case kPhaseSignOnLine: {
      std::string line;
      if (!TakeInputLine(line, p.InputText)) break;
      // The line names a queue of the job queue file; a name that is no
      // queue there leaves the port's queue as it was.
      std::string queue = server.FindJobQueue(TrimApiBuffer(line));
      // A stray sign-on that took a request sent after it for its queue's
      // name lets the line go to that request.
      if (queue.empty() && server.YieldFromRefusedName(n)) break;
      if (!queue.empty()) p.QueueName = queue;
      p.InputText.clear();
      SendThen(p,
               std::string("OK\n\nRemote Multiport DNC Terminal Option Menu\n\n") + kEot + "   1. Download\n" + kEot +
                   "   2. Terminate DNC Mode\n\n" + kEot + "Select option >" + kEot + kEnq,
               kPhaseAwaitAnswer);
      break;
    }
    case kPhaseAwaitAnswer:
      if (p.InputText.empty()) break;
      if (p.TransferMode == kModeSigningOn) {
        AnswerMenu(p);
      } else {
        p.Phase = kPhaseSendLine;  // any key starts the download
      }
      break;
    case kPhaseTakeName:
      if (TakeInputLine(p.ProgramName, p.InputText)) {
        p.InputText.clear();
        p.Phase = kPhaseStartTransfer;
      } else if (p.InputText.find(kDc4) != std::string::npos) {
        p.Phase = kPhaseRelease;
      }
      break;
    case kPhaseNotServed:
      if (p.TransferMode == kModeTransmitting) {
        std::string text = "Can't find " + p.ProgramName + " - Try again >" + kEot + kEtb;
        p.InputText.clear();
        p.ProgramName.clear();
        SendThen(p, text, kPhaseTakeName);
      }
      break;
    case kPhaseTapeOpen:
      p.InputText.clear();
      SendThen(p, std::string("Press Any Key To Start.\n") + kEot + kEnq, kPhaseAwaitAnswer);
      break;
    case kPhaseTransferEnd:
      p.InputText.clear();
      SendThen(p, std::string(1, kDc4), kPhaseFinishUpload);
      break;
    case kPhaseSendLine:
      if (p.InputText.find(kDc4) != std::string::npos) {
        // The line goes out as read, then the transfer ends.
        p.NextPhase = kPhaseFinishUpload;
        p.Phase = kPhaseSendThenNext;
      } else {
        p.Timeout = kTerminalLineTimeout;
        p.OutputText += kEtx;
        p.InputText.clear();
      }
      break;
    case kPhaseRefused: AbandonTransfer(server, n, kTerminalAbandon); break;
    default: break;
  }
}

}  // namespace korv
