#include "platform/fs/whole_append.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/clock/clock.h"
#include "platform/fs/write_faults.h"

namespace korv {
namespace {

// Another appender holds the lock for one write only, so a short wait does;
// a holder that never lets go costs this line, not the program.
bool LockWithin(int fd, int waitMs) {
  const std::int64_t end = RealSteadyMs() + waitMs;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (RealSteadyMs() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

RegularDescriptorOpen OpenForAppending(const std::filesystem::path& file) {
  return OpenRegularForWriting(file, O_WRONLY | O_APPEND | O_CREAT);
}

bool AppendWhole(int fd, std::string_view bytes) {
  if (!LockWithin(fd, kAppendLockWaitMs)) return false;
  const off_t before = ::lseek(fd, 0, SEEK_END);
  bool ok = before >= 0;
  size_t written = 0;
  while (ok && written < bytes.size()) {
    const ssize_t n = WriteToDrive(fd, bytes.data() + written, bytes.size() - written);
    if (n > 0) {
      written += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (n == 0) errno = ENOSPC;
      ok = false;
    }
  }
  if (!ok && written > 0) {
    const int saved = errno;
    // The lock keeps every other appender out, so nothing follows the head.
    while (::ftruncate(fd, before) != 0 && errno == EINTR) {
    }
    errno = saved;
  }
  const int saved = errno;
  ::flock(fd, LOCK_UN);
  errno = saved;
  return ok;
}

}  // namespace korv
