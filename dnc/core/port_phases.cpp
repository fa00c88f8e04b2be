#include "dnc/core/port_phases.h"

namespace korv {
namespace {

struct PhaseRow {
  int16_t number;
  std::uint64_t owners;
  std::uint64_t to;
  unsigned holds;
};

#define KORV_PORT_PHASE_NUMBER(id, number, ...) | (std::uint64_t{1} << number)
// Every phase some row names.
constexpr std::uint64_t kNamedPhases = 0 KORV_PORT_PHASES(KORV_PORT_PHASE_NUMBER);
#undef KORV_PORT_PHASE_NUMBER
static_assert((kNamedPhases & 1) == 0, "phase 0 is none: a NextPhase used twice, or a reply phase never set");

// Where a port may go from any phase: a transfer is finished, the machine
// is answered before the next step, a transfer is refused or abandoned, the
// port is let go. Failures and the dialogues' time-out steps take these
// (the scheduler runs a dialogue's time-out step in whatever phase the port
// waits in, also one the core serves).
constexpr std::uint64_t kEndings = Bits({kPhaseFinishUpload, kPhaseSendThenNext, kPhaseRefused, kPhaseRelease});

#define KORV_PORT_PHASE_ROW(id, number, owners, to, holds) PhaseRow{number, owners, (to) | kEndings, holds},
constexpr PhaseRow kPhaseRows[] = {KORV_PORT_PHASES(KORV_PORT_PHASE_ROW)};
#undef KORV_PORT_PHASE_ROW

constexpr bool RowsStayInTheSets() {
  for (const PhaseRow& row : kPhaseRows) {
    if (row.number < 1 || row.number > 63 || (row.owners & ~kAnyType) != 0 || (row.to & ~kNamedPhases) != 0) {
      return false;
    }
  }
  return true;
}
static_assert(RowsStayInTheSets(), "phases are 1 to 63, owners machine types, and every phase gone to has a row");

bool Owns(const PhaseRow& row, int16_t machineType) {
  return machineType >= 0 && machineType < kMachineTypeCount && (row.owners >> machineType & 1) != 0;
}

}  // namespace

bool PhaseTransitionAllowed(int16_t from, int16_t to) {
  if (from == to) return true;
  if (to < 1 || to > 63) return false;
  // A port may end its transfer from any phase, also one no row names.
  if ((kEndings >> to & 1) != 0) return true;
  for (const PhaseRow& row : kPhaseRows) {
    if (row.number == from && (row.to >> to & 1) != 0) return true;
  }
  return false;
}

bool PhaseNamedFor(int16_t machineType, int16_t phase) {
  for (const PhaseRow& row : kPhaseRows) {
    if (row.number == phase && Owns(row, machineType)) return true;
  }
  return false;
}

unsigned PhaseHolds(int16_t machineType, int16_t phase) {
  unsigned holds = kHoldsNothing;
  for (const PhaseRow& row : kPhaseRows) {
    if (row.number == phase && Owns(row, machineType)) holds |= row.holds;
  }
  return holds;
}

std::string PhaseFaultText(const PhaseFault& fault, const std::string& typeName) {
  return kPhaseFaultMark + typeName + " Port from Phase " + std::to_string(fault.from) + " to Phase " +
         std::to_string(fault.to) + ", Transfer Ended";
}

std::string BrokenPortText(int16_t phase, const std::string& typeName, const std::string& broken) {
  return kBrokenPortMark + typeName + " Port in Phase " + std::to_string(phase) + ", " + broken + ", Transfer Ended";
}

}  // namespace korv
