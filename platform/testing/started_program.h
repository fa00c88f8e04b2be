#pragma once
// Ending a program a test started. Header-only: the tests that start
// programs link the process layer already.
#include <signal.h>

#include <string>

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
inline WaitResult WaitForStartedProgramToEnd(ChildProcess& child, std::string& why) {
  WaitResult result;
  why = WaitForProgramTo(child.pid, [&] {
    result = WaitForProgram(child, 0, false);
    return result.status != WaitStatus::kTimedOut;
  });
  return result;
}

}  // namespace korv::testing
