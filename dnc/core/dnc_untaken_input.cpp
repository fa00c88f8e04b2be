// What a machine sends that no dialogue takes: input past the port's room,
// dropped with one log line per burst; the rest of an upload the port
// refused, which goes with that refusal; and input that comes while a port
// is let go, which belongs to the machine's next request, as does what a
// port holds of that request when a transfer ends; and, on a single line,
// a stray text taken for another type's request, whose dialogue gives the
// line back to the whole request that comes instead of its answer, or,
// where the line's settings name the types of its machines, to a whole
// request of a named type that comes before the dialogue has moved a file.
// None of them may cost the machine the request it sends next, wherever
// that request falls, and each drop says in the log how much went and why.
#include <algorithm>

#include "dnc/core/dnc_server.h"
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

std::vector<DncServer::HeardRequest> DncServer::RequestsHeardOn(int16_t n) const {
  const DncHostState& s = state_;
  if (s.OperatingMode != kOpSingle) return RequestsOf(s.Ports[static_cast<size_t>(n)].MachineType);
  std::vector<HeardRequest> requests;
  for (size_t i = 1; i < s.DetectPriority.size(); ++i) {
    std::vector<HeardRequest> type = RequestsOf(s.DetectPriority[i]);
    requests.insert(requests.end(), type.begin(), type.end());
  }
  return requests;
}

std::vector<DncServer::HeardRequest> DncServer::RequestsOf(int16_t type) const {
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
  return RequestBeginningAtEnd(state_.Ports[static_cast<size_t>(n)].InputText, RequestsHeardOn(n));
}

size_t DncServer::RequestBeginningAtEnd(const std::string& input, const std::vector<HeardRequest>& requests) {
  size_t longest = 0;
  for (const HeardRequest& request : requests) {
    // Only a beginning: a whole request would have been recognised.
    for (size_t length = std::min(request.text.size() - 1, input.size()); length > longest; --length) {
      if (input.compare(input.size() - length, length, request.text, 0, length) == 0) {
        longest = length;
        break;
      }
    }
  }
  return longest;
}

std::vector<DncServer::HeardRequest> DncServer::OtherTypesRequests(int16_t n) const {
  const int16_t own = state_.Ports[static_cast<size_t>(n)].MachineType;
  std::vector<std::string> ownTexts;
  for (const HeardRequest& request : RequestsOf(own)) ownTexts.push_back(request.text);
  for (const std::string& reply : LineReplies(n)) {
    if (!reply.empty()) ownTexts.push_back(reply);
  }
  // The types of one family (their default queue) answer with each
  // other's requests: an ESAB 500 signs off with the ESAB 520's "~end".
  const std::string_view family = ValidMachineType(own) ? MachineTypeRowOf(own).queue : std::string_view();
  std::vector<HeardRequest> requests = RequestsHeardOn(n);
  std::erase_if(requests, [&](const HeardRequest& request) {
    if (request.type == own || (!family.empty() && MachineTypeRowOf(request.type).queue == family)) return true;
    return std::any_of(ownTexts.begin(), ownTexts.end(), [&](const std::string& text) {
      return text.find(request.text) != std::string::npos || request.text.find(text) != std::string::npos;
    });
  });
  return requests;
}

std::pair<size_t, size_t> DncServer::UnansweredLine(int16_t n) const {
  const PortRecord& p = state_.Ports[static_cast<size_t>(n)];
  const std::string& heard = *p.Unanswered;
  const size_t seen = std::min(*p.UnansweredSeen, heard.size());
  const size_t lastEnd = seen == 0 ? std::string::npos : heard.find_last_of("\r\n", seen - 1);
  const size_t begin = lastEnd == std::string::npos ? 0 : lastEnd + 1;
  const size_t end = heard.find_first_of("\r\n", seen);
  return {begin, end == std::string::npos ? heard.size() : end + 1};
}

bool DncServer::YieldsToNamedRequests(int16_t n) const {
  const DncHostState& s = state_;
  if (s.OperatingMode != kOpSingle) return false;
  const int16_t own = s.Ports[static_cast<size_t>(n)].MachineType;
  if (!ValidMachineType(own) || s.PriorityNamed[static_cast<size_t>(own)]) return false;
  return std::find(s.PriorityNamed.begin(), s.PriorityNamed.end(), true) != s.PriorityNamed.end();
}

std::vector<DncServer::HeardRequest> DncServer::NamedRequests() const {
  const DncHostState& s = state_;
  std::vector<HeardRequest> requests;
  for (size_t i = 1; i < s.DetectPriority.size(); ++i) {
    const int16_t type = s.DetectPriority[i];
    if (!ValidMachineType(type) || !s.PriorityNamed[static_cast<size_t>(type)]) continue;
    std::vector<HeardRequest> own = RequestsOf(type);
    requests.insert(requests.end(), own.begin(), own.end());
  }
  return requests;
}

