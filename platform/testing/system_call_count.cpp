#include "platform/testing/system_call_count.h"

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace korv::testing {

namespace {

// The kernel's number of the trace event, from whichever place the trace
// file system is mounted; empty without one.
std::optional<std::uint64_t> SyscallEntryEventId() {
  for (const char* path : {"/sys/kernel/tracing/events/raw_syscalls/sys_enter/id",
                           "/sys/kernel/debug/tracing/events/raw_syscalls/sys_enter/id"}) {
    std::ifstream in(path);
    std::uint64_t id = 0;
    if (in >> id) return id;
  }
  return std::nullopt;
}

int OpenCounter(std::uint64_t eventId, int tid) {
  perf_event_attr attr{};
  attr.size = sizeof attr;
  attr.type = PERF_TYPE_TRACEPOINT;
  attr.config = eventId;
  attr.disabled = 1;
  // Threads the task starts later are counted with it.
  attr.inherit = 1;
  return static_cast<int>(syscall(SYS_perf_event_open, &attr, tid, -1, -1, PERF_FLAG_FD_CLOEXEC));
}

}  // namespace

SystemCallCounter::SystemCallCounter(int pid) {
  const std::optional<std::uint64_t> eventId = SyscallEntryEventId();
  if (!eventId) return;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    const int fd = OpenCounter(*eventId, std::atoi(task.path().filename().c_str()));
    if (fd < 0) {
      // One thread left out would make the count a guess.
      for (int counter : counters_) close(counter);
      counters_.clear();
      return;
    }
    counters_.push_back(fd);
  }
}

SystemCallCounter::~SystemCallCounter() {
  for (int fd : counters_) close(fd);
}

void SystemCallCounter::Start() {
  for (int fd : counters_) {
    ioctl(fd, PERF_EVENT_IOC_RESET, 0);
    ioctl(fd, PERF_EVENT_IOC_ENABLE, 0);
  }
}

std::optional<std::uint64_t> SystemCallCounter::Count() const {
  if (counters_.empty()) return std::nullopt;
  std::uint64_t total = 0;
  for (int fd : counters_) {
    std::uint64_t value = 0;
    if (read(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) return std::nullopt;
    total += value;
  }
  return total;
}

}  // namespace korv::testing
