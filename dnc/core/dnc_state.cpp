#include "dnc/core/dnc_state.h"

namespace korv {

void ResetPortToIdle(PortRecord& port) {
  port.TransferMode = kModeInactive;
  port.Phase.Reset(kPhaseIdle);
  port.NextPhase = 0;
  port.FailPhase = 0;
  port.ProtocolCounter = 0;
  port.ProtocolStep = 0;
  port.ErrorCount = 0;
  port.FileNumber = kNoFile;
  port.BlockCount = 0;
  port.LineCount = 0;
  port.ProtocolLong = 0;
  port.Checksum = 0;
  port.TimerStartMs = 0;
  port.Timeout = 0;
  port.ProgramName.clear();
  port.OutputText.clear();
  port.InputText.clear();
  port.ReceivedText.clear();
  port.EscapePending = 0;
  port.EndingOnFault = false;
}

}  // namespace korv
