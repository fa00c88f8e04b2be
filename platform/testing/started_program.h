#pragma once
// Ending a program a test started. Header-only: the tests that start
// programs link the process layer already.
#include <signal.h>

#include "platform/process/process.h"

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

}  // namespace korv::testing
