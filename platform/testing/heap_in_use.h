#pragma once
// What the heap holds for this process: the bytes allocated and not yet
// given back, as the allocator counts them (AddressSanitizer's allocator in
// the sanitized build, the C library's otherwise). A program that keeps
// something each time the user repeats an action grows here even when all
// of it is freed at exit, where a leak checker sees nothing.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace korv::testing {

std::size_t HeapBytesInUse();

// The heap's growth per operation over rounds of the same operations.
struct HeapGrowth {
  // The least of the rounds: what every round added, so what each
  // operation keeps.
  double leastPerOperation = 0;
  // Each round's growth per operation, for a failure message.
  std::vector<double> perOperationOfEachRound;
  std::string Describe() const;
};

// Runs `operation` `settle` times, so that what it builds once (caches,
// fonts, the first window of a kind) is there, then rounds of `count`
// operations, and tells the bytes in use each round added per operation.
// Something kept by every operation adds its bytes in every round; what
// the allocator or a busy machine holds for a while (a drawing thread's
// picture in flight, events queued while the program waited for the
// processor, a buffer grown once) lands in one round and not the next. The
// rounds stop at the first that added less than `limitPerOperation` per
// operation, or after a few, so that a passing measure costs one round on a
// quiet machine and noise has to hit every round to fail it.
HeapGrowth LeastHeapGrowthPerOperation(int settle, int count, double limitPerOperation,
                                       const std::function<void()>& operation);

}  // namespace korv::testing
