/*
 * Checks what the address space functions report while a process runs under RLIMIT_AS and takes
 * more memory. The limit is set in a forked child, so the test process keeps its own, and the
 * child's exit code carries a ChildSays value back to the parent, which turns it into a test
 * result.
 */
#include "platform/process/address_space.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <vector>

#include "platform/testing/address_sanitizer.h"

namespace korv {
namespace {

constexpr std::size_t kMB = std::size_t{1} << 20;

// How a child of the test ended.
enum ChildSays { kRight = 0, kNoLimitSet = 1, kWrongBeforeUse = 2, kWrongAfterUse = 3 };

// Under a limit 40 MB above what the process maps, about 40 MB are left;
// 20 MB taken leave about 20. Without a limit nothing is measured.
int MeasureUnderALimit() {
  const std::optional<std::size_t> used = AddressSpaceInUse();
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  if (!used) return kNoLimitSet;
  // Only the soft limit moves; a hard limit below the new value makes setrlimit fail, which ends
  // as kNoLimitSet.
  limit.rlim_cur = *used + 40 * kMB;
  if (setrlimit(RLIMIT_AS, &limit) != 0) return kNoLimitSet;
  std::optional<std::size_t> left = AddressSpaceLeft();
  // The 4 MB below 40 allow for mappings made since the first reading. A need of 48 MB must count
  // as short and one of 32 MB must not.
  if (!left || *left > 40 * kMB || *left < 36 * kMB || !AddressSpaceShort(48 * kMB) || AddressSpaceShort(32 * kMB)) {
    return kWrongBeforeUse;
  }
  // Holding the blocks keeps their address space taken until the second reading.
  std::vector<std::unique_ptr<char[]>> held;
  for (int i = 0; i < 20; ++i) held.push_back(std::make_unique<char[]>(kMB));
  left = AddressSpaceLeft();
  if (!left || *left > 20 * kMB || *left < 14 * kMB || !AddressSpaceShort(24 * kMB)) return kWrongAfterUse;
  return kRight;
}

TEST(AddressSpaceTest, WhatIsLeftUnderALimitAsTheProcessTakesMore) {
  if (testing::kAddressSanitizer) GTEST_SKIP() << testing::kNoAddressSpaceLimitHere;
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &limit), 0);
  if (limit.rlim_cur == RLIM_INFINITY) {
    EXPECT_FALSE(AddressSpaceLeft().has_value()) << "no limit, nothing to measure against";
    EXPECT_FALSE(AddressSpaceShort(~std::size_t{0}));
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // _exit ends the child without running the parent's exit handlers or flushing its copied output
  // buffers.
  if (child == 0) _exit(MeasureUnderALimit());
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), kRight) << "1: no limit set, 2: wrong before the allocations, 3: wrong after them";
}

}  // namespace
}  // namespace korv
