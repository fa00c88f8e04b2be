#include "dnc/core/request_claim.h"

#include <algorithm>
#include <array>

namespace korv {

namespace {

struct ClaimStateRow {
  const char* name;
  unsigned mayFollow;
};

constexpr std::array<ClaimStateRow, 5> kClaimRows = {{
#define KORV_CLAIM_ROW(id, name, holds, follow) {name, follow},
    KORV_CLAIM_STATES(KORV_CLAIM_ROW)
#undef KORV_CLAIM_ROW
}};

const ClaimStateRow& RowOf(ClaimState state) { return kClaimRows[static_cast<std::size_t>(state)]; }

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The claim holds nothing of a trial, a yield or the line's quiet.
std::string HeldBeyond(const RequestClaim& claim, bool quiet, bool trial, bool yielded) {
  if (!quiet && (claim.lastInputMs || claim.received != 0 || !claim.quietStarts.empty())) return "the line's quiet";
  if (!trial && (claim.type != -1 || claim.naming || !claim.watched.empty() || !claim.heard.empty() || claim.wordEnd != 0 || claim.requestEnd != 0 ||
                 claim.namesEnd != 0 || claim.cut != 0 || claim.withheld != 0)) {
    return "a dialogue's trial";
  }
  if (!yielded && !claim.yielded.empty()) return "a request it yields to";
  return {};
}

}  // namespace

const char* ClaimStateName(ClaimState state) { return RowOf(state).name; }

bool ClaimMayFollow(ClaimState from, ClaimState to) {
  return from == to || (RowOf(from).mayFollow & (1u << static_cast<unsigned>(to))) != 0;
}

bool MoveClaim(RequestClaim& claim, ClaimState to) {
  if (!ClaimMayFollow(claim.state, to)) return false;
  const bool quiet = to == ClaimState::kListening || to == ClaimState::kOnTrial || to == ClaimState::kYielding;
  if (!quiet) {
    claim.lastInputMs.reset();
    claim.received = 0;
    claim.quietStarts.clear();
  }
  if (to != ClaimState::kOnTrial) {
    claim.type = -1;
    claim.naming = false;
    claim.watched.clear();
    claim.heard.clear();
    claim.wordEnd = 0;
    claim.requestEnd = 0;
    claim.namesEnd = 0;
    claim.cut = 0;
    claim.withheld = 0;
  }
  if (to != ClaimState::kYielding) claim.yielded.clear();
  claim.state = to;
  return true;
}

std::string ClaimBreach(const RequestClaim& claim, const ClaimPortView& port) {
  const auto byOffset = [](const RequestClaim::QuietStart& a, const RequestClaim::QuietStart& b) {
    return a.offset < b.offset;
  };
  if (!std::is_sorted(claim.quietStarts.begin(), claim.quietStarts.end(), byOffset) ||
      (!claim.quietStarts.empty() && claim.quietStarts.back().offset >= claim.received)) {
    return "Quiet Starts out of Order";
  }
  std::string held;
  switch (claim.state) {
    case ClaimState::kFree:
      held = HeldBeyond(claim, false, false, false);
      if (!held.empty()) return "Free holding " + held;
      return {};
    case ClaimState::kListening:
      held = HeldBeyond(claim, true, false, false);
      if (!held.empty()) return "Listening holding " + held;
      if (!port.active || !port.recognising) return "Listening on a Port that recognises no Request";
      if (port.inputSize > claim.received) return "Listening to more Input than came";
      return {};
    case ClaimState::kOnTrial:
      held = HeldBeyond(claim, true, true, false);
      if (!held.empty()) return "On Trial holding " + held;
      if (!port.active || port.recognising || !port.singleLine) return "On Trial without a Single Line's Dialogue";
      if (claim.type < 0 || claim.heard.empty()) return "On Trial without a Dialogue's Request";
      if (claim.requestEnd > claim.heard.size() || claim.wordEnd > claim.requestEnd || claim.namesEnd > claim.heard.size()) {
        return "On Trial past its Request";
      }
      if (claim.heard.size() > claim.received) return "On Trial holding more than came";
      return {};
    case ClaimState::kKept:
      held = HeldBeyond(claim, false, false, false);
      if (!held.empty()) return "Kept holding " + held;
      if (!port.active) return "Kept on an Inactive Port";
      return {};
    case ClaimState::kYielding:
      held = HeldBeyond(claim, true, false, true);
      if (!held.empty()) return "Yielding holding " + held;
      if (claim.yielded.empty()) return "Yielding to no Request";
      if (!port.releasing) return "Yielding on a Port not let go";
      if (claim.yielded.size() > claim.received) return "Yielding to more than came";
      return {};
  }
  return "an Unknown State";
}

bool MovedFile(const FileMoves& moves) {
  if (!moves.open) return false;
  if (moves.upload) return moves.linesWritten > 0 || moves.linesTaken;
  return moves.tapeRead > 0;
}

std::optional<FoundRequest> EarliestRequest(std::string_view text, const std::vector<HeardRequest>& requests,
                                            std::size_t from) {
  std::optional<FoundRequest> first;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const std::string& request = requests[i].text;
    // An empty request text would capture every input.
    if (request.empty()) continue;
    const std::size_t at = text.find(request, from);
    // Between requests that begin at one character the first listed wins.
    if (at != std::string_view::npos && (!first || at < first->at)) first = FoundRequest{at, i};
  }
  return first;
}

