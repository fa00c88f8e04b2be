#pragma once
// The built-in machine-type table, made from the rows of
// machine_type_table.h: display names, default job queues, the request
// texts that open a dialogue, the reply texts that acknowledge a sent line,
// and the traits by which the core serves a type's lines.
#include <array>
#include <string_view>

#include "dnc/core/dnc_state.h"

namespace korv {

// The request text of a transfer mode a machine type does not offer.
inline constexpr std::string_view kUnavailable = "Unavailable";

// What the core does differently for a machine type's lines.
enum MachineTraits : unsigned {
  kNoMachineTraits = 0,
  // Its default queue may be changed by the key JobQName in the section of
  // its name.
  kQueueSetting = 1u << 0,
  // The control takes DC1 and DC3 as data: its line cannot run XON/XOFF.
  kRawLine = 1u << 1,
  // On a multiplexer its characters below 32 travel escaped (ESC, c + 64).
  kEscapeCoded = 1u << 2,
  // An EOT while a line waits for its reply refuses the transfer.
  kEotRefusesLine = 1u << 3,
  // A sent line waits for no reply: the next goes at once.
  kNoLineReply = 1u << 4,
  // The dialogue frames each sent line, and the end of a transfer, itself.
  kFramedLines = 1u << 5,
  // Its control sends blocks ended by ETB and a check character, not lines.
  kEtbBlocks = 1u << 6,
};

struct MachineTypeRow {
  std::string_view name;
  std::string_view queue;
  std::array<std::string_view, kTransferModeCount> requests;  // modes 1 to 6
  std::string_view positive;
  std::string_view negative;
  unsigned traits;
};

// The row of machine type `type`, which must be a machine type
// (ValidMachineType).
const MachineTypeRow& MachineTypeRowOf(int type);

// Fills MachineTypeNames, DefaultQueues, RequestTexts and ReplyTexts.
void FillMachineTypeTable(DncHostState& state);

// True when `type` is a machine type whose row has `trait`; false for a
// number that is no machine type.
bool MachineTypeHas(int type, MachineTraits trait);

// The request text of `type` for transfer mode `mode` (1 to 6), cut at its
// first backslash; empty for a type or mode out of range.
std::string GetMachineTypeText(const DncHostState& state, int type, int mode);

}  // namespace korv
