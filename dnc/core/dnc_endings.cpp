// How a port's transfer ends before its dialogue brings it to its end, in
// one place for every cause, and the faults of the server that end one: a
// phase change the table refused, a port in a state its phase does not
// allow.
#include "dnc/core/transfer_endings.h"

#include "dnc/core/dnc_server.h"
#include "dnc/core/port_files.h"
#include "platform/process/program_fault.h"

namespace korv {

EndingRule EndingRuleOf(DncServer::TransferEnd cause) {
  using E = DncServer::TransferEnd;
  switch (cause) {
    case E::kAbandoned: return {true, false, false, false, EndingRule::kRelease};
    case E::kLinkDropped: return {true, false, true, true, EndingRule::kReleaseNow};
    case E::kRefusedPhase:
    case E::kBrokenPort: return {false, false, false, false, EndingRule::kTimeOutStep};
    case E::kOutOfMemory: return {true, true, true, true, EndingRule::kRelease};
    case E::kTapeUnreadable: return {true, false, false, true, EndingRule::kRelease};
    case E::kUploadFailed: return {false, true, false, false, EndingRule::kDialogueRefuses};
  }
  return {true, false, false, true, EndingRule::kRelease};
}

std::string DncServer::MachineTypeName(int16_t n) const {
  const int16_t type = state_.Ports[static_cast<size_t>(ValidPort(n) ? n : 0)].MachineType;
  return ValidMachineType(type) ? state_.MachineTypeNames[static_cast<size_t>(type)] : std::string();
}

void DncServer::ReportPortFault(int16_t n, const std::string& text) {
  LogTransaction(n, text);
  ReportProgramFault(PortPrefix(n) + text);
}

void DncServer::EndTransfer(int16_t n, TransferEnd cause, const std::string& text) {
  if (!ValidPort(n)) return;
  PortRecord& p = port(n);
  const EndingRule rule = EndingRuleOf(cause);
  if (rule.shown) host_.ShowStatus(text);
  if (cause == TransferEnd::kRefusedPhase || cause == TransferEnd::kBrokenPort) {
    ReportPortFault(n, text);
  } else {
    LogTransaction(n, text);
  }
  if (p.TransferMode == kModeInactive && rule.then == EndingRule::kTimeOutStep) {
    // A fault on a port with no transfer: it is idle again, as it should
    // have been.
    KillFilter(n);
    CloseTransferFile(n);
    p.Phase.Reset(kPhaseIdle);
    return;
  }
  // An upload that failed is refused whatever the transfer's mode (an
  // RTU/BTR upload runs on its control's link).
  if (rule.dropRestOfUpload && (p.TransferMode == kModeReceiving || cause == TransferEnd::kUploadFailed)) {
    DiscardRestOfUpload(n);
  }
  if (rule.dropInput) {
    p.InputText.clear();
    p.InputAfterRelease.clear();
    p.ReceivedText.clear();
  }
  if (rule.dropOutput) p.OutputText.clear();
  switch (rule.then) {
    case EndingRule::kTimeOutStep:
      if (!p.EndingOnFault) {
        // The file stays open for the step, which may store the upload.
        p.EndingOnFault = true;
        const int16_t phase = p.Phase;
        faultEndingPort_ = n;
        DispatchPortProtocol(n);
        faultEndingPort_ = 0;
        std::optional<PhaseFault> fault = p.Phase.TakeFault();
        if (!fault && p.Phase != phase) return;
        if (fault) ReportPortFault(n, PhaseFaultText(*fault, MachineTypeName(n)));
      }
      p.OutputText.clear();
      break;
    case EndingRule::kDialogueRefuses:
      // The lines the dialogue took from the input and the upload did not
      // come to may hold the machine's next request, for the port to find
      // it when it is let go.
      ReturnTakenLines(n);
      break;
    case EndingRule::kRelease:
    case EndingRule::kReleaseNow: break;
  }
  KillFilter(n);
  CloseTransferFile(n);
  if (rule.then == EndingRule::kDialogueRefuses) {
    p.Phase = kPhaseRefused;
    return;
  }
  p.Phase = kPhaseRelease;
  if (rule.then != EndingRule::kReleaseNow) return;
  for (int16_t pos = 1; pos <= state_.ActiveCount; ++pos) {
    if (state_.ActivePorts[static_cast<size_t>(pos)] == n) {
      DeactivatePort(pos);
      return;
    }
  }
}

std::string DncServer::BrokenPortState(int16_t n) const {
  const DncHostState& s = state_;
  const PortRecord& p = s.Ports[static_cast<size_t>(n)];
  const PortFile* file = files_[static_cast<size_t>(n)].get();
  const bool listed = IsActiveListed(n);
  if (listed != (p.TransferMode != kModeInactive)) {
    return listed ? "Active without a Transfer Mode" : "Transfer Mode " + std::to_string(p.TransferMode) + " while Inactive";
  }
  if (p.TransferMode == kModeInactive && p.Phase != kPhaseIdle) return "Inactive out of Idle";
  if ((p.FileNumber != kNoFile) != (file != nullptr)) {
    return file ? "File open without its Number" : "File Number " + std::to_string(p.FileNumber) + " without a File";
  }
  if (!PhaseNamedFor(p.MachineType, p.Phase)) return "a Phase no Dialogue of its Type has";
  const unsigned holds = PhaseHolds(p.MachineType, p.Phase);
  if ((holds & kNoTransferYet) != 0 && p.TransferMode > kModeUnknown) {
    return "Transfer Mode " + std::to_string(p.TransferMode) + " before a Request";
  }
  if ((holds & kFileOpen) != 0 && !file) return "no File open";
  if ((holds & kUploadOpenWhileReceiving) != 0 && p.TransferMode == kModeReceiving && !(file && file->upload)) {
    return "Receiving without an Upload File";
  }
  const bool tapeOpen = file && file->file && !file->upload;
  if ((holds & kTapeOpenWhileSending) != 0 && p.TransferMode == kModeTransmitting && !tapeOpen) {
    return "Sending without a Tape";
  }
  return {};
}

bool DncServer::IsActiveListed(int16_t n) const {
  const DncHostState& s = state_;
  if (s.ActiveIndex >= 1 && s.ActiveIndex <= s.ActiveCount && s.ActivePorts[static_cast<size_t>(s.ActiveIndex)] == n) {
    return true;
  }
  for (int16_t pos = 1; pos <= s.ActiveCount; ++pos) {
    if (s.ActivePorts[static_cast<size_t>(pos)] == n) return true;
  }
  return false;
}

bool DncServer::EndOnPortFault(int16_t n) {
  PortRecord& p = port(n);
  bool ended = false;
  if (std::optional<PhaseFault> fault = p.Phase.TakeFault()) {
    progress_ = true;
    EndTransfer(n, TransferEnd::kRefusedPhase, PhaseFaultText(*fault, MachineTypeName(n)));
    ended = true;
  }
  // A port whose checks would read what they read at one of its last two
  // clean checks passes them again: a dialogue sending its tape, a line
  // and its reply after another, leaves them as they were.
  CheckedInputs& checked = checked_[static_cast<size_t>(n)];
  const PortCheckInputs inputs =
      PortCheckInputsOf(p, files_[static_cast<size_t>(n)].get(), IsActiveListed(n), state_.OperatingMode == kOpSingle);
  if (checked[0] == inputs || checked[1] == inputs) return ended;
  if (!ended) {
    if (const std::string broken = BrokenPortState(n); !broken.empty()) {
      progress_ = true;
      EndTransfer(n, TransferEnd::kBrokenPort, BrokenPortText(p.Phase, MachineTypeName(n), broken));
      ended = true;
    }
  }
  // The claim on the port's line is checked as the port is.
  const bool claimHolds = CheckClaim(n);
  // After a fault the port is checked anew at its next step.
  checked = !ended && claimHolds ? CheckedInputs{inputs, checked[0]} : CheckedInputs{};
  return ended;
}

}  // namespace korv
