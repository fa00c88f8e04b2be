/*
 * Keeps a growable byte buffer in anonymous mappings whose pages are asked for up front, so later
 * writes need not fault them in one by one. Growth maps a new block, copies the bytes and unmaps
 * the old block, so pointers into the buffer do not survive it.
 */
#include "platform/fs/prefaulted_bytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace korv {

PrefaultedBytes& PrefaultedBytes::operator=(PrefaultedBytes&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

void PrefaultedBytes::Release() {
  if (data_ != nullptr) ::munmap(data_, capacity_);
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

void PrefaultPages(void* memory, size_t bytes) {
  const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  // Rounds inward, so only pages lying wholly inside the range are touched: with 4096-byte pages,
  // address 5000 and 10000 bytes give 8192 to 12288.
  const uintptr_t start = (reinterpret_cast<uintptr_t>(memory) + page - 1) / page * page;
  const uintptr_t end = (reinterpret_cast<uintptr_t>(memory) + bytes) / page * page;
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
}

bool PrefaultedBytes::Resize(size_t size) {
  if (size <= capacity_) {
    size_ = size;
    return true;
  }
  // Growing at least doubles the room, so a reader whose file grows under
  // it moves its bytes only a few times.
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  const size_t wanted = std::max(size, capacity_ * 2);
  if (wanted > SIZE_MAX - page) {
    errno = ENOMEM;
    return false;
  }
  const size_t capacity = (wanted + page - 1) / page * page;
  void* memory = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  // The old block is still in place here, so a failed growth loses no bytes.
  if (memory == MAP_FAILED) return false;
  if (size_ > 0) std::memcpy(memory, data_, size_);
  Release();
  data_ = static_cast<char*>(memory);
  size_ = size;
  capacity_ = capacity;
  return true;
}

}  // namespace korv
