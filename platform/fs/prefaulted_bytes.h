#pragma once
// Room for a whole file's bytes, in memory mapped with every page in place
// at once. Fresh memory is handed out page by page, and each page's first
// touch is a page fault: for a file of some hundred kilobytes, read once by
// a fresh process, the faults cost more than the read. A reader that reads
// into this room pays for its pages in one go, and one that keeps the room
// from call to call pays once.
#include <cstddef>
#include <string_view>
#include <utility>

namespace korv {

// Puts in place, in one call, the pages wholly inside `bytes` bytes at
// `memory` (memory from the heap, not yet touched), for the same reason; a
// system that cannot leaves them to be faulted in as they are touched.
void PrefaultPages(void* memory, size_t bytes);

class PrefaultedBytes {
 public:
  PrefaultedBytes() = default;
  ~PrefaultedBytes() { Release(); }
  PrefaultedBytes(PrefaultedBytes&& other) noexcept { *this = std::move(other); }
  PrefaultedBytes& operator=(PrefaultedBytes&& other) noexcept;
  PrefaultedBytes(const PrefaultedBytes&) = delete;
  PrefaultedBytes& operator=(const PrefaultedBytes&) = delete;

  // Makes the room `size` bytes long. The bytes it held are kept up to the
  // smaller of the two sizes; those after them are undefined until written.
  // False with errno set when the memory cannot be had; the room is then as
  // it was.
  bool Resize(size_t size);
  char* data() { return data_; }
  const char* data() const { return data_; }
  size_t size() const { return size_; }
  std::string_view view() const { return {data_, size_}; }

 private:
  void Release();
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace korv
