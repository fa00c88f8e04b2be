#pragma once
// The server's check of itself: the folders and files named by the
// [SystemCheck] CheckPath keys exist, the scheduler's timer runs, and the
// loop-back ports (machine type 10) return the pattern sent to them. A
// manual check writes a report; an automatic one, started by the
// scheduler, only logs failures.
//
// Nothing here waits in a nested loop: the loop-back tests run on the
// scheduler like any transfer, and a manual check appends each port's
// result when it has finished, then ends its report.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/events/event_loop.h"

namespace korv {

class DncServer;

// What the check reads of and writes to the windows.
class SystemCheckHost {
 public:
  virtual ~SystemCheckHost() = default;
  // The main window's Check button: a check runs only while it is
  // enabled, and disables it while it runs.
  virtual bool CheckEnabled() = 0;
  virtual void SetCheckEnabled(bool enabled) = 0;
  // The manual check's report, a line at a time (each ends CR LF).
  virtual void AppendResult(const std::string& text) = 0;
  // The manual check's report is complete.
  virtual void CheckFinished() = 0;
};

inline constexpr int16_t kLoopbackNotStarted = 0;
inline constexpr int16_t kLoopbackTesting = 1;
inline constexpr int16_t kLoopbackPassed = 2;
inline constexpr int16_t kLoopbackFailed = 3;

// The dialogue of machine type 10: sends the test pattern once and waits
// two seconds for it to come back.
void ServeTestPort(DncServer& server, int16_t port);
// Ends a port's loop-back test as failed, logging what it received.
void FailLoopbackTest(DncServer& server, int16_t port);

class SystemCheck {
 public:
  SystemCheck(DncServer& server, SystemCheckHost& host);
  ~SystemCheck();
  SystemCheck(const SystemCheck&) = delete;
  SystemCheck& operator=(const SystemCheck&) = delete;

  // RunSystemCheck; false when it was skipped because another check runs.
  bool Run(bool automatic);
  // A manual check is waiting for loop-back results.
  bool waiting() const { return watch_ != 0; }

 private:
  void CheckPaths(bool automatic);
  // Starts the loop-back tests; the ports started.
  std::vector<int16_t> StartLoopbackTests();
  // Appends the results of the ports that have finished, in port order;
  // ends the report after the last.
  void ReportFinishedPorts();
  void EndManualCheck();
  std::string PortLabel(int16_t port) const;

  DncServer& server_;
  SystemCheckHost& host_;
  std::vector<int16_t> reportPorts_;
  size_t nextReport_ = 0;
  bool timerWorks_ = false;
  TimerId watch_ = 0;
};

}  // namespace korv
