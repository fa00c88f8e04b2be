// The scheduler: a tick walks the active ports round-robin, moving each
// one step on, and walks them again while that moves ports on; the core
// phases of sending and waiting for replies, machine recognition,
// time-outs and the re-entrancy monitor.
#include <new>
#include <utility>

#include "dnc/core/dnc_server.h"
#include "dnc/core/dnc_text.h"
#include "dnc/core/machine_types.h"
#include "dnc/core/port_files.h"
#include "platform/clock/clock.h"
#include "platform/comm/comm_control.h"
#include "platform/text/ansi_case.h"

namespace korv {

void DncServer::Start() {
  SetSchedulerRate(false);
  host_.ShowActivePorts();
}

void DncServer::SetSchedulerRate(bool busy) {
  int interval = busy ? kBusyIntervalMs : kIdleIntervalMs;
  if (timer_ != 0 && interval == intervalMs_) return;
  if (timer_ != 0) loop_.RemoveTimer(timer_);
  intervalMs_ = interval;
  timer_ = loop_.AddTimer(interval, true, [this] { Tick(); });
}

void DncServer::AddActivePort(int16_t port) {
  DncHostState& s = state_;
  if (!ValidPort(port) || s.ActiveCount >= kMaxPorts) return;
  s.ActivePorts[static_cast<size_t>(++s.ActiveCount)] = port;
  if (s.ActiveCount == 1) SetSchedulerRate(true);
  host_.PortActivated(port);
  host_.ShowActivePorts();
}

void DncServer::DeactivatePort(int16_t position) {
  DncHostState& s = state_;
  if (position < 1 || position > s.ActiveCount) return;
  int16_t n = s.ActivePorts[static_cast<size_t>(position)];
  PortRecord& p = port(n);
  // A transition refused on the way here goes with the port's transfer.
  if (std::optional<PhaseFault> fault = p.Phase.TakeFault()) ReportPortFault(n, PhaseFaultText(*fault, MachineTypeName(n)));
  // A port is let go only through its release phase, also when its
  // connection has gone.
  p.Phase = kPhaseRelease;
  // What the machine sent for its next request goes to the free port: the
  // request found among what the transfer left and what came while the
  // port was let go, or after a recognition that timed out, all that came
  // meanwhile.
  const bool yielding = p.Claim.state == ClaimState::kYielding;
  std::string nextRequest = yielding ? std::move(p.Claim.yielded) : NextRequestAtRelease(n);
  if (p.Claim.state == ClaimState::kOnTrial && !MovedFile(n)) LogRequestTakenAsAnswer(n, nextRequest);
  // A request that came after the dialogue's closing key press is the
  // line's next, with what followed it.
  if (std::string& afterKey = requestAfterKey_[static_cast<size_t>(n)]; !afterKey.empty()) {
    if (nextRequest.empty()) nextRequest = std::move(afterKey) + p.InputText + p.InputAfterRelease;
    afterKey.clear();
  }
  // A request the line went to is recognised with the quiet starts it came
  // with.
  MoveClaimOf(n, yielding ? ClaimState::kListening : ClaimState::kFree);
  const bool restOfUpload = DiscardingRestOfUpload(n);
  std::string heldInput;
  heldInput.swap(p.InputAfterRelease);
  if (p.TransferMode != kModeUnknown) heldInput.clear();
  KillFilter(n);
  if (p.FileNumber != kNoFile || files_[static_cast<size_t>(n)]) CloseTransferFile(n);
  if (s.OperatingMode == kOpSingle) {
    p.MachineType = kMachineDisabled;
    ApplyLineHandshaking(0, kMachineDisabled);
  }
  ShowPortActivity(n, "Idle");
  if (p.HoldsListing) {
    p.HoldsListing = false;
    if (s.ListingUsers > 0) --s.ListingUsers;
  }
  // A sign-on may have chosen another queue for the dialogue; the port
  // serves its configured queue again.
  p.QueueName = p.ConfiguredQueue;
  p.Timeout = 0;
  p.InputText.clear();
  p.OutputText.clear();
  p.FileNumber = kNoFile;
  p.EndingOnFault = false;
  p.Phase = kPhaseIdle;
  p.TransferMode = kModeInactive;
  for (int i = position; i < s.ActiveCount; ++i) s.ActivePorts[static_cast<size_t>(i)] = s.ActivePorts[static_cast<size_t>(i + 1)];
  s.ActivePorts[static_cast<size_t>(s.ActiveCount)] = 0;
  --s.ActiveCount;
  if (s.ActiveCount == 0) {
    SetSchedulerRate(false);
    host_.ShowStatus("Line is Idle, Waiting for Request.");
    host_.AllPortsIdle();
  }
  host_.ShowActivePorts();
  ResumeNextRequest(n, std::move(nextRequest), restOfUpload);
  if (heldInput.empty()) return;
  ReceivePortInput(n, heldInput);
  // What came while a timed-out recognition let the port go may fill its
  // input: it is recognised at once, before the end of the turn drops a
  // full input that holds no request.
  if (p.TransferMode == kModeUnknown && p.Phase == kPhaseIdle) DetectMachineType(n);
}

void DncServer::RegisterDialogue(int16_t machineType, ServePortFn serve) {
  if (ValidMachineType(machineType) && machineType != kMachineDisabled) dialogues_[static_cast<size_t>(machineType)] = serve;
}

void DncServer::DispatchPortProtocol(int16_t n) {
  if (!ValidPort(n)) return;
  int16_t type = port(n).MachineType;
  if (type == kMachineDisabled) {
    // A single line's recognition timed out: what came holds no request.
    if (state_.OperatingMode == kOpSingle) LogDiscardedInput(n, port(n).InputText.size(), "without a Request");
    port(n).Phase = kPhaseRelease;
    return;
  }
  if (!ValidMachineType(type)) return;
  if (ServePortFn serve = dialogues_[static_cast<size_t>(type)]) serve(*this, n);
}

std::string DncServer::GetMachineTypeText(int type, int mode) const { return korv::GetMachineTypeText(state_, type, mode); }

bool DncServer::PortTimedOut(int16_t n) const {
  if (!ValidPort(n)) return false;
  if (n == faultEndingPort_) return true;
  const float timeout = state_.Ports[static_cast<size_t>(n)].Timeout;
  if (timeout == 0) return false;
  const std::int64_t heardUntil = walkStartMs_ ? *walkStartMs_ : SteadyNowMs();
  const std::int64_t silentMs = heardUntil - state_.Ports[static_cast<size_t>(n)].TimerStartMs;
  // Equal is not yet a time-out.
  return static_cast<double>(silentMs) > static_cast<double>(timeout) * 1000.0;
}

std::int64_t DncServer::PortTimerElapsedMs(int16_t n) const {
  if (!ValidPort(n)) return 0;
  return SteadyNowMs() - state_.Ports[static_cast<size_t>(n)].TimerStartMs;
}

void DncServer::ResetPortTimer(int16_t n) {
  if (ValidPort(n)) port(n).TimerStartMs = SteadyNowMs();
}

void DncServer::ReportPortTimeout(int16_t n, const std::string& detail) {
  // A transfer ended on a fault of the server runs its dialogue's time-out
  // step, but no time-out happened: the fault's line is the port's log.
  if (!ValidPort(n) || n == faultEndingPort_) return;
  const PortRecord& p = port(n);
  std::string text;
  switch (p.TransferMode) {
    case -1: text = "Unexpected Timeout while Inactive"; break;
    case 0: text = "Determine Unknown Dialog Timeout"; break;
    case 1: text = "Timeout while receiving.. " + p.ProgramName; break;
    case 2: text = "Timeout while Transmitting.. " + p.ProgramName; break;
    case 3: text = "Timeout while Displaying Directory"; break;
    case 4: text = "Timeout while Deleteing a Tape"; break;
    case 5: text = "TimeOut while Machine Signing On"; break;
    case 6: text = "TimeOut while Machine Signing Off"; break;
    default: text = "Invalid Communications Mode Timeout"; break;
  }
  text += ", during Phase " + NumberText(p.Phase) + detail;
  std::string name = ValidMachineType(p.MachineType) ? state_.MachineTypeNames[p.MachineType] : std::string();
  host_.ShowStatus(name + " " + text);
  LogTransaction(n, text);
}

void DncServer::EnterMonitoredSection(int point) {
  if (point < 0 || point >= kMonitorPoints) return;
  int16_t count = ++state_.MonitorCounts[static_cast<size_t>(point)];
  if (count > 1) {
    host_.Beep();
    LogTransaction(-1, "**** SYSMON: Re-Entrant Code Detected. (Point:" + NumberText(point) + " Count:" +
                           NumberText(count) + ")");
  }
}

void DncServer::LeaveMonitoredSection(int point) {
  if (point < 0 || point >= kMonitorPoints) return;
  int16_t before = state_.MonitorCounts[static_cast<size_t>(point)]--;
  if (before - 1 > 0) {
    LogTransaction(-1, "**** SYSMON: Re-Entrant Code Recovered. (Point:" + NumberText(point) + " Count:" +
                           NumberText(before) + ")");
  }
}

void DncServer::ServeOnce(int16_t n) {
  PortRecord& p = port(n);
  int16_t phaseBefore = p.Phase;
  switch (p.Phase) {
    case kPhaseIdle:
      p.Timeout = kDetectTimeoutSeconds;
      DetectMachineType(n);
      break;
    case kPhaseStartTransfer: StartPortTransfer(n); break;
    case kPhaseFinishUpload: FinishUpload(n); break;
    case kPhaseSendLine: SendTapeLine(n); break;
    case kPhaseSendAgain: SendAgain(n); break;
    case kPhaseAwaitReply: AwaitLineReply(n); break;
    case kPhaseReceiveLines: ReceiveUploadLines(n); break;
    case kPhaseSendThenNext: SendThenContinue(n); break;
    case kPhaseRelease: {
      // The port's own position in the active list.
      for (int16_t i = 1; i <= state_.ActiveCount; ++i) {
        if (state_.ActivePorts[static_cast<size_t>(i)] == n) {
          DeactivatePort(i);
          break;
        }
      }
      break;
    }
    case kPhaseOpenUpload: OpenUploadFile(n); break;
    case kPhaseSendAwaitReply: SendAndAwaitReply(n); break;
    default: DispatchPortProtocol(n); break;
  }
  if (p.Phase != phaseBefore) progress_ = true;
}

void DncServer::Tick() {
  tickEndsMs_ = loop_.NowMs() + kTickBudgetMs;
  WalkActivePorts();
}

void DncServer::WalkActivePorts() {
  DncHostState& s = state_;
  EnterMonitoredSection(kMonitorTick);
  // What every machine sent until now has been taken in (the loop serves
  // its lines before its timers): the ports' silence is judged up to here.
  walkStartMs_ = SteadyNowMs();
  if (s.ActiveCount > 0) {
    if (s.ActiveIndex < 1 || s.ActiveIndex > s.ActiveCount) s.ActiveIndex = 1;
    progress_ = false;
    for (;;) {
      int16_t n = s.ActivePorts[static_cast<size_t>(s.ActiveIndex)];
      try {
        // A fault the operator's commands made since the port's last turn
        // is ended first; every step is checked.
        EndOnPortFault(n);
        // A dialogue on trial gives the line to a request at a quiet start,
        // and does not get the beginning of one for its turn; a port being
        // let go is no dialogue's turn.
        const bool yielded = YieldToRequestAtQuietStart(n);
        const std::string withheld =
            yielded || port(n).Phase == kPhaseRelease ? std::string() : WithholdBeginning(n);
        ServeOnce(n);
        GiveBackWithheld(n, withheld);
        EndOnPortFault(n);
        // The dialogue handles a time-out of whatever phase the port is
        // in, also when the step just released it.
        if (PortTimedOut(n) && !EndRestOfUpload(n)) {
          DispatchPortProtocol(n);
          EndOnPortFault(n);
        }
        AfterPortTurn(n);
        EndOnPortFault(n);
      } catch (const std::bad_alloc&) {
        EndTransfer(n, TransferEnd::kOutOfMemory, kOutOfMemoryTransferText + port(n).ProgramName);
      }
      // A port whose output waits for room keeps a serial line it shares
      // with other ports until its output is out. A TCP port's connection
      // is its own: its machine holding it (reading nothing more) holds
      // back no other machine.
      int16_t phase = port(n).Phase;
      bool keepsLine = s.OperatingMode != kOpTwin && !socketOf(n) && port(n).TransferMode != kModeInactive &&
                       (phase == kPhaseSendAgain || phase == kPhaseSendThenNext);
      if (!keepsLine) {
        ++s.ActiveIndex;
        if (s.ActiveIndex > s.ActiveCount) s.ActiveIndex = 1;
        if (s.ActiveIndex != 1) continue;
      }
      break;
    }
    // The tick walks again, once the loop has run the events that are
    // ready, while its walks move ports on. Ports that all wait for their
    // machines are walked at the next tick, or at once when one of them
    // hears from its machine.
    if (s.ActiveCount > 0 && progress_ && loop_.NowMs() < tickEndsMs_) WalkAgainSoon(false);
  }
  if (s.ActiveCount == 0) {
    host_.ShowActivePorts();
    CountTowardsSystemCheck();
  }
  walkStartMs_.reset();
  LeaveMonitoredSection(kMonitorTick);
  if (!EqualsNoCase(s.SwitchType[0], "WIFI") && comm_[0] && comm_[0]->PortOpen() && comm_[0]->InBufferCount() > 0) {
    ReadCommInput(0);
  }
}

void DncServer::AfterPortTurn(int16_t n) {
  if (TapeReadStopped(n)) FailDownloadAtStoppedRead(n);
  PortRecord& p = port(n);
  // The dialogue had its turn and left a full input. While a request is
  // recognised none of it is one (it would have been found), but its end
  // may begin one whose rest is still to come; otherwise, without a line
  // end (or the end of a block, where the control sends blocks) in it, none
  // of it can form a line. Input that holds lines waits for the dialogue to
  // take them, and the machine is held back meanwhile.
  if (p.InputText.size() >= kMaxPortInput) {
    const char* lineEnds = MachineTypeHas(p.MachineType, kEtbBlocks) ? "\r\n\x17" : "\r\n";
    if (p.Phase == kPhaseIdle) {
      p.InputText.erase(0, p.InputText.size() - RequestBeginningAtEnd(n));
      DiscardPortInput(n);
    } else if (p.InputText.find_first_of(lineEnds) == std::string::npos) {
      p.InputText.clear();
      DiscardPortInput(n);
    }
  }
  // A port being let go takes what its machine sent meanwhile once it is
  // free.
  if (p.TransferMode != kModeInactive && p.Phase == kPhaseRelease) return;
  TakeWaitingInput(n);
}

void DncServer::WalkAgainSoon(bool newTick) {
  if (newTick) tickWoken_ = true;
  if (againTimer_ != 0) return;
  againTimer_ = loop_.AddTimer(0, false, [this] {
    againTimer_ = 0;
    const bool woken = std::exchange(tickWoken_, false);
    // With no port active the ticks of the timer alone count the time.
    if (state_.ActiveCount == 0) return;
    if (woken) {
      Tick();
    } else {
      WalkActivePorts();
    }
  });
}

void DncServer::WakeScheduler() {
  if (state_.ActiveCount > 0) WalkAgainSoon(true);
}

void DncServer::CountTowardsSystemCheck() {
  DncHostState& s = state_;
  // The reload a check's loop-back tests held back waits for a tick with no
  // port active.
  if (reloadAfterCheck_ && s.ActiveCount == 0) {
    reloadAfterCheck_ = false;
    UnloadSockets();
    LoadDncConfiguration();
  }
  if (s.AutoCheckInterval <= 0 || s.CheckElapsed <= 0) return;
  s.CheckElapsed += intervalMs_;
  if (s.CheckElapsed <= s.AutoCheckInterval * 60000) return;
  s.CheckElapsed = 0;
  if (systemCheck_) systemCheck_(true);
  if (EqualsNoCase(s.SwitchType[0], "WIFI")) {
    if (s.ActiveCount == 0) {
      UnloadSockets();
      LoadDncConfiguration();
    } else {
      reloadAfterCheck_ = true;
    }
  }
  s.CheckElapsed = 1;
}

void DncServer::SendAgain(int16_t n) {
  if (!SendPortOutput(n)) return;
  progress_ = true;
  AfterLineSent(n);
}

void DncServer::AfterLineSent(int16_t n) {
  PortRecord& p = port(n);
  if (MachineTypeHas(p.MachineType, kFramedLines)) {
    p.Phase = kPhaseRtuLineSent;
  } else if (MachineTypeHas(p.MachineType, kNoLineReply)) {
    p.Phase = kPhaseSendLine;
  } else {
    p.Phase = kPhaseAwaitReply;
  }
}

namespace {

// A reply text found in the input; an empty text is found in any input
// that is not empty, so a type without a negative reply takes any other
// answer as negative.
bool HasReply(const std::string& input, const std::string& reply) {
  return reply.empty() ? !input.empty() : input.find(reply) != std::string::npos;
}

}  // namespace

const std::array<std::string, 2>& DncServer::LineReplies(int16_t n) const {
  int16_t type = state_.Ports[static_cast<size_t>(n)].MachineType;
  return state_.ReplyTexts[static_cast<size_t>(ValidMachineType(type) ? type : int16_t{kMachineDisabled})];
}

void DncServer::AwaitLineReply(int16_t n) {
  PortRecord& p = port(n);
  const auto& replies = LineReplies(n);
  if (replies[0].empty()) {
    // Nothing to wait for. What the machine said meanwhile (a Messer's
    // request to stop) is left for the dialogue's framing of the next line.
    p.Phase = kPhaseSendLine;
  } else if (p.InputText.find(replies[0]) != std::string::npos) {
    p.InputText.clear();
    ResetPortTimer(n);
    p.Phase = kPhaseSendLine;
  } else if (HasReply(p.InputText, replies[1])) {
    p.InputText.clear();
    ResetPortTimer(n);
    ++p.ErrorCount;
    p.Phase = kPhaseNegativeReply;
  } else if (MachineTypeHas(p.MachineType, kEotRefusesLine) && p.InputText.find('\x04') != std::string::npos) {
    p.Phase = kPhaseRefused;
  }
}

void DncServer::SendThenContinue(int16_t n) {
  PortRecord& p = port(n);
  if (!SendPortOutput(n)) return;
  progress_ = true;
  p.Phase = p.NextPhase;
  p.NextPhase = 0;
  p.FailPhase = 0;
}

void DncServer::SendAndAwaitReply(int16_t n) {
  PortRecord& p = port(n);
  if (!p.OutputText.empty()) {
    if (SendPortOutput(n)) {
      p.OutputText.clear();
      progress_ = true;
    }
    return;
  }
  const auto& replies = LineReplies(n);
  bool changed = false;
  if (HasReply(p.InputText, replies[0])) {
    p.InputText.clear();
    p.Phase = p.NextPhase;
    changed = true;
  } else if (HasReply(p.InputText, replies[1])) {
    p.InputText.clear();
    p.Phase = p.FailPhase;
    changed = true;
  }
  if (changed) {
    // A reply is input the dialogue takes: its clock starts again.
    ResetPortTimer(n);
    p.NextPhase = 0;
    p.FailPhase = 0;
  }
}

void DncServer::ShowPortActivity(int16_t n, const std::string& text) {
  const DncHostState& s = state_;
  if (!ValidPort(n)) return;
  int line = LineOf(n);
  int local = n - s.PortCount[0] * line;
  if (s.OperatingMode == kOpMulti || s.OperatingMode == kOpDualMulti) {
    const PortRecord& p = port(n);
    std::string name = ValidMachineType(p.MachineType) ? s.MachineTypeNames[p.MachineType] : std::string();
    std::string row = PadRight(ZeroPadded(local, 3) + " " + PadRight(name, 8) + " " + p.Address + " " + text, 50);
    host_.SetMultiplexerRow(line, local - 1, row);
  } else if (s.OperatingMode == kOpTwin) {
    host_.ShowLineActivity(line, text);
  }
}

}  // namespace korv

