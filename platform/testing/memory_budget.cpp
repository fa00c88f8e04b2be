// A limit on a test program's memory that holds in the sanitized build.
// AddressSanitizer reserves terabytes of address space for its shadow
// before main, so a program of that build cannot start under an
// address-space limit (RLIMIT_AS, prlimit --as), and its own allocator
// ends the process instead of throwing when it is out of memory. A program
// linked with this object takes its memory through the operator new below:
// once KORV_TEST_MEMORY_BUDGET names a number of bytes, an allocation that
// would take the bytes the process holds through new past that number
// fails as it fails when memory runs out: std::bad_alloc, or a null
// pointer from the nothrow forms. Without the variable nothing fails.
#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> heldBytes{0};

std::size_t Budget() {
  static const std::size_t budget = [] {
    const char* text = std::getenv("KORV_TEST_MEMORY_BUDGET");
    return text != nullptr && *text != '\0' ? static_cast<std::size_t>(std::strtoull(text, nullptr, 10)) : SIZE_MAX;
  }();
  return budget;
}

void* Take(std::size_t size) {
  if (size == 0) size = 1;
  const std::size_t budget = Budget();
  if (budget != SIZE_MAX && (size > budget || heldBytes.load() > budget - size)) return nullptr;
  void* memory = std::malloc(size);
  if (memory != nullptr) heldBytes += malloc_usable_size(memory);
  return memory;
}

void Give(void* memory) {
  if (memory == nullptr) return;
  heldBytes -= malloc_usable_size(memory);
  std::free(memory);
}

void* TakeOrThrow(std::size_t size) {
  void* memory = Take(size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

}  // namespace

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
