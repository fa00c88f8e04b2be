// A limit on a test program's memory that holds in the sanitized build.
// AddressSanitizer reserves terabytes of address space for its shadow
// before main, so a program of that build cannot start under an
// address-space limit (RLIMIT_AS, prlimit --as), and its own allocator
// ends the process instead of throwing when it is out of memory. A program
// linked with this object takes its memory through the operator new below:
// once KORV_TEST_MEMORY_BUDGET names a number of bytes, an allocation that
// would take the bytes the process holds through new past that number
// fails as it fails when memory runs out: std::bad_alloc, or a null
// pointer from the nothrow forms. Without the variable nothing fails. A
// test may set a limit of its own for a while (ScopedMemoryBudget).
#include "platform/testing/memory_budget.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> heldBytes{0};
// The held bytes past which a ScopedMemoryBudget refuses; none until a
// test sets one.
std::atomic<std::size_t> scopedCeiling{SIZE_MAX};
std::atomic<std::size_t> refused{0};

std::size_t Budget() {
  static const std::size_t budget = [] {
    const char* text = std::getenv("KORV_TEST_MEMORY_BUDGET");
    return text != nullptr && *text != '\0' ? static_cast<std::size_t>(std::strtoull(text, nullptr, 10)) : SIZE_MAX;
  }();
  return budget;
}

// The over-aligned forms (blocks aligned to their size, as the design's
// element store takes) count against the limit as well.
void* Take(std::size_t size, std::size_t alignment = 0) {
  if (size == 0) size = 1;
  const std::size_t budget = std::min(Budget(), scopedCeiling.load());
  if (budget != SIZE_MAX && (size > budget || heldBytes.load() > budget - size)) {
    ++refused;
    return nullptr;
  }
  void* memory = nullptr;
  if (alignment <= alignof(std::max_align_t)) {
    memory = std::malloc(size);
  } else if (posix_memalign(&memory, alignment, size) != 0) {
    memory = nullptr;
  }
  if (memory != nullptr) heldBytes += malloc_usable_size(memory);
  return memory;
}

void Give(void* memory) {
  if (memory == nullptr) return;
  heldBytes -= malloc_usable_size(memory);
  std::free(memory);
}

void* TakeOrThrow(std::size_t size, std::size_t alignment = 0) {
  void* memory = Take(size, alignment);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

}  // namespace

namespace korv::testing {

ScopedMemoryBudget::ScopedMemoryBudget(std::size_t bytes)
    : previousCeiling_(scopedCeiling.load()), refusedBefore_(refused.load()) {
  const std::size_t held = heldBytes.load();
  scopedCeiling.store(bytes >= SIZE_MAX - held ? SIZE_MAX : held + bytes);
}

ScopedMemoryBudget::~ScopedMemoryBudget() { scopedCeiling.store(previousCeiling_); }

std::size_t ScopedMemoryBudget::Refused() const { return refused.load() - refusedBefore_; }

}  // namespace korv::testing

void* operator new(std::size_t size) { return TakeOrThrow(size); }
void* operator new[](std::size_t size) { return TakeOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Take(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Take(size); }
void operator delete(void* memory) noexcept { Give(memory); }
void operator delete[](void* memory) noexcept { Give(memory); }
void operator delete(void* memory, std::size_t) noexcept { Give(memory); }
void operator delete[](void* memory, std::size_t) noexcept { Give(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { Give(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { Give(memory); }
void* operator new(std::size_t size, std::align_val_t a) { return TakeOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return TakeOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Take(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Take(size, static_cast<std::size_t>(a));
}
void operator delete(void* memory, std::align_val_t) noexcept { Give(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { Give(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { Give(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { Give(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { Give(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { Give(memory); }
