#include "dnc/core/name_phase.h"

#include "dnc/core/machine_type_ids.h"
#include "dnc/core/port_phases.h"

namespace korv {

bool OpensNamePhase(int16_t type, int16_t mode) {
  if (type < 0 || type >= kMachineTypeCount || (kNamingTypes & (std::uint64_t{1} << type)) == 0) return false;
  if (mode == kModeReceiving || mode == kModeTransmitting || mode == kModeDeleting) return true;
  // A Messer's and a terminal's sign-on lead the person at the control to
  // the name of a download.
  return mode == kModeSigningOn && (type == kMachineMesser || type == kMachineTerminal);
}

bool TakingProgramName(const PortRecord& port) {
  const int16_t phase = port.Phase;
  if (phase == kPhaseRecognised || phase == kPhaseTakeName || phase == kPhaseSignOnLine) return true;
  return phase == kPhaseSendThenNext && port.NextPhase == kPhaseTakeName;
}

}  // namespace korv
