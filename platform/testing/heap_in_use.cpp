#include "platform/testing/heap_in_use.h"

#include <algorithm>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator interface; the compiler ships no header of it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace korv::testing {

std::size_t HeapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  // Small blocks from the heap's arenas and large ones mapped apart.
  return info.uordblks + info.hblkhd;
#endif
}

std::string HeapGrowth::Describe() const {
  std::string text = "bytes per operation in each round:";
  for (double round : perOperationOfEachRound) {
    char figure[32];
    std::snprintf(figure, sizeof figure, " %.0f", round);
    text += figure;
  }
  return text;
}

HeapGrowth LeastHeapGrowthPerOperation(int settle, int count, double limitPerOperation,
                                       const std::function<void()>& operation) {
  // Five rounds: a busy machine pushed one round in seven over the limit,
  // so all five together are beyond what a run of the suite meets.
  constexpr int kRounds = 5;
  for (int i = 0; i < settle; ++i) operation();
  HeapGrowth growth;
  for (int round = 0; round < kRounds && count > 0; ++round) {
    const double before = static_cast<double>(HeapBytesInUse());
    for (int i = 0; i < count; ++i) operation();
    const double after = static_cast<double>(HeapBytesInUse());
    growth.perOperationOfEachRound.push_back((after - before) / count);
    if (growth.perOperationOfEachRound.back() < limitPerOperation) break;
  }
  if (!growth.perOperationOfEachRound.empty()) {
    growth.leastPerOperation =
        *std::min_element(growth.perOperationOfEachRound.begin(), growth.perOperationOfEachRound.end());
  }
  return growth;
}

}  // namespace korv::testing
