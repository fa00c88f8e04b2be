/*
 * Serves one port of a Farley control as a state machine: each call of ServeFarleyPort first turns
 * an expired timer into a new phase, then acts on the port's phase and returns, so nothing here
 * waits. A request passes its check character before its name is taken. Downloads then frame tape
 * lines one at a time and uploads gather data lines into ReceivedText, each acknowledged or
 * rejected. Phases without a case here are left unchanged.
 */
#include "dnc/protocols/farley.h"

#include "dnc/core/dnc_text.h"
#include "dnc/protocols/protocol_frame.h"

namespace korv {
namespace {

constexpr float kFarleyTimeout = 20;
// Rejections of one tape line after which the download ends.
constexpr int16_t kMaxRejections = 5;
// The pause between the tape's acknowledge and its first line.
constexpr float kFirstLinePause = 0.01f;
const char* const kFarleyAbandon = "Abandon on Farley";

// A message to the control: code, its check character, line end.
std::string Message(DncServer& server, const std::string& code) {
  return code + FarleyCheckChar(code) + server.state().EndOfLine;
}

// Picks the phase that ends the exchange; the caller's switch then acts on it in the same call.
// RefuseHalfRequest is asked first, because a request that broke off has no transfer to close. An
// upload goes to kPhaseRefused, while a download ends through kPhaseFinishUpload, the phase that
// ordinary downloads also end in.
void TimeOut(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  p.Timeout = 0;
  if (server.RefuseHalfRequest(n)) {
    // A download hears that its program is not served.
    const bool download = p.TransferMode == kModeTransmitting && p.Phase == kPhaseTakeName;
    p.Phase = download ? kPhaseNotServed : kPhaseRelease;
    return;
  }
  server.ReportPortTimeout(n);
  if (p.TransferMode == kModeReceiving) {
    p.Phase = kPhaseRefused;  // the upload is not stored
  } else if (p.TransferMode == kModeTransmitting) {
    p.Phase = kPhaseFinishUpload;
  } else {
    p.Phase = kPhaseRelease;
  }
}

void TakeRequest(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  std::string line;
  if (!TakeInputLine(line, p.InputText)) return;
  StripLineFeeds(line);
  const std::string code = p.TransferMode == kModeReceiving ? "ABST" : "ABSE";
  // The code is put back in front of the rest of the line because the check character covers both.
  // The empty test must come first, as back() and size() - 1 need at least one character.
  if (line.empty() || line.back() != FarleyCheckChar(code + line.substr(0, line.size() - 1))) {
    if (server.YieldFromRefusedName(n)) return;
    // A request that fails its check gets no answer; the log names it, and
    // what came after it is the line's next request.
    server.LogTransaction(n, std::string("Request Refused, Farley ") +
                                 (p.TransferMode == kModeReceiving ? "Upload" : "Download") +
                                 " Request with a Wrong Check Character.. " + EscapeControlChars(line));
    p.Phase = kPhaseRelease;
    return;
  }
  line.pop_back();
  p.ProgramName = line;
  p.Phase = kPhaseStartTransfer;
}

void TakeUploadLine(DncServer& server, PortRecord& p) {
  std::string line;
  if (!TakeInputLine(line, p.InputText)) return;
  // The end mark is compared as one fixed string, before the data test. It adds its own "~EOF~"
  // line to the text and is acknowledged like a data line.
  if (line == "ABEFM") {
    p.ReceivedText += std::string("~EOF~") + kCr;
    p.Phase = kPhaseLinesAdded;
  } else if (line.size() >= 5 && line.compare(0, 4, "ABDA") == 0 &&
             line.back() == FarleyCheckChar(std::string_view(line).substr(0, line.size() - 1))) {
    // Four code characters and one check character come off, hence size less 5. "ABDA" plus its
    // check character is a valid empty line and stores just the line end.
    p.ReceivedText += line.substr(4, line.size() - 5) + server.state().EndOfLine;
    p.Phase = kPhaseLinesAdded;
  } else {
    p.Phase = kPhaseRejectLine;
  }
}

}  // namespace

char FarleyCheckChar(std::string_view text) {
  unsigned sum = 0;
  for (char c : text) sum += static_cast<unsigned char>(c);
  // Unsigned arithmetic makes the negation wrap cleanly. "AAAK" sums to 270, which gives 114 and
  // so 'q' (113). "AAAK01" sums to 367, which gives 17, raised to 81, and so 'P' (80). The result
  // lies between 32 and 126, so it cannot be mistaken for the CR that ends a message.
  unsigned value = (0u - sum) & 127u;
  if (value <= 32) value += 64;
  return static_cast<char>(value - 1);
}

void ServeFarleyPort(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  // EndOfLine belongs to the server and not to the port, so it is set on each call before a
  // message is built.
  server.state().EndOfLine = "\r";
  if (server.PortTimedOut(n)) TimeOut(server, n);
  switch (p.Phase) {
    case kPhaseRecognised:
      p.Timeout = kFarleyTimeout;
      if (p.TransferMode == kModeReceiving || p.TransferMode == kModeTransmitting) {
        p.Phase = kPhaseTakeName;
      } else if (p.TransferMode == kModeSigningOn) {
        // The V is already the check character of "AATS" (sum 297, 87, less 1 is 86), so Message()
        // must not be used here.
        SendThen(p, "AATSV" + server.state().EndOfLine, kPhaseRelease);
        server.LogTransaction(n, "Communication Test");
      } else {
        p.Phase = kPhaseRelease;
      }
      break;
    case kPhaseTakeName: TakeRequest(server, n); break;
    case kPhaseNotServed:
      if (p.TransferMode == kModeTransmitting) SendThen(p, Message(server, "AAAK01"), kPhaseRelease);
      break;
    case kPhaseUploadExists: p.Phase = kPhaseOpenUpload; break;
    case kPhaseTapeOpen:
      p.InputText.clear();
      // The pause before the first line counts from here.
      server.ResetPortTimer(n);
      SendThen(p, Message(server, "AAAK"), kPhaseSettle);
      break;
    case kPhaseSettle:
      if (SecondsSincePortTimer(server, n) > kFirstLinePause) p.Phase = kPhaseSendLine;
      break;
    case kPhaseUploadOpen:
      DropLineEnd(p);
      SendThen(p, Message(server, "AAAK"), kPhaseReceiveLines);
      break;
    case kPhaseTransferEnd:
      if (p.TransferMode == kModeReceiving) {
        DropLineEnd(p);
        SendThen(p, Message(server, "AAAK"), kPhaseFinishUpload);
      } else if (p.TransferMode == kModeTransmitting) {
        p.InputText.clear();
        // Whichever reply comes, the transfer is over.
        SendAwaitReply(p, Message(server, "AAEF"), kPhaseFinishUpload, kPhaseFinishUpload);
      }
      break;
    case kPhaseSendLine: {
      // The check character covers the code and the line, so it is worked out before the CR is
      // added.
      std::string framed = "AADA" + p.OutputText;
      p.OutputText = framed + FarleyCheckChar(framed) + kCr;
      break;
    }
    case kPhaseReceiveLines: TakeUploadLine(server, p); break;
    case kPhaseLinesAdded:
      DropLineEnd(p);
      SendThen(p, Message(server, "AAAK"), kPhaseReceiveLines);
      break;
    case kPhaseRejectLine:
      DropLineEnd(p);
      SendThen(p, Message(server, "AANK"), kPhaseReceiveLines);
      break;
    case kPhaseRefused: AbandonTransfer(server, n, kFarleyAbandon); break;
    case kPhaseNegativeReply:
      // ErrorCount is not raised here. The test is for equality: any count but 5 repeats the line,
      // and 5 sends "AAAK03" and ends the download.
      if (p.ErrorCount != kMaxRejections) {
        p.Phase = kPhaseSendAgain;  // the same line once more
      } else {
        p.InputText.clear();
        SendThen(p, Message(server, "AAAK03"), kPhaseFinishUpload);
      }
      break;
    default: break;
  }
}

}  // namespace korv
