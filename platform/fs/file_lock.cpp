#include "platform/fs/file_lock.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/clock/clock.h"
#include "platform/fs/side_file_name.h"

namespace korv {

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

std::filesystem::path FileLock::LockPathFor(const std::filesystem::path& shared) {
  return shared.parent_path() / SideFileName(shared, ".lock");
}

LockState FileLock::Take(const std::filesystem::path& shared, bool wait, std::string* error) {
  Release();
  std::filesystem::path lockPath = LockPathFor(shared);
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (error) *error = "cannot open lock file " + lockPath.string() + ": " + std::strerror(errno);
    return LockState::kCannotCreate;
  }
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    if (error) *error = "file is busy: " + shared.string();
    ::close(fd);
    return LockState::kBusy;
  }
  fd_ = fd;
  return LockState::kAcquired;
}

bool FileLock::Acquire(const std::filesystem::path& shared, std::string* error) {
  return Take(shared, true, error) == LockState::kAcquired;
}

LockState FileLock::TryAcquire(const std::filesystem::path& shared, std::string* error) {
  return Take(shared, false, error);
}

LockState WaitWhileBusy(int timeoutMs, const std::function<LockState()>& attempt,
                        const std::function<void()>& whileWaiting) {
  // The clock counts whole milliseconds: the wait gives up once the count
  // has passed the deadline, not reached it, so it never gives up before
  // the whole time every shared file is promised (reached, as much as a
  // millisecond of it could still be to come).
  const std::int64_t deadline = RealSteadyMs() + timeoutMs;
  for (;;) {
    const LockState state = attempt();
    if (state != LockState::kBusy || RealSteadyMs() > deadline) return state;
    if (whileWaiting) whileWaiting();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

LockState FileLock::AcquireWithin(const std::filesystem::path& shared, int timeoutMs,
                                  const std::function<void()>& whileWaiting, std::string* error) {
  return WaitWhileBusy(timeoutMs, [&] { return TryAcquire(shared, error); }, whileWaiting);
}

void FileLock::Release() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace korv