std::size_t RequestBeginningAtEnd(std::string_view text, const std::vector<HeardRequest>& requests) {
  std::size_t longest = 0;
  for (const HeardRequest& request : requests) {
    if (request.text.empty()) continue;
    for (std::size_t length = std::min(request.text.size() - 1, text.size()); length > longest; --length) {
      if (text.compare(text.size() - length, length, request.text, 0, length) == 0) {
        longest = length;
        break;
      }
    }
  }
  return longest;
}

std::size_t WinnerUnderWay(std::string_view text, const std::vector<HeardRequest>& requests, const FoundRequest& found) {
  std::size_t longest = 0;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const std::string& request = requests[i].text;
    if (request.empty()) continue;
    for (std::size_t length = std::min(request.size() - 1, text.size()); length > longest; --length) {
      const std::size_t begins = text.size() - length;
      const bool wins = begins < found.at || (begins == found.at && i < found.index);
      if (wins && text.compare(begins, length, request, 0, length) == 0) {
        longest = length;
        break;
      }
    }
  }
  return longest;
}

std::int64_t TimeToTellApart(std::string_view beginning) {
  return std::all_of(beginning.begin(), beginning.end(), IsLineEnd) ? kLineEndsApartMs : kWithheldBeginningMs;
}

void NoteClaimInput(RequestClaim& claim, std::size_t count, std::int64_t nowMs) {
  if (count == 0) return;
  // The line before a claim's first input was quiet as long as it matters.
  const std::int64_t quiet = claim.lastInputMs ? nowMs - *claim.lastInputMs : kQuietBeforeRequestMs;
  if (quiet >= kQuietBeforeNamedRequestMs) claim.quietStarts.push_back({claim.received, quiet});
  claim.received += count;
  claim.lastInputMs = nowMs;
}

bool IsQuietStart(const RequestClaim& claim, std::size_t size, std::size_t at, std::int64_t quietMs) {
  if (at >= size || size > claim.received) return false;
  const std::uint64_t offset = claim.received - size + at;
  const auto found = std::lower_bound(claim.quietStarts.begin(), claim.quietStarts.end(), offset,
                                      [](const RequestClaim::QuietStart& q, std::uint64_t o) { return q.offset < o; });
  return found != claim.quietStarts.end() && found->offset == offset && found->quietMs >= quietMs;
}

void StartTrial(RequestClaim& claim, std::int16_t type, const std::string& request, const std::string& rest,
                bool naming) {
  claim.type = type;
  claim.naming = naming;
  claim.heard = request + rest;
  claim.wordEnd = request.size();
  claim.requestEnd = naming ? claim.heard.size() : request.size();
  claim.namesEnd = claim.requestEnd;
  claim.cut = 0;
  claim.withheld = 0;
}

void ExtendRequestWhileNaming(RequestClaim& claim) {
  if (claim.naming) claim.requestEnd = claim.heard.size();
}

void CutHeard(RequestClaim& claim, std::size_t limit) {
  if (claim.heard.size() <= limit) return;
  const std::size_t drop = claim.heard.size() - limit;
  claim.heard.erase(0, drop);
  claim.cut += drop;
  claim.wordEnd -= std::min(claim.wordEnd, drop);
  claim.requestEnd -= std::min(claim.requestEnd, drop);
  claim.namesEnd -= std::min(claim.namesEnd, drop);
  // The quiet starts before what is held tell nothing any more.
  const std::uint64_t front = claim.received - claim.heard.size();
  claim.quietStarts.erase(claim.quietStarts.begin(),
                          std::lower_bound(claim.quietStarts.begin(), claim.quietStarts.end(), front,
                                           [](const RequestClaim::QuietStart& q, std::uint64_t o) { return q.offset < o; }));
}

std::optional<FoundRequest> RequestAtQuietStart(const RequestClaim& claim, const std::vector<HeardRequest>& watched,
                                                std::size_t from) {
  const std::string& heard = claim.heard;
  if (heard.size() > claim.received) return std::nullopt;
  const std::uint64_t front = claim.received - heard.size();
  for (const RequestClaim::QuietStart& quiet : claim.quietStarts) {
    if (quiet.offset < front + from) continue;
    const std::size_t at = static_cast<std::size_t>(quiet.offset - front);
    for (std::size_t i = 0; i < watched.size(); ++i) {
      const std::string& text = watched[i].text;
      if (!text.empty() && quiet.quietMs >= watched[i].quietMs && heard.compare(at, text.size(), text) == 0) {
        return FoundRequest{at, i};
      }
    }
  }
  return std::nullopt;
}

std::size_t QuietBeginningAtEnd(const RequestClaim& claim, std::string_view input,
                               const std::vector<HeardRequest>& watched) {
  const std::string& heard = claim.heard;
  // The dialogue's input is what it has not taken of `heard`, whose end it
  // shares; a dialogue that made up input of its own is left alone.
  if (input.size() > heard.size() || heard.compare(heard.size() - input.size(), input.size(), input) != 0) return 0;
  // A beginning that does not start at a quiet start is a request text
  // inside what the control sends.
  for (std::size_t keep = RequestBeginningAtEnd(input, watched); keep > 0; --keep) {
    const std::size_t at = heard.size() - keep;
    if (at < claim.requestEnd) continue;
    const std::string_view beginning = input.substr(input.size() - keep);
    for (const HeardRequest& request : watched) {
      if (request.text.size() > keep && request.text.compare(0, keep, beginning) == 0 &&
          IsQuietStart(claim, heard.size(), at, request.quietMs)) {
        return keep;
      }
    }
  }
  return 0;
}

}  // namespace korv
