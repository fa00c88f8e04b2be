// Which request a port's input holds, and whether the dialogue it started
// keeps the line: the server's side of the claim (request_claim.h), which
// recognises the request that begins first, starts a single line's
// dialogue on trial, lets it give the line to a whole request that comes
// after a quiet line, withholds the beginning of one from it meanwhile,
// and checks the claim after every step of the port.
#include <algorithm>

#include "dnc/core/dnc_server.h"
#include "dnc/core/dnc_text.h"
#include "dnc/core/machine_types.h"
#include "dnc/core/name_phase.h"
#include "dnc/core/port_files.h"

namespace korv {

std::vector<HeardRequest> DncServer::RequestsHeardOn(int16_t n) const {
  const DncHostState& s = state_;
  if (s.OperatingMode != kOpSingle) return RequestsOf(s.Ports[static_cast<size_t>(n)].MachineType);
  std::vector<HeardRequest> requests;
  for (size_t i = 1; i < s.DetectPriority.size(); ++i) {
    std::vector<HeardRequest> type = RequestsOf(s.DetectPriority[i]);
    requests.insert(requests.end(), type.begin(), type.end());
  }
  return requests;
}

std::vector<HeardRequest> DncServer::RequestsOf(int16_t type) const {
  std::vector<HeardRequest> requests;
  if (!ValidMachineType(type)) return requests;
  for (int16_t mode = 1; mode <= kTransferModeCount; ++mode) {
    std::string text = GetMachineTypeText(type, mode);
    // An empty request text would capture every input.
    if (!text.empty()) requests.push_back({type, mode, std::move(text)});
  }
  return requests;
}

size_t DncServer::RequestBeginningAtEnd(int16_t n) const {
  return korv::RequestBeginningAtEnd(state_.Ports[static_cast<size_t>(n)].InputText, RequestsHeardOn(n));
}

bool DncServer::KeepsLine(int16_t) const { return state_.OperatingMode != kOpSingle; }

std::vector<HeardRequest> DncServer::RequestsTakingTheLine(int16_t n) const {
  const int16_t own = state_.Ports[static_cast<size_t>(n)].MachineType;
  std::vector<std::string> ownTexts;
  for (const HeardRequest& request : RequestsOf(own)) ownTexts.push_back(request.text);
  const std::array<std::string, 2>& replies = LineReplies(n);
  auto overlaps = [](const std::string& a, const std::string& b) {
    return !a.empty() && !b.empty() && (a.find(b) != std::string::npos || b.find(a) != std::string::npos);
  };
  // The types of one family (their default queue) answer with each
  // other's requests but for a transfer's: an ESAB 500 signs off with the
  // ESAB 520's "~end".
  const std::string_view family = ValidMachineType(own) ? MachineTypeRowOf(own).queue : std::string_view();
  // A dialogue of a type the line's settings name yields to no other type.
  const bool named = ValidMachineType(own) && state_.PriorityNamed[static_cast<size_t>(own)];
  std::vector<HeardRequest> requests = RequestsHeardOn(n);
  std::erase_if(requests, [&](const HeardRequest& request) {
    if (named && request.type != own) return true;
    const bool transfer = request.mode == kModeReceiving || request.mode == kModeTransmitting;
    const bool reply = overlaps(request.text, replies[0]) || overlaps(request.text, replies[1]);
    // Its own request of an upload or a download, sent anew, is the
    // control's new request: the first was left unfinished. Its other
    // requests (a sign-on's, a sign-off's) are what its control answers
    // with, and one that is also a reply is the control's answer.
    if (request.type == own) return !transfer || reply;
    // A type the line's settings name is on the line whatever its family.
    const bool requestNamed = state_.PriorityNamed[static_cast<size_t>(request.type)];
    if (!requestNamed && !transfer && !family.empty() && MachineTypeRowOf(request.type).queue == family) return true;
    return reply ||
           std::any_of(ownTexts.begin(), ownTexts.end(), [&](const std::string& text) { return overlaps(text, request.text); });
  });
  for (HeardRequest& request : requests) {
    request.quietMs =
        state_.PriorityNamed[static_cast<size_t>(request.type)] ? kQuietBeforeNamedRequestMs : kQuietBeforeRequestMs;
  }
  return requests;
}

bool DncServer::MovedFile(int16_t n) const {
  FileMoves moves;
  if (const PortFile* file = files_[static_cast<size_t>(n)].get()) {
    moves.upload = file->upload;
    moves.open = file->upload || file->file;
    moves.linesWritten = file->linesWritten;
    moves.linesTaken = !state_.Ports[static_cast<size_t>(n)].ReceivedText.empty();
    moves.tapeRead = file->file && !file->upload ? std::ftell(file->file) : 0;
  }
  return korv::MovedFile(moves);
}

void DncServer::RefitClaim(int16_t n) {
  PortRecord& p = port(n);
  RequestClaim fitted;
  if (p.TransferMode == kModeUnknown) {
    // What the port holds is heard as it is now.
    fitted.state = ClaimState::kListening;
    NoteClaimInput(fitted, p.InputText.size(), loop_.NowMs());
  } else if (p.TransferMode != kModeInactive) {
    fitted.state = ClaimState::kKept;
  }
  p.Claim = std::move(fitted);
}

bool DncServer::MoveClaimOf(int16_t n, ClaimState to) {
  RequestClaim& claim = port(n).Claim;
  const ClaimState from = claim.state;
  if (MoveClaim(claim, to)) return true;
  ReportPortFault(n, kClaimFaultMark + MachineTypeName(n) + " Port, Refused Change from " + ClaimStateName(from) +
                         " to " + ClaimStateName(to));
  RefitClaim(n);
  return false;
}

bool DncServer::CheckClaim(int16_t n) {
  const PortRecord& p = port(n);
  ClaimPortView view;
  view.active = p.TransferMode != kModeInactive;
  view.recognising = p.TransferMode == kModeUnknown;
  view.releasing = p.Phase == kPhaseRelease;
  view.singleLine = state_.OperatingMode == kOpSingle;
  view.inputSize = p.InputText.size();
  const std::string breach = ClaimBreach(p.Claim, view);
  if (breach.empty()) return true;
  ReportPortFault(n, kClaimFaultMark + MachineTypeName(n) + " Port, " + breach);
  RefitClaim(n);
  return false;
}

void DncServer::NoteInputForClaim(int16_t n, std::string_view received) {
  RequestClaim& claim = port(n).Claim;
  switch (claim.state) {
    case ClaimState::kListening: NoteClaimInput(claim, received.size(), loop_.NowMs()); break;
    case ClaimState::kOnTrial:
      NoteClaimInput(claim, received.size(), loop_.NowMs());
      claim.heard += received;
      CutHeard(claim, kMaxPortInput);
      // What comes while the dialogue takes its name is its request's (a
      // terminal's menu between its sign-on line and its program's name is
      // not); the name phase ends when the transfer starts.
      if (claim.naming && TakingProgramName(port(n))) ExtendRequestWhileNaming(claim);
      // A dialogue that asks for a name again takes what comes as that name.
      if (OpensNamePhase(port(n).MachineType, port(n).TransferMode) && TakingProgramName(port(n))) {
        claim.namesEnd = claim.heard.size();
      }
      break;
    case ClaimState::kYielding:
      NoteClaimInput(claim, received.size(), loop_.NowMs());
      claim.yielded += received;
      KeepNewestWhileLetGo(n, claim.yielded);
      break;
    case ClaimState::kFree:
    case ClaimState::kKept: break;
  }
}

void DncServer::DetectMachineType(int16_t n) {
  DncHostState& s = state_;
  PortRecord& p = port(n);
  ShowPortActivity(n, "Opened");
  host_.ShowInput(p.InputText);
  const std::vector<HeardRequest> requests = RequestsHeardOn(n);
  const std::optional<FoundRequest> found = EarliestRequest(p.InputText, requests);
  if (!found) return;
  // A request that would come first once whole may still be on its way:
  // the line is given the time it needs to tell them apart.
  if (const size_t underWay = WinnerUnderWay(p.InputText, requests, *found)) {
    const std::optional<std::int64_t>& last = p.Claim.lastInputMs;
    const std::string_view beginning = std::string_view(p.InputText).substr(p.InputText.size() - underWay);
    if (!last || loop_.NowMs() - *last < TimeToTellApart(beginning)) return;
  }
  const HeardRequest& request = requests[found->index];
  // What went before the request is no part of it; the rest of an upload
  // the port refused was told with the refusal.
  if (!DiscardingRestOfUpload(n)) {
    LogDiscardedInput(n, found->at, "before a " + s.MachineTypeNames[request.type] + " Request");
  }
  p.MachineType = request.type;
  p.TransferMode = request.mode;
  p.Phase = kPhaseRecognised;
  p.InputText.erase(0, found->at + request.text.size());
  if (KeepsLine(n)) {
    MoveClaimOf(n, ClaimState::kKept);
  } else if (MoveClaimOf(n, ClaimState::kOnTrial)) {
    StartTrial(p.Claim, request.type, request.text, p.InputText, OpensNamePhase(request.type, request.mode));
    CutHeard(p.Claim, kMaxPortInput);
    p.Claim.watched = RequestsTakingTheLine(n);
  }
  // The request is input the server takes: the dialogue's clock starts,
  // and whatever went before it is over.
  ResetPortTimer(n);
  p.RestOfUploadHeardMs.reset();
  if (s.OperatingMode == kOpSingle) ApplyLineHandshaking(0, request.type);
  host_.ShowActivePorts();
}

bool DncServer::RefuseHalfRequest(int16_t n) {
  // A transfer ended on a fault of the server runs the time-out step, but
  // its request was no half request: the fault's line is the log's.
  if (!ValidPort(n) || n == faultEndingPort_) return false;
  PortRecord& p = port(n);
  if (!TakingProgramName(p) || !OpensNamePhase(p.MachineType, p.TransferMode)) return false;
  const char* what = "Sign-on";
  switch (p.TransferMode) {
    case kModeReceiving: what = "Upload"; break;
    case kModeTransmitting: what = "Download"; break;
    case kModeDeleting: what = "Delete"; break;
    default: break;
  }
  // A Messer edits the name as it is typed; every other dialogue reads it
  // to its terminator from the port's input.
  // The refusal a dialogue sends names what came of the name.
  if (p.MachineType != kMachineMesser) p.ProgramName = p.InputText;
  const std::string text = "Request Refused, " + MachineTypeName(n) + " " + what +
                           " Request without the End of its Name before the Time-out.. " +
                           EscapeControlChars(p.ProgramName);
  host_.ShowStatus(text);
  LogTransaction(n, text);
  // The unended name goes with its refusal: it is no next request.
  p.InputText.clear();
  return true;
}

void DncServer::EndNamePhase(int16_t n) {
  RequestClaim& claim = port(n).Claim;
  if (claim.state == ClaimState::kOnTrial) claim.naming = false;
}

bool DncServer::YieldToRequestAtQuietStart(int16_t n) {
  PortRecord& p = port(n);
  RequestClaim& claim = p.Claim;
  if (claim.state != ClaimState::kOnTrial) return false;
  // A file moved is the dialogue's control's transfer: it keeps the line.
  if (MovedFile(n)) {
    MoveClaimOf(n, ClaimState::kKept);
    return false;
  }
  const std::optional<FoundRequest> found = RequestAtQuietStart(claim, claim.watched, claim.requestEnd);
  if (!found) return false;
  return YieldTo(n, *found);
}

bool DncServer::YieldFromRefusedName(int16_t n) {
  PortRecord& p = port(n);
  RequestClaim& claim = p.Claim;
  if (claim.state != ClaimState::kOnTrial || MovedFile(n)) return false;
  const std::optional<FoundRequest> found = RequestAtQuietStart(claim, claim.watched, claim.wordEnd);
  if (!found) return false;
  // The dialogue's refusal would answer the request the line goes to.
  p.RestOfUploadHeardMs.reset();
  p.OutputText.clear();
  return YieldTo(n, *found);
}

bool DncServer::GiveNameBackToLine(int16_t n, const std::string& why) {
  PortRecord& p = port(n);
  RequestClaim& claim = p.Claim;
  if (claim.state != ClaimState::kOnTrial || MovedFile(n) || claim.wordEnd >= claim.heard.size()) return false;
  const size_t gone = claim.cut + claim.wordEnd;
  std::string rest = claim.heard.substr(claim.wordEnd);
  if (!MoveClaimOf(n, ClaimState::kYielding)) return false;
  claim.yielded = std::move(rest);
  LogDiscardedInput(n, gone, "of a " + MachineTypeName(n) + " Dialogue " + why);
  p.Phase = kPhaseRelease;
  progress_ = true;
  return true;
}

bool DncServer::YieldTo(int16_t n, const FoundRequest& found) {
  PortRecord& p = port(n);
  RequestClaim& claim = p.Claim;
  const size_t gone = claim.cut + found.at;
  const int16_t type = claim.watched[found.index].type;
  std::string request = claim.heard.substr(found.at);
  if (!MoveClaimOf(n, ClaimState::kYielding)) return false;
  claim.yielded = std::move(request);
  LogDiscardedInput(n, gone,
                    "of a " + MachineTypeName(n) + " Dialogue before a " +
                        state_.MachineTypeNames[static_cast<size_t>(type)] + " Request");
  p.Phase = kPhaseRelease;
  progress_ = true;
  return true;
}

std::string DncServer::WithholdBeginning(int16_t n) {
  PortRecord& p = port(n);
  RequestClaim& claim = p.Claim;
  if (claim.state != ClaimState::kOnTrial) return {};
  const std::vector<HeardRequest>& watched = claim.watched;
  const size_t length = QuietBeginningAtEnd(claim, p.InputText, watched);
  const size_t heldBefore = std::exchange(claim.withheld, 0);
  if (length == 0) return {};
  std::string beginning = p.InputText.substr(p.InputText.size() - length);
  if (!claim.lastInputMs || loop_.NowMs() - *claim.lastInputMs < TimeToTellApart(beginning)) {
    p.InputText.erase(p.InputText.size() - length);
    claim.withheld = length;
    return beginning;
  }
  // The line stayed quiet: what began a request is the dialogue's answer.
  if (heldBefore > 0) {
    std::string begun;
    for (const HeardRequest& request : watched) {
      if (request.text.compare(0, beginning.size(), beginning) == 0) {
        begun = state_.MachineTypeNames[static_cast<size_t>(request.type)];
        break;
      }
    }
    LogTransaction(n, "Input Taken as the " + MachineTypeName(n) + " Dialogue's Answer, " + std::to_string(length) +
                          (length == 1 ? " Character" : " Characters") + " that Began a " + begun + " Request");
  }
  return {};
}

void DncServer::GiveBackWithheld(int16_t n, const std::string& withheld) {
  PortRecord& p = port(n);
  if (withheld.empty() || p.TransferMode == kModeInactive) return;
  p.InputText += withheld;
  // A port let go and given its next request in the turn hears it anew.
  if (p.Claim.state == ClaimState::kListening) NoteClaimInput(p.Claim, withheld.size(), loop_.NowMs());
}

}  // namespace korv