std::vector<DncServer::HeardRequest> DncServer::RequestsTakingUnansweredLine(int16_t n) const {
  const int16_t own = state_.Ports[static_cast<size_t>(n)].MachineType;
  // A dialogue of a type the line's settings name keeps the line from
  // every other type: what its control sends (a program's name) may hold
  // their request texts.
  if (ValidMachineType(own) && state_.PriorityNamed[static_cast<size_t>(own)]) return {};
  return OtherTypesRequests(n);
}

std::optional<size_t> DncServer::OwnRequestAnew(int16_t n, size_t end) const {
  const PortRecord& p = state_.Ports[static_cast<size_t>(n)];
  const std::string& heard = *p.Unanswered;
  // Its own request of an upload or a download, whole and sent anew right
  // after the first, is the control's request: the first was left
  // unfinished, and its program's name is still to come. (Its other
  // requests, a sign-on's or sign-off's, are what its control answers
  // with, and a name may hold its request text further on.) A request that
  // is also one of the type's replies is the control's answer.
  const std::array<std::string, 2>& replies = LineReplies(n);
  for (const HeardRequest& request : RequestsOf(p.MachineType)) {
    if (request.mode != kModeReceiving && request.mode != kModeTransmitting) continue;
    const bool reply = std::any_of(replies.begin(), replies.end(), [&](const std::string& text) {
      return !text.empty() && (text.find(request.text) != std::string::npos || request.text.find(text) != std::string::npos);
    });
    const size_t at = p.UnansweredRequest;
    if (!reply && at + request.text.size() <= end && heard.compare(at, request.text.size(), request.text) == 0) return at;
  }
  return std::nullopt;
}

std::optional<std::pair<size_t, int16_t>> DncServer::FirstRequestIn(const std::string& text, size_t from, size_t to,
                                                                    const std::vector<HeardRequest>& requests) {
  std::optional<std::pair<size_t, int16_t>> first;
  if (from >= to) return first;
  const std::string_view span = std::string_view(text).substr(from, to - from);
  for (const HeardRequest& request : requests) {
    const size_t at = span.find(request.text);
    if (at != std::string_view::npos && (!first || from + at < first->first)) first = {from + at, request.type};
  }
  return first;
}

bool DncServer::MovedFile(int16_t n) const {
  const PortFile* file = files_[static_cast<size_t>(n)].get();
  if (!file) return false;
  if (file->upload) return file->linesWritten > 0 || !state_.Ports[static_cast<size_t>(n)].ReceivedText.empty();
  return file->file && std::ftell(file->file) > 0;
}

void DncServer::ForgetUnanswered(PortRecord& p) {
  p.Unanswered.reset();
  p.UnansweredSeen.reset();
  p.UnansweredRequest = 0;
  p.UnansweredDropped = 0;
  p.UnansweredTaken = false;
}

bool DncServer::GiveLineToRequest(int16_t n, size_t at, const std::string& why) {
  PortRecord& p = port(n);
  LogDiscardedInput(n, p.UnansweredDropped + at, why);
  p.YieldedRequest = p.Unanswered->substr(at);
  ForgetUnanswered(p);
  p.Phase = kPhaseRelease;
  progress_ = true;
  return true;
}

bool DncServer::YieldToOtherRequest(int16_t n) {
  PortRecord& p = port(n);
  if (!p.Unanswered) return false;
  const std::string& heard = *p.Unanswered;
  const int16_t own = p.MachineType;
  const std::string name = ValidMachineType(own) ? state_.MachineTypeNames[own] : std::string();
  // A file moved is the dialogue's control's transfer: it keeps the line.
  if (MovedFile(n)) {
    ForgetUnanswered(p);
    return false;
  }
  if (YieldsToNamedRequests(n)) {
    // Whole as soon as its text has come, anywhere after the dialogue's
    // own request, whatever the dialogue took of it as its answer.
    if (const auto found = FirstRequestIn(heard, p.UnansweredRequest, heard.size(), NamedRequests())) {
      return GiveLineToRequest(
          n, found->first, "of a " + name + " Dialogue before a " + state_.MachineTypeNames[found->second] + " Request");
    }
  }
  if (p.UnansweredTaken || !p.UnansweredSeen) return false;
  const auto [begin, end] = UnansweredLine(n);
  // Only a line that has ended: a control's answer framed otherwise (a TNC
  // block) may hold another type's request text, and is the dialogue's to
  // take.
  if (end == begin || (heard[end - 1] != '\r' && heard[end - 1] != '\n')) return false;
  // The dialogue's own request is no other request, and only what came
  // after it is looked at.
  std::optional<size_t> at = OwnRequestAnew(n, end);
  if (!at) {
    const auto found = FirstRequestIn(heard, std::max(begin, p.UnansweredRequest), end, RequestsTakingUnansweredLine(n));
    if (found) at = found->first;
  }
  return at && GiveLineToRequest(n, *at, "of an Unanswered " + name + " Request");
}

