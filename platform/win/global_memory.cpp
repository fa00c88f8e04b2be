#include "platform/win/global_memory.h"

#include <sys/sysinfo.h>

#include <cstring>
#include <mutex>
#include <set>
#include <vector>

namespace korv {

struct GlobalBlock {
  std::vector<unsigned char> bytes;
  int locks = 0;
};

namespace {

constexpr std::size_t kMaxBlock = std::size_t{1} << 31;

std::set<HGLOBAL>& Blocks() {
  static auto* blocks = new std::set<HGLOBAL>;  // lives to the end of the process
  return *blocks;
}

std::mutex& BlocksMutex() {
  static std::mutex mutex;
  return mutex;
}

bool IsBlock(HGLOBAL block) { return block && Blocks().count(block); }

}  // namespace

HGLOBAL GlobalAlloc(unsigned, std::size_t bytes) {
  if (bytes == 0 || bytes > kMaxBlock) return nullptr;
  auto* block = new GlobalBlock;
  // Zeroed whether asked or not: no stale bytes ever reach a caller.
  block->bytes.assign(bytes, 0);
  std::lock_guard lock(BlocksMutex());
  Blocks().insert(block);
  return block;
}

void* GlobalLock(HGLOBAL block) {
  std::lock_guard lock(BlocksMutex());
  if (!IsBlock(block)) return nullptr;
  ++block->locks;
  return block->bytes.data();
}

bool GlobalUnlock(HGLOBAL block) {
  std::lock_guard lock(BlocksMutex());
  if (!IsBlock(block) || block->locks == 0) return false;
  return --block->locks > 0;
}

HGLOBAL GlobalReAlloc(HGLOBAL block, std::size_t bytes, unsigned) {
  std::lock_guard lock(BlocksMutex());
  if (!IsBlock(block) || bytes == 0 || bytes > kMaxBlock) return nullptr;
  // A locked block cannot move; its pointer stays valid only if it keeps
  // its storage, which a resize does not promise.
  if (block->locks > 0) return nullptr;
  block->bytes.resize(bytes, 0);
  return block;
}

std::size_t GlobalSize(HGLOBAL block) {
  std::lock_guard lock(BlocksMutex());
  return IsBlock(block) ? block->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  std::lock_guard lock(BlocksMutex());
  if (!block) return nullptr;
  if (!IsBlock(block)) return block;
  Blocks().erase(block);
  delete block;
  return nullptr;
}

void GlobalMemoryStatus(MEMORYSTATUS* status) {
  if (!status) return;
  *status = MEMORYSTATUS{};
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return;
  std::uint64_t unit = info.mem_unit ? info.mem_unit : 1;
  status->dwTotalPhys = info.totalram * unit;
  status->dwAvailPhys = (info.freeram + info.bufferram) * unit;
  status->dwTotalPageFile = info.totalswap * unit;
  status->dwAvailPageFile = info.freeswap * unit;
  status->dwTotalVirtual = status->dwTotalPhys + status->dwTotalPageFile;
  status->dwAvailVirtual = status->dwAvailPhys + status->dwAvailPageFile;
  if (status->dwTotalPhys > 0) {
    status->dwMemoryLoad =
        static_cast<std::uint32_t>(100 - (status->dwAvailPhys * 100) / status->dwTotalPhys);
  }
}

}  // namespace korv
