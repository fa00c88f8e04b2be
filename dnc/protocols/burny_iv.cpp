#include "dnc/protocols/burny_iv.h"

#include <algorithm>

#include "dnc/core/dnc_text.h"
#include "dnc/protocols/burny.h"
#include "dnc/protocols/protocol_frame.h"

namespace korv {
namespace {

constexpr float kBurnyIVTimeout = 10;
// The line must be quiet this long before the control's receiver starts.
constexpr float kSettleSeconds = 0.5f;

std::string BannerTail(const std::string& eol) {
  return " ----" + eol + eol + "DOWNLOAD LINK READY...." + std::string(8, ' ') + eol + std::string(10, kBel);
}

// The banner after its word: up to four characters of the program's
// number, then its tail. True when `input` can no longer become one.
bool BannerBroken(const std::string& input, const std::string& tail) {
  if (input.find(tail) != std::string::npos) return false;
  for (size_t number = 0; number <= std::min<size_t>(4, input.size()); ++number) {
    const size_t length = std::min(tail.size(), input.size() - number);
    if (input.compare(number, length, tail, 0, length) == 0) return false;
  }
  return true;
}

}  // namespace

void ServeBurnyIVPort(DncServer& server, int16_t n) {
  PortRecord& p = server.port(n);
  if (server.PortTimedOut(n)) {
    p.Timeout = 0;
    if (server.RefuseHalfRequest(n)) {
      p.Phase = kPhaseRefused;  // EOT
    } else if (p.TransferMode == kModeReceiving) {
      // What arrived is stored, and the log says how much that was.
      server.ReportUploadTimeout(n);
      p.Phase = kPhaseFinishUpload;
    } else {
      server.ReportPortTimeout(n);
      p.Phase = kPhaseRelease;
    }
  }
  std::string& eol = server.state().EndOfLine;
  eol = "\r\n";
  switch (p.Phase) {
    case kPhaseRecognised:
      p.Timeout = kBurnyIVTimeout;
      // The name comes with the end of the banner; until then a report
      // names none, not the port's last program.
      p.ProgramName.clear();
      p.Phase = kPhaseTakeName;
      break;
    case kPhaseTakeName:
      // On a shared line, text that leaves the banner's shape shows the
      // word was a stray's: what came after it goes back to the line.
      if (BannerBroken(p.InputText, BannerTail(eol)) && server.GiveNameBackToLine(n, "whose Banner Broke")) break;
      if (p.InputText.find(BannerTail(eol)) != std::string::npos) {
        // Whatever follows the banner in the same reception goes with it.
        p.ProgramName = "0000" + p.InputText.substr(0, 4);
        p.InputText.clear();
        server.ResetPortTimer(n);
        p.Phase = kPhaseSettle;
      }
      break;
    case kPhaseSettle:
      if (SecondsSincePortTimer(server, n) > kSettleSeconds) SendThen(p, std::string(1, kDc1), kPhaseStartTransfer);
      break;
    case kPhaseNotServed: p.Phase = kPhaseRefused; break;
    case kPhaseUploadExists: p.Phase = kPhaseOpenUpload; break;
    case kPhaseTapeOpen: p.Phase = kPhaseSendLine; break;
    case kPhaseUploadOpen: p.Phase = kPhaseReceiveLines; break;
    case kPhaseTransferEnd:
      if (p.TransferMode == kModeTransmitting) {
        p.InputText.clear();
        SendThen(p, std::string(2, kDc3), kPhaseAwaitClose);
      }
      break;
    case kPhaseAwaitClose: p.Phase = kPhaseFinishUpload; break;
    case kPhaseSendLine: p.OutputText += "\r\n"; break;
    case kPhaseReceiveLines: {
      StripLineFeeds(p.InputText);
      std::string line;
      while (TakeInputLine(line, p.InputText)) {
        p.ReceivedText += (line == "EOF:" ? std::string("~EOF~") : line) + kCr;
        p.Phase = kPhaseLinesAdded;
      }
      break;
    }
    case kPhaseLinesAdded: p.Phase = kPhaseReceiveLines; break;
    case kPhaseRefused: EndWithEot(server, n); break;
    default: break;
  }
}

}  // namespace korv
