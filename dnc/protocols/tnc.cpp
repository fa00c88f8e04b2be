/*
 * Holds the block dialogue of both TNC controls for one port, one phase per call. The two public
 * entry points share Serve, which keeps nothing itself: phase, mode and texts live in the port
 * record. A request block is checked and split into type, name and direction. The direction then
 * starts an upload, taken block by block, or a download, framed line by line. On a TNC410 with a
 * pointer file set, a download request goes to the Vorn command handler instead.
 */
#include "dnc/protocols/tnc.h"

#include <optional>

#include "dnc/protocols/protocol_frame.h"
#include "dnc/protocols/vorn.h"

namespace korv {
namespace {

// Lives for one Serve call; p refers to the server's own record, so the helpers change the port
// directly.
struct Context {
  DncServer& server;
  int16_t n;
  PortRecord& p;
  bool is246;
};

std::string Block(const std::string& message) { return FrameTncText(std::string(1, kSoh) + message); }

// The text of the first block of the input, when it is whole and its check
// character is right; the block is then taken from the input, with the DC1
// characters that may follow it, and what the control sent after it stays.
std::optional<std::string> TakeTncBlock(Context& c) {
  std::string& in = c.p.InputText;
  // A leading DC1 would enter the check below and stand where the opening character belongs.
  if (c.is246) {
    size_t lead = 0;
    while (lead < in.size() && in[lead] == kDc1) ++lead;
    in.erase(0, lead);
  }
  size_t etb = in.find(kEtb);
  // ETB alone is not enough, as the check character follows it. The input stays untouched, so a
  // later call can try again with more.
  if (etb == std::string::npos || etb + 1 >= in.size()) return std::nullopt;
  // XOR of the seven-bit characters up to and including ETB: SOH, A, ETB give 01 ^ 41 ^ 17 = 57
  // hex, which is W. A mismatch returns the same as an unfinished block and leaves the input in
  // place.
  unsigned check = 0;
  for (size_t i = 0; i <= etb; ++i) check ^= static_cast<unsigned char>(in[i]) & 0x7F;
  if (static_cast<unsigned char>(in[etb + 1]) != check) return std::nullopt;
  std::string text = in.substr(0, etb);
  size_t end = etb + 2;
  while (end < in.size() && in[end] == kDc1) ++end;
  in.erase(0, end);
  return text;
}

void TimeOut(Context& c) {
  c.p.Timeout = 0;
  c.server.ReportPortTimeout(c.n);
  // A request block that never checked goes with the time-out that answers
  // it: it is not the control's next request.
  if (c.p.Phase == kPhaseTakeName) c.p.InputText.clear();
  // The phase test above must come first, since these branches replace the phase. An upload leaves
  // by way of Abandon; a port whose direction is not yet decided gets the message.
  switch (c.p.TransferMode) {
    case kModeUnknown: c.p.Phase = kPhaseRelease; break;
    case kModeReceiving: c.p.Phase = kPhaseRefused; break;
    case kModeTransmitting: c.p.Phase = kPhaseFinishUpload; break;
    default: SendThen(c.p, Block("Vorn Host Timeout"), kPhaseRelease); break;
  }
}

void ParseRequest(Context& c) {
  PortRecord& p = c.p;
  const std::optional<std::string> block = TakeTncBlock(c);
  if (!block) return;
  const std::string& text = *block;
  p.InputText.clear();
  // For SOH followed by HPART1A, dirAt is 7: type H, name PART1, direction A. One pad blank at the
  // end, such as FrameTncText adds, is stepped over.
  char type = text.size() > 1 ? text[1] : '\0';
  size_t dirAt = text.size() - 1;
  if (text.back() == ' ' && dirAt > 0) --dirAt;
  char direction = text[dirAt];
  std::string name = dirAt > 2 ? text.substr(2, dirAt - 2) : std::string();
  if (type != 'H' && type != 'D') {
    SendThen(p, Block("Error: Vorn Unsupported File Type"), kPhaseRelease);
    return;
  }
  p.ProgramName = name;
  bool supported = direction == 'A' || direction == 'E';
  if (direction == 'E' && c.is246 && name.empty()) supported = false;
  if (!supported) {
    if (c.is246) {
      SendThen(p, std::string(1, kAck) + Block("UNSUPPORTED TRANSFER REQUEST"), kPhaseRelease);
    } else {
      SendThen(p, Block("Error: Vorn Unsupported Transfer Request"), kPhaseRelease);
    }
    return;
  }
  p.TransferMode = direction == 'A' ? kModeReceiving : kModeTransmitting;
  // The name is then a Vorn command, not a program, so kPhaseStartTransfer is not entered from
  // here.
  if (!c.is246 && direction == 'E' && !c.server.state().PointerFile.empty()) {
    HandleVornCommand(c.server, c.n);
    return;
  }
  p.Phase = kPhaseStartTransfer;
}

void ReceiveBlock(Context& c) {
  PortRecord& p = c.p;
  if (const std::optional<std::string> block = TakeTncBlock(c)) {
    if (c.is246 && block->find(kSoh) != std::string::npos) {
      // A second program: what came of the first is kept.
      p.InputText.clear();
      p.ReceivedText = "~EOF~\r";
      SendThen(p, std::string(1, kAck) + Block("ONLY FIRST PROGRAM SAVED"), kPhaseFinishUpload);
      return;
    }
    // The first character, the block's opening mark, is dropped and a CR ends the line; an empty
    // block becomes a bare CR.
    p.ReceivedText = block->substr(block->empty() ? 0 : 1) + "\r";
    p.Phase = kPhaseLinesAdded;
    return;
  }
  // Looked for only when no block could be taken, so a good block at the front of the input is
  // handled before the end mark.
  const size_t end = p.InputText.find(std::string{kEtx, kEot});
  if (end != std::string::npos) {
    p.InputText.erase(0, end + 2);
    p.ReceivedText = "~EOF~\r";
    p.Phase = kPhaseLinesAdded;
  }
}

void Abandon(Context& c) {
  if (c.p.FileNumber != kNoFile) c.server.CloseTransferFile(c.n);
  SendThen(c.p, Block(c.is246 ? "REQUEST ABANDONED" : "Request Abandoned"), kPhaseRelease);
}

void Serve(DncServer& server, int16_t n, bool is246) {
  Context c{server, n, server.port(n), is246};
  PortRecord& p = c.p;
  // The switch below acts on the phase TimeOut leaves, so a timed-out upload is abandoned in this
  // same call.
  if (server.PortTimedOut(n)) TimeOut(c);
  switch (p.Phase) {
    case kPhaseRecognised:
      if (is246 && p.TransferMode != kModeSigningOn) {
        p.Phase = kPhaseRelease;
        break;
      }
      p.Timeout = is246 ? 10 : 30;
      p.Phase = kPhaseTakeName;
      // ParseRequest reads the type at position 1 and the check counts SOH, so it must stand at
      // the front.
      p.InputText.insert(0, 1, kSoh);
      break;
    case kPhaseTakeName: ParseRequest(c); break;
    case kPhaseNotServed:
      if (is246) {
        p.InputText.clear();
        SendThen(p, std::string(1, kAck) + Block("PROGRAM NOT FOUND"), kPhaseRelease);
      } else {
        p.Phase = kPhaseRefused;
      }
      break;
    case kPhaseUploadExists: p.Phase = kPhaseOpenUpload; break;
    case kPhaseTapeOpen:
      p.InputText.clear();
      SendThen(p, std::string(1, kAck), kPhaseSendLine);
      break;
    case kPhaseUploadOpen:
      p.InputText.clear();
      SendThen(p, std::string(1, kAck), kPhaseReceiveLines);
      break;
    case kPhaseTransferEnd:
      if (p.TransferMode == kModeReceiving) {
        p.Phase = kPhaseFinishUpload;
      } else if (p.TransferMode == kModeTransmitting) {
        SendThen(p, std::string(1, kEtx), kTncAwaitEot);
      }
      break;
    case kTncAwaitEot:
      // Until EOT arrives the phase holds; a time-out in transmitting mode leads to the same
      // kPhaseFinishUpload.
      if (p.InputText.find(kEot) != std::string::npos) {
        p.InputText.clear();
        p.Phase = kPhaseFinishUpload;
      }
      break;
    // Frames the line in place and leaves the phase alone.
    case kPhaseSendLine: p.OutputText = FrameTncText(std::string(1, kStx) + p.OutputText); break;
    case kPhaseReceiveLines: ReceiveBlock(c); break;
    case kPhaseLinesAdded:
      // The block was taken whole: what follows it is the next one.
      SendThen(p, std::string(1, kAck), kPhaseReceiveLines);
      break;
    case kPhaseRefused: Abandon(c); break;
    case kPhaseBatchPoll:
      if (!is246) PollVornBatch(server, n);
      break;
    case kPhaseNegativeReply:
      if (p.ErrorCount != 3) {
        p.Phase = kPhaseSendAgain;
      } else {
        server.LogTransaction(n, "Communications Failure");
        SendThen(p, Block("Error: Vorn Communication Failure"), kTncAwaitEot);
      }
      break;
    default: break;
  }
}

}  // namespace

std::string FrameTncText(const std::string& text) {
  // ETB is counted from the start because the check covers it, though it is appended only later.
  unsigned check = static_cast<unsigned char>(kEtb);
  for (char ch : text) check ^= static_cast<unsigned char>(ch) & 0x7F;
  std::string block = text;
  // STX alone gives 17 ^ 02 = 15 hex, below 32. The added blank is part of the checked text, so
  // flipping bit 32 accounts for it and yields 35 hex, the digit 5.
  if (check < 32) {
    block += ' ';
    check ^= 32;
  }
  block += kEtb;
  block += static_cast<char>(check);
  block += kDc1;
  return block;
}

void ServeTnc246Port(DncServer& server, int16_t port) { Serve(server, port, true); }
void ServeTnc410Port(DncServer& server, int16_t port) { Serve(server, port, false); }

}  // namespace korv
