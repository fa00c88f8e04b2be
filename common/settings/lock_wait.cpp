#include "common/settings/lock_wait.h"

#include <chrono>
#include <thread>

#include "platform/fs/file_lock.h"

namespace korv {

bool AcquireLockWithin(FileLock& lock, const std::filesystem::path& shared, int timeoutMs,
                       const std::function<void()>& whileWaiting, std::string* error) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  for (;;) {
    std::string why;
    if (lock.TryAcquire(shared, &why)) return true;
    // A lock file that cannot be made (missing or read-only folder) will not
    // appear by waiting; only a busy lock is worth another try.
    std::error_code ec;
    if (!std::filesystem::exists(FileLock::LockPathFor(shared), ec)) {
      if (error) *error = why;
      return false;
    }
    if (Clock::now() - start > std::chrono::milliseconds(timeoutMs)) {
      if (error) *error = why;
      return false;
    }
    if (whileWaiting) whileWaiting();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace korv
