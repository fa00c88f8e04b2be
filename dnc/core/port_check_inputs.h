#pragma once
// What the checks of a port read after its steps: the port against its
// phase (DncServer::BrokenPortState) and its claim on the line
// (ClaimBreach). Both are pure functions of these inputs, so a port whose
// inputs are as they were at its last clean check would pass again: the
// scheduler checks a port where its state changes, not on every tape line
// its dialogue sends.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "dnc/core/dnc_state.h"
#include "dnc/core/port_files.h"

namespace korv {

// The fields are laid out without padding, so that two sets compare as
// bytes: a port is compared at every step, and checked only on a change.
struct PortCheckInputs {
  // The port's input, and its claim: every scalar and size the claim's
  // check reads. What the claim holds only grows, shrinks or is cut, each
  // of which moves one of these; the newest quiet start stands for their
  // order, which is kept by appending.
  std::uint64_t inputSize = 0;
  std::uint64_t received = 0;
  std::uint64_t quietStarts = 0;
  std::uint64_t newestQuietStart = 0;
  std::uint64_t watched = 0;
  std::uint64_t heard = 0;
  std::uint64_t requestEnd = 0;
  std::uint64_t cut = 0;
  std::uint64_t withheld = 0;
  std::uint64_t yielded = 0;
  std::int16_t transferMode = 0;
  std::int16_t phase = 0;
  std::int16_t machineType = 0;
  std::int16_t fileNumber = 0;
  std::int16_t claimType = 0;
  ClaimState claimState = ClaimState::kFree;
  bool lastInput = false;
  bool listed = false;    // on the active list
  bool file = false;      // the server holds a file for it
  bool fileOpen = false;  // a tape open in that file
  bool upload = false;
  bool singleLine = false;
  // Fills the record to its alignment, always zero.
  std::uint8_t filler[7] = {};

  bool operator==(const PortCheckInputs& other) const { return std::memcmp(this, &other, sizeof other) == 0; }
};
static_assert(std::has_unique_object_representations_v<PortCheckInputs>, "inputs that compare as bytes have no padding");

// The inputs of the checks of port `p`, whose file the server holds as
// `file` (null for none).
inline PortCheckInputs PortCheckInputsOf(const PortRecord& p, const PortFile* file, bool listed, bool singleLine) {
  PortCheckInputs in;
  in.listed = listed;
  in.transferMode = p.TransferMode;
  in.phase = p.Phase;
  in.machineType = p.MachineType;
  in.fileNumber = p.FileNumber;
  in.file = file != nullptr;
  in.fileOpen = file && file->file;
  in.upload = file && file->upload;
  in.singleLine = singleLine;
  in.inputSize = p.InputText.size();
  const RequestClaim& claim = p.Claim;
  in.claimState = claim.state;
  in.claimType = claim.type;
  in.lastInput = claim.lastInputMs.has_value();
  in.received = claim.received;
  in.quietStarts = claim.quietStarts.size();
  in.newestQuietStart = claim.quietStarts.empty() ? 0 : claim.quietStarts.back().offset;
  in.watched = claim.watched.size();
  in.heard = claim.heard.size();
  in.requestEnd = claim.requestEnd;
  in.cut = claim.cut;
  in.withheld = claim.withheld;
  in.yielded = claim.yielded.size();
  return in;
}

}  // namespace korv
