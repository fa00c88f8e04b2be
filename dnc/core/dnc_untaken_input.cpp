// What a machine sends that no dialogue takes: input past the port's room,
// dropped with one log line per burst; the rest of an upload the port
// refused, which goes with that refusal; and input that comes while a port
// is let go, which belongs to the machine's next request, as does what a
// port holds of that request when a transfer ends. None of them may cost
// the machine the request it sends next, wherever that request falls, and
// each drop says in the log how much went and why. (A single line's stray
// text taken for a request is the request rule's: dnc_request_rule.cpp.)
#include <algorithm>

#include "dnc/core/dnc_server.h"
#include "dnc/core/dnc_text.h"
#include "dnc/core/machine_types.h"
#include "dnc/core/port_files.h"

namespace korv {

namespace {

constexpr std::int64_t kRestOfUploadQuietMs = static_cast<std::int64_t>(kDetectTimeoutSeconds * 1000);

}  // namespace

void DncServer::DiscardPortInput(int16_t n) {
  // An upload that lost what its machine sent cannot be stored: its failure
  // is the line the log gets.
  const PortFile* file = files_[static_cast<size_t>(n)].get();
  if (file && file->upload) {
    FailUpload(n, "more than " + std::to_string(kMaxPortInput) + " characters without a line end");
    return;
  }
  // The rest of a refused upload was told with the refusal.
  if (DiscardingRestOfUpload(n)) return;
  const std::int64_t now = loop_.NowMs();
  std::optional<std::int64_t>& last = port(n).LastDiscardMs;
  if (!last || now - *last >= kInputBurstGapMs) {
    LogTransaction(n, "Input Discarded, No Request or Line in " + std::to_string(kMaxPortInput) + " Characters");
  }
  last = now;
}

void DncServer::DiscardRestOfUpload(int16_t n) {
  if (ValidPort(n)) port(n).RestOfUploadHeardMs = loop_.NowMs();
}

bool DncServer::DiscardingRestOfUpload(int16_t n) const {
  if (!ValidPort(n)) return false;
  const std::optional<std::int64_t>& heard = state_.Ports[static_cast<size_t>(n)].RestOfUploadHeardMs;
  return heard && loop_.NowMs() - *heard <= kRestOfUploadQuietMs;
}

bool DncServer::HeardRestOfUpload(int16_t n) {
  if (!ValidPort(n)) return false;
  const bool rest = DiscardingRestOfUpload(n);
  std::optional<std::int64_t>& heard = port(n).RestOfUploadHeardMs;
  if (rest) {
    heard = loop_.NowMs();
  } else {
    heard.reset();
  }
  return rest;
}

bool DncServer::EndRestOfUpload(int16_t n) {
  PortRecord& p = port(n);
  std::optional<std::int64_t>& heard = port(n).RestOfUploadHeardMs;
  if (!heard || p.Phase != kPhaseIdle) return false;
  heard.reset();
  p.Timeout = 0;
  p.Phase = kPhaseRelease;
  return true;
}

void DncServer::LogDiscardedInput(int16_t n, size_t count, const std::string& why) {
  if (count == 0) return;
  LogTransaction(n, "Input Discarded, " + std::to_string(count) + (count == 1 ? " Character " : " Characters ") + why);
}

void DncServer::LogRequestTakenAsAnswer(int16_t n, const std::string& handedOn) {
  const RequestClaim& claim = port(n).Claim;
  // What the dialogue took as a name it reports itself.
  const size_t from = std::max(claim.requestEnd, claim.namesEnd);
  if (from >= claim.heard.size()) return;
  std::string_view taken = std::string_view(claim.heard).substr(from);
  // What goes on as the line's next request is not lost.
  if (!handedOn.empty() && taken.ends_with(handedOn)) taken.remove_suffix(handedOn.size());
  // Only another make's request that would have taken the line is lost: a
  // word of the dialogue's family or one of its replies is its control's
  // answer.
  std::vector<HeardRequest> requests = claim.watched;
  std::erase_if(requests, [&](const HeardRequest& request) { return request.type == claim.type; });
  const std::optional<FoundRequest> found = EarliestRequest(taken, requests);
  if (!found) return;
  const HeardRequest& request = requests[found->index];
  // The program a request asks for follows its word and separator, and
  // runs to the first control character.
  std::string_view name = taken.substr(found->at + request.text.size());
  while (!name.empty() && (name.front() == ':' || name.front() == ' ')) name.remove_prefix(1);
  const auto end = std::find_if(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  name = name.substr(0, static_cast<size_t>(end - name.begin()));
  LogDiscardedInput(n, taken.size(),
                    "Taken by a " + MachineTypeName(n) + " Dialogue That Ended Unserved: held a " +
                        state_.MachineTypeNames[static_cast<size_t>(request.type)] + " Request for " +
                        EscapeControlChars(std::string(name)));
}

void DncServer::KeepNewestWhileLetGo(int16_t n, std::string& held) {
  // As in the port's input, the newest is kept.
  if (held.size() <= kMaxPortInput) return;
  const size_t drop = held.size() - kMaxPortInput;
  held.erase(0, drop);
  // A machine flooding a port let go is logged once, not once a read.
  const std::int64_t now = loop_.NowMs();
  std::optional<std::int64_t>& last = port(n).LastDiscardMs;
  if (!last || now - *last >= kInputBurstGapMs) LogDiscardedInput(n, drop, kWhileLetGo);
  last = now;
}

bool DncServer::HoldInputAfterRelease(int16_t n, const std::string& decoded) {
  PortRecord& p = port(n);
  if (p.TransferMode == kModeInactive || p.Phase != kPhaseRelease) return false;
  // What follows a request the line goes to is that request's.
  if (p.Claim.state == ClaimState::kYielding) {
    NoteInputForClaim(n, decoded);
    WakeScheduler();
    return true;
  }
  // A dialogue on trial that let its port go may have held back the
  // beginning of a request this completes.
  if (p.Claim.state == ClaimState::kOnTrial) NoteInputForClaim(n, decoded);
  std::string& held = p.InputAfterRelease;
  held += decoded;
  KeepNewestWhileLetGo(n, held);
  WakeScheduler();
  return true;
}

namespace {

// The requests of the types the line serves but the port's own.
std::vector<HeardRequest> WithoutType(std::vector<HeardRequest> requests, int16_t type) {
  std::erase_if(requests, [&](const HeardRequest& request) { return request.type == type; });
  return requests;
}

}  // namespace

bool DncServer::HoldsRequestOfAnotherType(int16_t n) const {
  if (!ValidPort(n)) return false;
  const PortRecord& p = state_.Ports[static_cast<size_t>(n)];
  return EarliestRequest(p.InputText, WithoutType(RequestsHeardOn(n), p.MachineType)).has_value();
}

void DncServer::TakeKeyPress(int16_t n) {
  if (!ValidPort(n)) return;
  PortRecord& p = port(n);
  const std::vector<HeardRequest> others = WithoutType(RequestsHeardOn(n), p.MachineType);
  const std::optional<FoundRequest> found = EarliestRequest(p.InputText, others);
  if (found) {
    const int16_t type = others[found->index].type;
    LogTransaction(n, "Key Press of a " + MachineTypeName(n) + " Dialogue taken before a " +
                          state_.MachineTypeNames[static_cast<size_t>(type)] + " Request, which is served next");
    requestAfterKey_[static_cast<size_t>(n)] = p.InputText.substr(found->at);
  }
  p.InputText.clear();
}

std::string DncServer::NextRequestAtRelease(int16_t n) const {
  const PortRecord& p = state_.Ports[static_cast<size_t>(n)];
  const bool restOfUpload = DiscardingRestOfUpload(n);
  // A port whose recognition timed out holds no request of its machine's
  // (it would have been recognised); what came while it was let go is
  // handed on whole.
  if (p.TransferMode == kModeUnknown && !restOfUpload) return {};
  const std::string input = p.TransferMode == kModeUnknown ? p.InputText : p.InputText + p.InputAfterRelease;
  // The machine that made the transfer sends the next request: only its
  // own requests are looked for. On a single line every type's would be,
  // and there a line end alone begins one (a Messer's), which the end of
  // every transfer may leave. A request that is also one of the type's
  // replies (an ESAB 500 signs on with the ">" CR that acknowledges a text)
  // cannot be told from the control's late answer to the dialogue's last
  // text, which goes with the release.
  std::vector<HeardRequest> requests = RequestsOf(p.MachineType);
  const std::array<std::string, 2>& replies = LineReplies(n);
  std::erase_if(requests, [&](const HeardRequest& request) {
    return request.text == replies[0] || request.text == replies[1];
  });
  size_t from = input.size() - korv::RequestBeginningAtEnd(input, requests);
  for (const HeardRequest& request : requests) from = std::min(from, input.find(request.text));
  // A dialogue on trial held back the beginning of a request that would
  // take the line: that request goes on. One that let the line go while it
  // took its name refused that request (a failed check): a whole request
  // of any type the line serves that came after it is the line's next.
  if (p.Claim.state == ClaimState::kOnTrial) {
    from = std::min(from, input.size() - QuietBeginningAtEnd(p.Claim, input, p.Claim.watched));
    if (p.Claim.naming) {
      for (const HeardRequest& request : RequestsHeardOn(n)) from = std::min(from, input.find(request.text));
    }
  }
  return input.substr(from);
}

void DncServer::ResumeNextRequest(int16_t n, std::string input, bool restOfUpload) {
  if (input.empty()) return;
  PortRecord& p = port(n);
  // Already decoded, the input is not handed through AppendPortInput, which
  // would decode a multiplexer's escapes in it a second time.
  p.InputText = std::move(input);
  // A request the line went to comes with the quiet starts the line
  // brought it with; any other was heard whole just now.
  const bool yielded = p.Claim.state == ClaimState::kListening;
  if (!yielded && MoveClaimOf(n, ClaimState::kListening)) NoteClaimInput(p.Claim, p.InputText.size(), loop_.NowMs());
  p.TransferMode = kModeUnknown;
  if (restOfUpload) DiscardRestOfUpload(n);
  ResetPortTimer(n);
  AddActivePort(n);
  // The request is recognised at once, as an idle port's turn would: what
  // comes with it (an upload sent right behind it) may fill the port's
  // input, and an idle port's full input is dropped but for the beginning
  // of a request, since a whole one would have been recognised.
  p.Timeout = kDetectTimeoutSeconds;
  DetectMachineType(n);
  WakeScheduler();
}

}  // namespace korv