namespace korv {

namespace {
constexpr float kManualSendTimeout = 60;
constexpr float kManualReceiveTimeout = 300;
}  // namespace

void DncServer::StartManualSend(const std::string& job, const std::string& queue) {
  PortRecord& p = port(1);
  // The operator's transfer is no request the line recognised.
  MoveClaimOf(1, ClaimState::kFree);
  p.MachineType = kMachineManual;
  state_.DefaultQueues[kMachineManual] = queue;
  p.ProgramName = job;
  p.Timeout = kManualSendTimeout;
  ResetPortTimer(1);
  p.Phase = kPhaseStartTransfer;
  bool idle = p.TransferMode == kModeInactive;
  p.TransferMode = kModeTransmitting;
  if (idle) AddActivePort(1);
}

void DncServer::StartManualReceive(const std::string& path) {
  PortRecord& p = port(1);
  MoveClaimOf(1, ClaimState::kFree);
  p.MachineType = kMachineManual;
  state_.DefaultQueues[kMachineManual].clear();
  p.ProgramName = path;
  p.Timeout = kManualReceiveTimeout;
  ResetPortTimer(1);
  p.Phase = kPhaseStartTransfer;
  bool idle = p.TransferMode == kModeInactive;
  p.TransferMode = kModeReceiving;
  if (idle) AddActivePort(1);
}

void DncServer::FinishManualReceive() {
  PortRecord& p = port(1);
  if (p.TransferMode == kModeReceiving && p.MachineType == kMachineManual) p.Phase = kPhaseFinishUpload;
}

}  // namespace korv
