#pragma once
// Fault injection for the steps of a file write, for tests only. Every step
// of the atomic write path (create the temporary file, write, flush, close,
// rename, flush the folder), and the removal of a tape that goes with its
// job, asks WriteStepProceeds first. Nothing is
// installed in a program, so the question costs one pointer test and the
// answer is always yes. A test installs a plan to count the steps of an
// operation, to make its Nth step fail with a chosen errno (a full disk, an
// I/O error), or to end the process at its Nth step as a kill would (run in
// a forked child). A plan can also give the drive a number of free bytes, so
// that every write of the process meets a drive that fills up: cut short
// where the space ends, then refused with ENOSPC until the test frees it,
// or make each flush of a file or of a folder take a while, as on a busy
// network share. A test can also watch every step as it is asked about, to
// see what else holds at that moment (whose lock is held).
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace korv {

enum class WriteStep { kCreate, kWrite, kSync, kClose, kRename, kSyncFolder, kRemove };

const char* WriteStepName(WriteStep step);

// The exit status of a process ended by a plan's kill step.
inline constexpr int kWriteFaultKillStatus = 86;

struct WriteFaultPlan {
  int failAtStep = 0;  // 1-based; 0 fails nothing
  int failErrno = EIO;
  int killAtStep = 0;  // 1-based; 0 kills nothing
  std::vector<WriteStep> steps;  // every step asked about while installed
  // Bytes the drive still takes; every write through WriteToDrive uses them
  // up. Unset: the drive has room for everything.
  std::optional<std::size_t> freeBytes;
  // How long each flush of a file (kSync) and of a folder (kSyncFolder)
  // takes before it goes ahead, as on a busy network share.
  int fileFlushMs = 0;
  int folderFlushMs = 0;
  // Called with every step as it is asked about, before the plan acts on it.
  std::function<void(WriteStep)> watch;
  // Called before every write onto the drive (WriteToDrive, PwriteToDrive),
  // to see what holds while the bytes go down (whose lock is held).
  std::function<void()> watchDriveWrite;
};

// True when `step` may go ahead. False, with errno set to the plan's errno,
// when the installed plan fails this step; the process _exits with
// kWriteFaultKillStatus before a step the plan kills at.
bool WriteStepProceeds(WriteStep step);

// write(2) onto the drive of the installed plan: with no free-bytes figure
// it is write(2) itself; otherwise at most the free bytes go through (a
// short write), and a write meeting a full drive fails with ENOSPC. Every
// writer of files a user keeps writes through here, so a test can fill the
// drive under a whole program.
ssize_t WriteToDrive(int fd, const void* data, std::size_t size);
// The same for pwrite(2), a write at an offset of the file.
ssize_t PwriteToDrive(int fd, const void* data, std::size_t size, off_t offset);

// Installs `plan` for its lifetime and puts back what was there before.
class ScopedWriteFaultPlan {
 public:
  explicit ScopedWriteFaultPlan(WriteFaultPlan& plan);
  ~ScopedWriteFaultPlan();
  ScopedWriteFaultPlan(const ScopedWriteFaultPlan&) = delete;
  ScopedWriteFaultPlan& operator=(const ScopedWriteFaultPlan&) = delete;

 private:
  WriteFaultPlan* previous_;
};

}  // namespace korv
