/*
 * Leads a typed dialogue from the prompt through the echoed name and the transfer to a closing
 * "!". Each call runs the time-out step first and then the step of the phase that results, which
 * leaves its text in OutputText for the core to send. ProtocolLong and Checksum start at zero when
 * the tape opens, grow with each framed line and are reported at its end. An "F" from the control
 * cuts a download short.
 */
#include "dnc/protocols/messer.h"

#include "dnc/core/dnc_text.h"
#include "dnc/protocols/lynx.h"
#include "dnc/protocols/protocol_frame.h"

namespace korv {
namespace {

constexpr float kMesserTimeout = 30;
// The quiet after the closing "!" that ends a download.
constexpr float kQuietSeconds = 2;
const char* const kMesserAbandon = "Abandon on Messer";

// In the quiet phase running out of time is the regular end. With no input the download finishes;
// with input waiting, that is dropped and one more "!" goes out first.
void TimeOut(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  p.Timeout = 0;
  if (p.Phase == kPhaseQuietEnd) {
    if (p.TransferMode != kModeTransmitting) {
      p.Phase = kPhaseRefused;
    } else if (p.InputText.empty()) {
      p.Phase = kPhaseFinishUpload;
    } else {
      p.InputText.clear();
      SendThen(p, "!", kPhaseFinishUpload);
    }
    return;
  }
  // A name never ended is refused; the closing "!" ends the dialogue.
  if (!server.RefuseHalfRequest(n)) server.ReportPortTimeout(n);
  if (p.TransferMode == kModeTransmitting) {
    // As if the control had asked to stop: the closing "!" follows.
    p.InputText = "F";
    p.Phase = kPhaseAwaitClose;
  } else if (p.TransferMode == kModeReceiving || p.TransferMode == kModeDirectory) {
    p.Phase = kPhaseRefused;
  } else {
    p.Phase = kPhaseRelease;
  }
}

// Echoes the program name as it is typed; CR ends it.
void EditName(PortRecord& p) {
  p.OutputText.clear();
  p.NextPhase = kPhaseTakeName;
  for (char c : p.InputText) {
    if (c == kDel) {
      if (!p.ProgramName.empty()) {
        p.ProgramName.pop_back();
        // The whole line is drawn again, so this replaces echo gathered earlier in the call: with
        // "AB" held, "C" and DEL give CR and ">AB".
        p.OutputText = std::string(1, kCr) + ">" + p.ProgramName;
      }
    } else if (c == kCr) {
      p.OutputText = "\r\n";
      p.NextPhase = kPhaseStartTransfer;
      break;
    } else {
      p.ProgramName += c;
      p.OutputText += c;
    }
  }
  p.InputText.clear();
  // With nothing to echo, as after DEL on an empty name, the phase stays and further typing is
  // awaited.
  if (!p.OutputText.empty()) p.Phase = kPhaseSendThenNext;
}

// Count and XOR are taken after the line end is added, so they cover it too: "AB" becomes four
// characters with CR LF and takes a checksum of 0 to 4. A line beginning with "/" shrinks to that
// one character, without a line end.
void FrameLine(PortRecord& p) {
  if (!p.OutputText.empty() && p.OutputText[0] == '/') {
    p.OutputText = "/";
  } else {
    p.OutputText += "\r\n";
  }
  p.ProtocolLong += static_cast<int32_t>(p.OutputText.size());
  for (char c : p.OutputText) p.Checksum = static_cast<int16_t>(p.Checksum ^ static_cast<unsigned char>(c));
  // The "F" stays in the input because the await-close step looks for it there; other input is
  // dropped.
  if (p.InputText.find('F') != std::string::npos) {
    p.Phase = kPhaseAwaitClose;  // the control asks to stop: this line stays unsent
  } else {
    p.InputText.clear();
  }
}

// The count line echoed back ends in a comma and four characters.
bool AnswersCount(const std::string& input) {
  // For "000004,004" and a CR the comma is the fifth character from the end. The size test keeps
  // the index from wrapping below zero.
  return input.find('F') != std::string::npos || (input.size() >= 5 && input[input.size() - 5] == ',');
}

// Text after the last LF stays in the input until the rest of its line arrives. The line must be
// exactly "64" up to its LF to become the end mark.
void TakeUploadLines(PortRecord& p) {
  for (size_t lf; (lf = p.InputText.find(kLf)) != std::string::npos;) {
    std::string line = p.InputText.substr(0, lf);
    p.InputText.erase(0, lf + 1);
    p.ReceivedText += (line == "64" ? std::string("~EOF~") : line) + kCr;
    p.Phase = kPhaseLinesAdded;
  }
}

}  // namespace

void ServeMesserPort(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  if (server.PortTimedOut(n)) TimeOut(server, n);
  switch (p.Phase) {
    case kPhaseRecognised:
      p.Timeout = kMesserTimeout;
      server.state().EndOfLine = "\r\n";
      p.InputText.clear();
      // Signing on counts as a download request, so the mode is changed before the prompt.
      if (p.TransferMode == kModeTransmitting || p.TransferMode == kModeSigningOn) {
        p.ProgramName.clear();
        p.TransferMode = kModeTransmitting;
        SendThen(p, std::string(1, kFf) + "\r\nDownload Program Name\r\n>", kPhaseTakeName);
      } else if (p.TransferMode == kModeSigningOff) {
        SendThen(p, "!", kPhaseRelease);
      } else {
        p.ProgramName.clear();
        SendThen(p, "\r\nUnavailable Option\r\n>", kPhaseRelease);
      }
      break;
    case kPhaseTakeName: EditName(p); break;
    case kPhaseNotServed:
      if (p.TransferMode == kModeTransmitting) {
        std::string text = "\r\nCan't find " + p.ProgramName + " - Try again\r\n>";
        // EditName appends to ProgramName, so the name must be empty before the next try; the
        // message already holds its copy.
        p.ProgramName.clear();
        SendThen(p, text, kPhaseTakeName);
      }
      break;
    case kPhaseUploadExists:
      p.InputText.clear();
      SendThen(p, "\r\n" + p.ProgramName + " Exists - Overwrite 1=Yes 2=No " + kEtx, kPhaseAwaitAnswer);
      break;
    case kPhaseTapeOpen:
      p.ProtocolLong = 0;
      p.Checksum = 0;
      p.Phase = kPhaseSendLine;
      break;
    case kPhaseUploadOpen: AnnounceUploadReady(p); break;
    case kPhaseTransferEnd:
      if (p.TransferMode == kModeReceiving) {
        p.InputText.clear();
        SendThen(p, ">", kPhaseAwaitUploadEnd);
      } else if (p.TransferMode == kModeTransmitting) {
        // Four characters with a checksum of 4 are reported as "000004,004".
        SendThen(p,
                 PadLeft(std::to_string(p.ProtocolLong), 6, '0') + "," + PadLeft(std::to_string(p.Checksum), 3, '0') +
                     "\r\nProgram loaded. Press any key.",
                 kPhaseAwaitClose);
      }
      break;
    case kPhaseAwaitUploadEnd:
      if (p.InputText.find(kSub) != std::string::npos) {
        p.InputText.clear();
        p.Phase = kPhaseFinishUpload;
      }
      break;
    case kPhaseAwaitClose:
      if (AnswersCount(p.InputText) || server.HoldsRequestOfAnotherType(n)) {
        server.TakeKeyPress(n);
        SendThen(p, "!", kPhaseQuietEnd);
      }
      break;
    case kPhaseSendLine: FrameLine(p); break;
    case kPhaseReceiveLines: TakeUploadLines(p); break;
    case kPhaseLinesAdded: AcknowledgeUploadBatch(p); break;
    case kPhaseRejectLine: p.Phase = kPhaseReceiveLines; break;
    case kPhaseRefused: AbandonTransfer(server, n, kMesserAbandon); break;
    case kPhaseAwaitAnswer: {
      std::string answer;
      if (TakeInputLine(answer, p.InputText)) {
        // Any answer not starting with "1", an empty line included, returns to the opening phase,
        // which clears the input and chooses by TransferMode again.
        p.Phase = !answer.empty() && answer[0] == '1' ? kPhaseOpenUpload : kPhaseRecognised;
      }
      break;
    }
    case kPhaseQuietEnd: p.Timeout = kQuietSeconds; break;
    default: break;
  }
}

}  // namespace korv
