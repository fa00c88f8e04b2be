// What a machine sends that no dialogue takes: input past the port's room,
// dropped with one log line per burst; the rest of an upload the port
// refused, which goes with that refusal; and input that comes while a port
// is let go, which belongs to the machine's next request. None of them may
// cost the machine the request it sends next, wherever that request falls.
#include <algorithm>

#include "dnc/core/dnc_server.h"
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
  std::optional<std::int64_t>& last = lastDiscardMs_[static_cast<size_t>(n)];
  if (!last || now - *last >= kInputBurstGapMs) {
    LogTransaction(n, "Input Discarded, No Request or Line in " + std::to_string(kMaxPortInput) + " Characters");
  }
  last = now;
}

void DncServer::DiscardRestOfUpload(int16_t n) {
  if (ValidPort(n)) refusedUploadHeardMs_[static_cast<size_t>(n)] = loop_.NowMs();
}

bool DncServer::DiscardingRestOfUpload(int16_t n) const {
  if (!ValidPort(n)) return false;
  const std::optional<std::int64_t>& heard = refusedUploadHeardMs_[static_cast<size_t>(n)];
  return heard && loop_.NowMs() - *heard <= kRestOfUploadQuietMs;
}

bool DncServer::HeardRestOfUpload(int16_t n) {
  if (!ValidPort(n)) return false;
  const bool rest = DiscardingRestOfUpload(n);
  std::optional<std::int64_t>& heard = refusedUploadHeardMs_[static_cast<size_t>(n)];
  if (rest) {
    heard = loop_.NowMs();
  } else {
    heard.reset();
  }
  return rest;
}

bool DncServer::EndRestOfUpload(int16_t n) {
  PortRecord& p = port(n);
  std::optional<std::int64_t>& heard = refusedUploadHeardMs_[static_cast<size_t>(n)];
  if (!heard || p.Phase != kPhaseIdle) return false;
  heard.reset();
  p.Timeout = 0;
  p.Phase = kPhaseRelease;
  return true;
}

std::vector<DncServer::HeardRequest> DncServer::RequestsHeardOn(int16_t n) const {
  const DncHostState& s = state_;
  const PortRecord& p = s.Ports[static_cast<size_t>(n)];
  std::vector<HeardRequest> requests;
  std::vector<int16_t> types;
  if (s.OperatingMode == kOpSingle) {
    types.assign(s.DetectPriority.begin() + 1, s.DetectPriority.end());
  } else {
    types.push_back(p.MachineType);
  }
  for (int16_t type : types) {
    if (!ValidMachineType(type)) continue;
    for (int16_t mode = 1; mode <= kTransferModeCount; ++mode) {
      std::string text = GetMachineTypeText(type, mode);
      // An empty request text would capture every input.
      if (!text.empty()) requests.push_back({type, mode, std::move(text)});
    }
  }
  return requests;
}

size_t DncServer::RequestBeginningAtEnd(int16_t n) const {
  const std::string& input = state_.Ports[static_cast<size_t>(n)].InputText;
  size_t longest = 0;
  for (const HeardRequest& request : RequestsHeardOn(n)) {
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

bool DncServer::HoldInputAfterRelease(int16_t n, const std::string& text) {
  const PortRecord& p = port(n);
  if (p.TransferMode != kModeUnknown || p.Phase != kPhaseRelease) return false;
  std::string& held = inputAfterRelease_[static_cast<size_t>(n)];
  held += text;
  // As in the port's input, the newest is kept.
  if (held.size() > kMaxPortInput) held.erase(0, held.size() - kMaxPortInput);
  WakeScheduler();
  return true;
}

void DncServer::DeliverInputAfterRelease(int16_t n) {
  std::string held;
  held.swap(inputAfterRelease_[static_cast<size_t>(n)]);
  if (!held.empty()) AppendPortInput(n, held);
}

}  // namespace korv
