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
  // Over all the rounds run: what each operation kept.
  double perOperation = 0;
  // Each round's growth per operation, for a failure message.
  std::vector<double> perOperationOfEachRound;
  std::string Describe() const;
};

// Runs `operation` `settle` times, so that what it builds once (caches,
// fonts, the first window of a kind) is there, then rounds of `count`
// operations, and tells the bytes in use they added per operation. What
// every operation keeps adds its bytes in every round; what the allocator
// or a busy machine holds for a while (a drawing thread's picture in
// flight, events queued while the program waited for the processor, a
// buffer grown once) lands in one round and not the next, so more rounds
// spread it thinner. Rounds are added while the growth over all of them is
// `limitPerOperation` or more, up to a few: a quiet machine passes in one
// round, a busy one in two or three, and a leak of the limit's size fails
// in all of them. Taken over all the rounds and not the least of them: a
// cache that only its own limit bounds grows by megabytes in the first
// rounds and by its eviction's small change once full.
HeapGrowth HeapGrowthPerOperation(int settle, int count, double limitPerOperation,
                                  const std::function<void()>& operation);

}  // namespace korv::testing
