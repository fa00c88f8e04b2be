#include "platform/testing/heap_in_use.h"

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

double HeapGrowthPerOperation(int settle, int count, const std::function<void()>& operation) {
  for (int i = 0; i < settle; ++i) operation();
  const double before = static_cast<double>(HeapBytesInUse());
  for (int i = 0; i < count; ++i) operation();
  const double after = static_cast<double>(HeapBytesInUse());
  return count > 0 ? (after - before) / count : 0;
}

}  // namespace korv::testing
