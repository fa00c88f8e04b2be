#include "platform/fs/file_lock.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/clock/clock.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/drive_place.h"
#include "platform/fs/new_file_rights.h"
#include "platform/fs/refusal_reason.h"
#include "platform/fs/side_file_name.h"

namespace korv {
namespace {

// How often a lock file that vanishes or appears under our hands (another
// program making it at the same moment) is looked for again.
constexpr int kLockFileTries = 8;

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  return file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
}

std::string Remedy(const std::filesystem::path& lockPath) {
  return "let every user who writes its folder read and write it (chmod a+rw " + lockPath.string() +
         "), or remove it while no program uses the file";
}

LockState Refuse(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return LockState::kCannotCreate;
}

// Why the lock file could not be made or opened, and what to do about it.
LockState RefuseOpen(const std::filesystem::path& lockPath, int err, bool creating, std::string* error) {
  const std::string cause = std::strerror(err);
  if (err == EISDIR) {
    return Refuse(error,
                  "the lock file " + lockPath.string() + " is a folder: remove it while no program uses the file");
  }
  // Never followed: a lock taken through a link would open, and lock, the
  // file it leads to, which another user may have chosen among this user's.
  if (err == ELOOP && !creating) {
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::read_symlink(lockPath, ec);
    return Refuse(error, "the lock file " + lockPath.string() + " is a link" +
                             (ec ? std::string() : " to " + target.string()) +
                             ": remove it while no program uses the file");
  }
  // A folder on its way is a link that leads off the drive.
  if (err == EXDEV) return Refuse(error, "the lock file " + lockPath.string() + ": " + RefusalReason(lockPath));
  if (creating && (err == ENOENT || err == ENOTDIR)) {
    return Refuse(error,
                  "the lock file " + lockPath.string() + " cannot be made: its folder is not there (" + cause + ")");
  }
  if (creating) {
    return Refuse(error, "the lock file " + lockPath.string() + " cannot be made (" + cause +
                             "): ask for the right to write its folder " + FolderOf(lockPath).string());
  }
  return Refuse(error, "the lock file " + lockPath.string() + " cannot be opened (" + cause + "): " + Remedy(lockPath));
}

// A new lock file made whole: made under a name of its own, locked, given
// its permissions and then linked into place, so no other program opens it
// before every user may. -1 with errno EEXIST when another program made it
// first, EAGAIN when a clean-up took the name meanwhile, and any other
// errno when it cannot be made here.
int MakeLockFile(const std::filesystem::path& lockPath) {
  const std::filesystem::path folder = FolderOf(lockPath);
  std::string pattern = (folder / (TempPrefixFor(lockPath) + "XXXXXX")).string();
  int fd = MakeUniqueFileBeneathDrive(pattern, O_CLOEXEC);
  if (fd < 0) return -1;
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  int err = EAGAIN;
  if (rc == 0 && GiveNewFileItsRights(fd, folder)) {
    if (LinkBeneathDrive(pattern, lockPath) == 0) {
      UnlinkBeneathDrive(pattern);
      return fd;
    }
    err = errno == ENOENT ? EAGAIN : errno;
  }
  UnlinkBeneathDrive(pattern);
  ::close(fd);
  if (err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK) {
    // A drive without hard links: made in place, and given its permissions
    // at once.
    fd = OpenBeneathDrive(lockPath, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) GiveNewFileItsRights(fd, folder);
    return fd;
  }
  errno = err;
  return -1;
}

}  // namespace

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
  const std::filesystem::path lockPath = LockPathFor(shared);
  int fd = -1;
  for (int tries = 0; fd < 0; ++tries) {
    fd = OpenBeneathDrive(lockPath, O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    // Another user's lock file that this one may only read still takes a
    // lock on a drive that allows it (as the installation script's lock).
    if (fd < 0 && errno == EACCES) {
      fd = OpenBeneathDrive(lockPath, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    }
    if (fd >= 0) break;
    if (errno != ENOENT) return RefuseOpen(lockPath, errno, false, error);
    fd = MakeLockFile(lockPath);
    if (fd >= 0) break;
    const int err = errno;
    if ((err != EEXIST && err != EAGAIN) || tries + 1 == kLockFileTries) return RefuseOpen(lockPath, err, true, error);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Refuse(error, "the lock file " + lockPath.string() +
                             " is not a file: remove it while no program uses the file");
  }
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    if (err == EWOULDBLOCK) {
      ::close(fd);
      if (error) *error = "the file " + shared.string() + " is in use by another program";
      return LockState::kBusy;
    }
    ::close(fd);
    return Refuse(error, "the lock file " + lockPath.string() + " cannot be locked (" + std::strerror(err) +
                             "): " + Remedy(lockPath));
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
  // The deadline is set once, from the wait's start: however many programs
  // take the lock in turn meanwhile, the waiter gives up on time. The clock
  // counts whole milliseconds: the wait gives up once the count has passed
  // the deadline, not reached it, so it never gives up before the whole
  // time every shared file is promised (reached, as much as a millisecond
  // of it could still be to come).
  // The waiter's own work (its window's messages) is done after every busy
  // attempt, the last one too: a first attempt that took the whole time on
  // a busy machine still leaves the window served once.
  const std::int64_t deadline = RealSteadyMs() + timeoutMs;
  for (;;) {
    const LockState state = attempt();
    if (state != LockState::kBusy) return state;
    if (whileWaiting) whileWaiting();
    if (RealSteadyMs() > deadline) return state;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

LockState FileLock::AcquireWithin(const std::filesystem::path& shared, int timeoutMs,
                                  const std::function<void()>& whileWaiting, std::string* error) {
  return WaitWhileBusy(timeoutMs, [&] { return Take(shared, false, error); }, whileWaiting);
}

void FileLock::Release() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace korv
