/*
 * Checks that the configured paths exist, then puts the loop-back ports to work on the scheduler
 * and, for a manual check, collects their results from a repeating timer. Run returns before the
 * tests are over: the dialogue leaves each outcome in the server's LoopbackStatus, and
 * ReportFinishedPorts reads it from there. The Check button and watch_ together keep a second
 * check out until EndManualCheck enables the button again. An automatic check waits for no
 * results, so its button comes back at once.
 */
#include "dnc/check/system_check.h"

#include <filesystem>
#include <system_error>

#include "dnc/core/dnc_server.h"
#include "dnc/core/dnc_text.h"
#include "formshared/text_procedures.h"
#include "jobqueue/store/program_path.h"
#include "platform/profile/profile.h"
#include "platform/text/ansi_case.h"

namespace korv {
namespace {

constexpr const char* kCrLf = "\r\n";
// Serves both as the default for a missing key and as a value that may be written to end the list.
constexpr const char* kEndOfPaths = "End";
// How often a manual check looks for finished loop-back tests.
constexpr int kWatchMs = 50;

// A path that cannot be resolved, or whose lookup ends in an error, counts as not found; nothing
// is thrown.
bool PathExists(const std::string& path) {
  std::optional<std::filesystem::path> host = ResolveProgramPath(path);
  std::error_code ec;
  return host && std::filesystem::exists(*host, ec);
}

}  // namespace

SystemCheck::SystemCheck(DncServer& server, SystemCheckHost& host) : server_(server), host_(host) {}

// The timer's callback holds this object's address, so it must not outlive the object.
SystemCheck::~SystemCheck() {
  if (watch_ != 0) server_.loop().RemoveTimer(watch_);
}

bool SystemCheck::Run(bool automatic) {
  server_.EnterMonitoredSection(kMonitorSystemCheck);
  const bool runs = host_.CheckEnabled() && watch_ == 0;
  if (runs) {
    host_.SetCheckEnabled(false);
    if (!automatic) host_.AppendResult(std::string("Testing System Path(s) and File(s)...") + kCrLf + kCrLf);
    CheckPaths(automatic);
    if (!automatic) {
      host_.AppendResult(std::string(kCrLf) + "Testing Loopback Port(s) and System Timer..." + kCrLf + kCrLf);
    }
    std::vector<int16_t> started = StartLoopbackTests();
    if (automatic) {
      host_.SetCheckEnabled(true);
    } else if (started.empty()) {
      host_.AppendResult(std::string("    No Loopback Ports, Loopback and Timer Tests Omitted.") + kCrLf);
      EndManualCheck();
    } else {
      reportPorts_ = std::move(started);
      nextReport_ = 0;
      timerWorks_ = false;
      watch_ = server_.loop().AddTimer(kWatchMs, true, [this] { ReportFinishedPorts(); });
    }
  }
  server_.LeaveMonitoredSection(kMonitorSystemCheck);
  return runs;
}

void SystemCheck::CheckPaths(bool automatic) {
  const std::string& file = server_.state().SettingsFile;
  int found = 0;
  // The numbers must run without a gap: with CheckPath1 and CheckPath3 but no CheckPath2, only the
  // first is looked at.
  for (int n = 1;; ++n) {
    std::string path = GetPrivateProfileString("SystemCheck", "CheckPath" + std::to_string(n), kEndOfPaths, file);
    if (path.size() > 255) path.resize(255);
    path = TrimApiBuffer(path);
    if (path == kEndOfPaths) break;
    ++found;
    if (!automatic) host_.AppendResult("    " + UpperAnsi(path) + " ");
    if (PathExists(path)) {
      if (!automatic) host_.AppendResult(std::string("...Found.") + kCrLf);
      continue;
    }
    server_.LogTransaction(-1, std::string("**** ") + (automatic ? "Auto" : "Manual") + " System Check, " + path +
                                   " Not Found. (" + NumberText(n) + ")");
    if (!automatic) host_.AppendResult(std::string("...NOT FOUND.") + kCrLf);
  }
  if (found == 0 && !automatic) host_.AppendResult(std::string("    None Specified.") + kCrLf);
}

std::vector<int16_t> SystemCheck::StartLoopbackTests() {
  std::vector<int16_t> started;
  DncHostState& s = server_.state();
  // While any port is active no test is started, and the empty list makes Run end a manual check
  // at once.
  if (s.ActiveCount != 0) return started;
  for (int16_t n = 1; n <= kMaxPorts; ++n) {
    PortRecord& p = server_.port(n);
    if (p.MachineType != kMachineLoopback) continue;
    server_.ResetPortTimer(n);
    p.InputText.clear();
    if (p.TransferMode == kModeInactive) {
      p.TransferMode = kModeReceiving;
      server_.AddActivePort(n);
      p.Phase = kPhaseRecognised;
      // Clears the result of an earlier run, which ReportFinishedPorts would otherwise report as
      // this one's.
      s.LoopbackStatus[static_cast<size_t>(n)] = kLoopbackNotStarted;
    }
    started.push_back(n);
  }
  return started;
}

std::string SystemCheck::PortLabel(int16_t n) const {
  const DncHostState& s = server_.state();
  // Undoes the numbering of LayOutMultiplexer: with 24 primary ports, port 27 is labelled
  // Secondary Port:03.
  bool secondary = n > s.PortCount[0] && (s.OperatingMode == kOpTwin || s.OperatingMode == kOpDualMulti);
  int local = secondary ? n - s.PortCount[0] : n;
  return std::string("    ") + (secondary ? "Secondary" : "Primary") + " Port:" + ZeroPadded(local, 2) +
         " Loopback Test ";
}

void SystemCheck::ReportFinishedPorts() {
  DncHostState& s = server_.state();
  while (nextReport_ < reportPorts_.size()) {
    int16_t n = reportPorts_[nextReport_];
    // Tests start in kPhaseRecognised, so another phase shows that the scheduler has served the
    // port and its timer runs.
    if (server_.port(n).Phase != kPhaseRecognised) timerWorks_ = true;
    int16_t status = s.LoopbackStatus[static_cast<size_t>(n)];
    if (status == kLoopbackNotStarted || status == kLoopbackTesting) return;
    host_.AppendResult(PortLabel(n) + (status == kLoopbackPassed ? "Passed." : "FAILED.") + kCrLf);
    ++nextReport_;
  }
  server_.loop().RemoveTimer(watch_);
  // Zeroed before EndManualCheck, so that a new check started from CheckFinished is not refused by
  // Run.
  watch_ = 0;
  if (timerWorks_) host_.AppendResult(std::string("    System Timer Passed.") + kCrLf);
  EndManualCheck();
}

void SystemCheck::EndManualCheck() {
  host_.SetCheckEnabled(true);
  host_.CheckFinished();
}

}  // namespace korv
