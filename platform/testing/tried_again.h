#pragma once
// Concurrent writers of a shared file in a test. A writer waits for the
// file as long as every shared file is waited for, then reports it busy and
// leaves it as it was; on a loaded machine, processes writing in a tight
// loop can keep one another waiting that long. A user then tries again, and
// so do these tests: a slow machine turns no wait into a failure, while a
// write that never goes through, or an update lost, still fails the test.
#include <functional>

namespace korv::testing {

inline bool TriedAgainWhileBusy(const std::function<bool()>& write, int tries = 50) {
  for (int i = 0; i < tries; ++i)
    if (write()) return true;
  return false;
}

}  // namespace korv::testing
