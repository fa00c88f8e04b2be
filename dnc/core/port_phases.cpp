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

// The rows folded by phase number, once, at compile time: a transition is
// checked at every change of a port's phase and a port against its phase
// at every change of its state, so neither walks the rows.
struct PhaseFolds {
  // Per phase number: where its rows may go, and the types they name.
  std::uint64_t to[64] = {};
  std::uint64_t owners[64] = {};
  // Per phase number and machine type: what its rows say holds there.
  unsigned holds[64][kMachineTypeCount] = {};
};

constexpr PhaseFolds FoldRows() {
  PhaseFolds folds;
  for (const PhaseRow& row : kPhaseRows) {
    folds.to[row.number] |= row.to;
    folds.owners[row.number] |= row.owners;
    for (int type = 0; type < kMachineTypeCount; ++type) {
      if ((row.owners >> type & 1) != 0) folds.holds[row.number][type] |= row.holds;
    }
  }
  return folds;
}

constexpr PhaseFolds kFolds = FoldRows();

bool IsPhaseNumber(int16_t phase) { return phase >= 1 && phase <= 63; }

bool IsMachineType(int16_t machineType) { return machineType >= 0 && machineType < kMachineTypeCount; }

}  // namespace

bool PhaseTransitionAllowed(int16_t from, int16_t to) {
  if (from == to) return true;
  if (!IsPhaseNumber(to)) return false;
  // A port may end its transfer from any phase, also one no row names.
  if ((kEndings >> to & 1) != 0) return true;
  return IsPhaseNumber(from) && (kFolds.to[from] >> to & 1) != 0;
}

bool PhaseNamedFor(int16_t machineType, int16_t phase) {
  return IsPhaseNumber(phase) && IsMachineType(machineType) && (kFolds.owners[phase] >> machineType & 1) != 0;
}

unsigned PhaseHolds(int16_t machineType, int16_t phase) {
  if (!IsPhaseNumber(phase) || !IsMachineType(machineType)) return kHoldsNothing;
  return kFolds.holds[phase][machineType];
}

std::string PhaseFaultText(const PhaseFault& fault, const std::string& typeName) {
  return kPhaseFaultMark + typeName + " Port from Phase " + std::to_string(fault.from) + " to Phase " +
         std::to_string(fault.to) + ", Transfer Ended";
}

std::string BrokenPortText(int16_t phase, const std::string& typeName, const std::string& broken) {
  return kBrokenPortMark + typeName + " Port in Phase " + std::to_string(phase) + ", " + broken + ", Transfer Ended";
}

}  // namespace korv
