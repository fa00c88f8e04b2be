/*
 * Lets a test watch, delay, fail or kill the writes of its process at a chosen step, and cap the
 * bytes the drive takes. ScopedWriteFaultPlan installs a plan by address and later puts the
 * previous one back, so the plan must outlive the scope and nested scopes must end in reverse
 * order. With no plan installed, steps proceed and writes go straight to the system.
 */
#include "platform/fs/write_faults.h"

#include <unistd.h>

namespace korv {
namespace {

// Process-wide on purpose: the writers live in several libraries and all of
// them go through this one, so a test reaches every write of its process.
WriteFaultPlan* installedPlan = nullptr;

}  // namespace

const char* WriteStepName(WriteStep step) {
  switch (step) {
    case WriteStep::kCreate: return "create";
    case WriteStep::kWrite: return "write";
    case WriteStep::kSync: return "sync";
    case WriteStep::kClose: return "close";
    case WriteStep::kRename: return "rename";
    case WriteStep::kSyncFolder: return "sync folder";
    case WriteStep::kRemove: return "remove";
  }
  return "?";
}

bool WriteStepProceeds(WriteStep step) {
  WriteFaultPlan* plan = installedPlan;
  if (!plan) return true;
  plan->steps.push_back(step);
  if (plan->watch) plan->watch(step);
  // The step is already recorded, so numbers start at 1: failAtStep 3 refuses the third step.
  const int number = static_cast<int>(plan->steps.size());
  // _exit runs no destructors or exit handlers, so half-made files stay as a killed process would
  // leave them.
  if (number == plan->killAtStep) ::_exit(kWriteFaultKillStatus);
  const int flushMs = step == WriteStep::kSync ? plan->fileFlushMs : step == WriteStep::kSyncFolder ? plan->folderFlushMs : 0;
  if (flushMs > 0) ::usleep(static_cast<useconds_t>(flushMs) * 1000);
  if (number == plan->failAtStep) {
    errno = plan->failErrno;
    return false;
  }
  return true;
}

ssize_t WriteToDrive(int fd, const void* data, std::size_t size) {
  WriteFaultPlan* plan = installedPlan;
  if (plan && plan->watchDriveWrite) plan->watchDriveWrite();
  if (!plan || !plan->freeBytes) return ::write(fd, data, size);
  if (size > 0 && *plan->freeBytes == 0) {
    errno = ENOSPC;
    return -1;
  }
  // With 10 bytes free, a write of 16 passes on 10 and returns a short count; once those are used
  // up, the next fails with ENOSPC.
  const ssize_t n = ::write(fd, data, size < *plan->freeBytes ? size : *plan->freeBytes);
  if (n > 0) *plan->freeBytes -= static_cast<std::size_t>(n);
  return n;
}

ssize_t PwriteToDrive(int fd, const void* data, std::size_t size, off_t offset) {
  WriteFaultPlan* plan = installedPlan;
  if (plan && plan->watchDriveWrite) plan->watchDriveWrite();
  if (!plan || !plan->freeBytes) return ::pwrite(fd, data, size, offset);
  if (size > 0 && *plan->freeBytes == 0) {
    errno = ENOSPC;
    return -1;
  }
  const ssize_t n = ::pwrite(fd, data, size < *plan->freeBytes ? size : *plan->freeBytes, offset);
  // Bytes laid over existing ones are charged too, as the offset plays no part.
  if (n > 0) *plan->freeBytes -= static_cast<std::size_t>(n);
  return n;
}

ScopedWriteFaultPlan::ScopedWriteFaultPlan(WriteFaultPlan& plan) : previous_(installedPlan) {
  installedPlan = &plan;
}

ScopedWriteFaultPlan::~ScopedWriteFaultPlan() { installedPlan = previous_; }

}  // namespace korv
