#pragma once
// The system calls a running process makes, counted by the kernel at each
// call's entry (the raw_syscalls:sys_enter trace event, through perf
// events): what a benchmark prints beside the processor time of a program
// it started, without slowing it as tracing each call would. Where the
// kernel does not let this process count another's (no trace file system,
// a strict perf_event_paranoid), the counter is unavailable and says so.
#include <cstdint>
#include <optional>
#include <vector>

namespace korv::testing {

class SystemCallCounter {
 public:
  // Counts the calls of every thread `pid` has now, from Start() on.
  explicit SystemCallCounter(int pid);
  ~SystemCallCounter();
  SystemCallCounter(const SystemCallCounter&) = delete;
  SystemCallCounter& operator=(const SystemCallCounter&) = delete;

  bool Available() const { return !counters_.empty(); }
  void Start();
  // The calls since Start(); empty when unavailable.
  std::optional<std::uint64_t> Count() const;

 private:
  std::vector<int> counters_;
};

}  // namespace korv::testing