std::string DncServer::WithholdNamedRequestBeginning(int16_t n) {
  if (!YieldsToNamedRequests(n) || PortTimerElapsedMs(n) >= kWithheldBeginningMs) return {};
  PortRecord& p = port(n);
  const size_t keep = RequestBeginningAtEnd(p.InputText, NamedRequests());
  std::string withheld = p.InputText.substr(p.InputText.size() - keep);
  p.InputText.erase(p.InputText.size() - keep);
  return withheld;
}

void DncServer::AfterUnansweredTurn(int16_t n, bool took) {
  PortRecord& p = port(n);
  if (!p.Unanswered) return;
  if (p.Phase == kPhaseIdle || p.Phase == kPhaseRelease || p.TransferMode == kModeInactive) {
    ForgetUnanswered(p);
    return;
  }
  const bool watched = YieldsToNamedRequests(n);
  if (p.Unanswered->size() > kMaxPortInput) {
    if (!watched) {
      ForgetUnanswered(p);
      return;
    }
    // The newest is kept, as in the port's input: a request is looked for
    // in what came last.
    const size_t drop = p.Unanswered->size() - kMaxPortInput;
    p.Unanswered->erase(0, drop);
    p.UnansweredDropped += drop;
    p.UnansweredRequest -= std::min(p.UnansweredRequest, drop);
    if (p.UnansweredSeen) p.UnansweredSeen = *p.UnansweredSeen - std::min(*p.UnansweredSeen, drop);
  }
  if (p.UnansweredTaken) return;
  // A dialogue that took its control's answer is watched on for a named
  // request where the line's settings name types; otherwise it keeps the
  // line.
  auto answered = [&] {
    if (watched) {
      p.UnansweredTaken = true;
    } else {
      ForgetUnanswered(p);
    }
  };
  if (took && p.UnansweredSeen) {
    // The dialogue took input. A control that types into the dialogue
    // (a Messer's name, echoed as it comes) may be sending another type's
    // request yet: the line in progress that holds one, or ends with the
    // beginning of one, is no answer.
    const auto [begin, end] = UnansweredLine(n);
    const size_t from = std::max(begin, p.UnansweredRequest);
    const std::string line = from < end ? p.Unanswered->substr(from, end - from) : std::string();
    const std::vector<HeardRequest> others = RequestsTakingUnansweredLine(n);
    const bool mayBeRequest = RequestBeginningAtEnd(line, others) > 0 || FirstRequestIn(line, 0, line.size(), others);
    if (!mayBeRequest) {
      answered();
      return;
    }
  } else if (took) {
    // At its first turn the dialogue took the rest of its request.
    answered();
    return;
  }
  p.UnansweredSeen = p.Unanswered->size();
}

void DncServer::LogDiscardedInput(int16_t n, size_t count, const std::string& why) {
  if (count == 0) return;
  LogTransaction(n, "Input Discarded, " + std::to_string(count) + (count == 1 ? " Character " : " Characters ") + why);
}

void DncServer::LogDiscardedBurst(int16_t n, size_t count, const std::string& why) {
  if (count == 0) return;
  const std::int64_t now = loop_.NowMs();
  std::optional<std::int64_t>& last = port(n).LastDiscardMs;
  if (!last || now - *last >= kInputBurstGapMs) LogDiscardedInput(n, count, why);
  last = now;
}

bool DncServer::HoldInputAfterRelease(int16_t n, const std::string& decoded) {
  PortRecord& p = port(n);
  if (p.TransferMode == kModeInactive || p.Phase != kPhaseRelease) return false;
  std::string& held = p.InputAfterRelease;
  held += decoded;
  // As in the port's input, the newest is kept.
  if (held.size() > kMaxPortInput) held.erase(0, held.size() - kMaxPortInput);
  WakeScheduler();
  return true;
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
  // A dialogue that yields to the requests of the types the line's
  // settings name held back the beginning of one from its last turn.
  if (YieldsToNamedRequests(n)) {
    std::vector<HeardRequest> named = NamedRequests();
    requests.insert(requests.end(), named.begin(), named.end());
  }
  size_t from = input.size() - RequestBeginningAtEnd(input, requests);
  for (const HeardRequest& request : requests) from = std::min(from, input.find(request.text));
  return input.substr(from);
}

void DncServer::ResumeNextRequest(int16_t n, std::string input, bool restOfUpload) {
  if (input.empty()) return;
  PortRecord& p = port(n);
  // Already decoded, the input is not handed through AppendPortInput, which
  // would decode a multiplexer's escapes in it a second time.
  p.InputText = std::move(input);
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
