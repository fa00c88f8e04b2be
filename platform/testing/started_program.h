#pragma once
// Ending a program a test started. Header-only: the tests that start
// programs link the process layer already.
#include <signal.h>

#include <string>
#include <vector>

#include "platform/process/process.h"
#include "platform/testing/program_activity.h"

namespace korv::testing {

// Sends `signal` to the program and waits up to ten seconds for it to end,
// killing it then. Nothing for a program already waited for: its process id
// is gone (-1), and kill(-1) would signal every process the test may signal,
// as root every process on the machine.
inline void EndStartedProgram(ChildProcess& child, int signal) {
  if (!child.running()) return;
  ::kill(child.pid, signal);
  WaitForProgram(child, 10000, true);
}

// Waits for the program to end its own way (after a signal it takes, or
// Close): as long as it is still at work (program_activity.h). A program
// that hangs is left running with kTimedOut, and `why` says what it was
// doing.
inline WaitResult WaitForStartedProgramToEnd(ChildProcess& child, std::string& why,
                                             const ProgramsWaitLimits& limits = {}) {
  // Most programs end within the usual time: that wait sleeps on the
  // process itself and returns at its end, with no look at the machine's
  // processes (a test may run thousands of short commands).
  why.clear();
  WaitResult result = WaitForProgram(child, limits.usualMs, false);
  if (result.status != WaitStatus::kTimedOut) return result;
  why = WaitForProgramTo(
      child.pid,
      [&] {
        result = WaitForProgram(child, 0, false);
        return result.status != WaitStatus::kTimedOut;
      },
      limits);
  return result;
}

// Waits for a program the test runs as a tool (a converter, a reader of
// what the code under test wrote) to end, as long as it is at work; one that
// hangs is killed, and `why` says what it was doing.
inline WaitResult WaitForToolToEnd(ChildProcess& child, std::string& why, const ProgramsWaitLimits& limits = {}) {
  const WaitResult result = WaitForStartedProgramToEnd(child, why, limits);
  if (result.status != WaitStatus::kTimedOut) return result;
  return WaitForProgram(child, 0, true);
}

// The same for one of several tools the test runs at once that take turns
// at what they share (a lock, a file): one waiting for its turn is idle
// while another works, so the wait goes on while any of `together` (those
// not yet waited for; `child` among them or not) is at work.
inline WaitResult WaitForToolAmongOthersToEnd(ChildProcess& child, const std::vector<ChildProcess>& together,
                                              std::string& why, const ProgramsWaitLimits& limits = {}) {
  why.clear();
  WaitResult result = WaitForProgram(child, limits.usualMs, false);
  if (result.status != WaitStatus::kTimedOut) return result;
  ProgramActivity activity([&] {
    std::vector<pid_t> running{child.pid};
    for (const ChildProcess& other : together) {
      if (other.running()) running.push_back(other.pid);
    }
    return running;
  });
  const ProgramsWait end = WaitWhileProgramsWork(
      [&] {
        result = WaitForProgram(child, 0, false);
        return result.status != WaitStatus::kTimedOut;
      },
      activity, limits);
  if (end == ProgramsWait::kMet) return result;
  activity.Look();
  why = DescribeProgramsWait(end) + "\n" + activity.Describe();
  return WaitForProgram(child, 0, true);
}

}  // namespace korv::testing
