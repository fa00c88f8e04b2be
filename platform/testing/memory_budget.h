#pragma once
// A limit on memory within a test program linked with korv_memory_budget
// (platform/testing/memory_budget.cpp), as a process meets its
// address-space limit: while a ScopedMemoryBudget lives, an allocation
// through operator new that would take the bytes allocated since it began
// past its bytes fails (std::bad_alloc, or null from the nothrow forms).
// Memory given back makes room again, so what a program does after the
// failure (unwinding, a message box) runs as it would once the failed
// command let go of its memory. A limit from KORV_TEST_MEMORY_BUDGET holds
// as well.
#include <cstddef>

namespace korv::testing {

class ScopedMemoryBudget {
 public:
  explicit ScopedMemoryBudget(std::size_t bytes);
  ~ScopedMemoryBudget();
  ScopedMemoryBudget(const ScopedMemoryBudget&) = delete;
  ScopedMemoryBudget& operator=(const ScopedMemoryBudget&) = delete;

  // How many allocations failed for a limit since this one began.
  std::size_t Refused() const;

 private:
  std::size_t previousCeiling_;
  std::size_t refusedBefore_;
};

}  // namespace korv::testing
