#pragma once
// Fault injection for the steps of a file write, for tests only. Every step
// of the atomic write path (create the temporary file, write, flush, close,
// rename, flush the folder) asks WriteStepProceeds first. Nothing is
// installed in a program, so the question costs one pointer test and the
// answer is always yes. A test installs a plan to count the steps of an
// operation, to make its Nth step fail with a chosen errno (a full disk, an
// I/O error), or to end the process at its Nth step as a kill would (run in
// a forked child).
#include <cerrno>
#include <vector>

namespace korv {

enum class WriteStep { kCreate, kWrite, kSync, kClose, kRename, kSyncFolder };

const char* WriteStepName(WriteStep step);

// The exit status of a process ended by a plan's kill step.
inline constexpr int kWriteFaultKillStatus = 86;

struct WriteFaultPlan {
  int failAtStep = 0;  // 1-based; 0 fails nothing
  int failErrno = EIO;
  int killAtStep = 0;  // 1-based; 0 kills nothing
  std::vector<WriteStep> steps;  // every step asked about while installed
};

// True when `step` may go ahead. False, with errno set to the plan's errno,
// when the installed plan fails this step; the process _exits with
// kWriteFaultKillStatus before a step the plan kills at.
bool WriteStepProceeds(WriteStep step);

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
