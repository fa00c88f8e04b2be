#pragma once
// Movable memory blocks handed around by handle (print settings, the
// programs' growing arrays): allocate, lock for a pointer, unlock, resize
// and free.
#include <cstddef>
#include <cstdint>

namespace korv {

struct GlobalBlock;
using HGLOBAL = GlobalBlock*;

inline constexpr unsigned GMEM_FIXED = 0x0;
inline constexpr unsigned GMEM_MOVEABLE = 0x2;
inline constexpr unsigned GMEM_ZEROINIT = 0x40;
inline constexpr unsigned GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// nullptr when the size is 0 or too large.
HGLOBAL GlobalAlloc(unsigned flags, std::size_t bytes);
void* GlobalLock(HGLOBAL block);
bool GlobalUnlock(HGLOBAL block);  // false when the block is no longer locked
// Keeps the contents up to the smaller size; new bytes are zero with
// GMEM_ZEROINIT. nullptr (and the old block untouched) on failure.
HGLOBAL GlobalReAlloc(HGLOBAL block, std::size_t bytes, unsigned flags);
std::size_t GlobalSize(HGLOBAL block);
// nullptr on success, the block itself when it could not be freed.
HGLOBAL GlobalFree(HGLOBAL block);

// What GlobalMemoryStatus reports, in bytes.
struct MEMORYSTATUS {
  std::uint32_t dwLength = sizeof(MEMORYSTATUS);
  std::uint32_t dwMemoryLoad = 0;  // per cent in use
  std::uint64_t dwTotalPhys = 0;
  std::uint64_t dwAvailPhys = 0;
  std::uint64_t dwTotalPageFile = 0;  // swap
  std::uint64_t dwAvailPageFile = 0;
  std::uint64_t dwTotalVirtual = 0;
  std::uint64_t dwAvailVirtual = 0;
};

void GlobalMemoryStatus(MEMORYSTATUS* status);

}  // namespace korv
