#include "platform/testing/heap_in_use.h"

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

HeapGrowth HeapGrowthPerOperation(int settle, int count, double limitPerOperation,
                                  const std::function<void()>& operation) {
  // Five rounds: a busy machine pushed one round in seven over the limit,
  // by a tenth of it; spread over five, such a round is far below it.
  constexpr int kRounds = 5;
  for (int i = 0; i < settle; ++i) operation();
  HeapGrowth growth;
  if (count <= 0) return growth;
  const double start = static_cast<double>(HeapBytesInUse());
  double before = start;
  for (int round = 1; round <= kRounds; ++round) {
    for (int i = 0; i < count; ++i) operation();
    const double after = static_cast<double>(HeapBytesInUse());
    growth.perOperationOfEachRound.push_back((after - before) / count);
    growth.perOperation = (after - start) / (static_cast<double>(count) * round);
    before = after;
    if (growth.perOperation < limitPerOperation) break;
  }
  return growth;
}

}  // namespace korv::testing
