#include "platform/process/thread_footprint.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/process/address_space.h"
#include "platform/testing/address_sanitizer.h"

namespace korv {
namespace {

constexpr int kThreads = 6;

// In a process with 16 MB of address space left, as a window program just
// above what its start takes: how many of kThreads threads, made without a
// stack size of their own, could be made. The system's default stack
// (8 MB) leaves room for one.
int ThreadsMadeUnderATightLimit() {
  if (!KeepThreadsSmall()) return -1;
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  const std::optional<std::size_t> used = AddressSpaceInUse();
  if (!used) return -1;
  limit.rlim_cur = *used + (std::size_t{16} << 20);
  if (setrlimit(RLIMIT_AS, &limit) != 0) return -1;
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int i = 0; i < kThreads; ++i) {
    try {
      threads.emplace_back([&go] { go.wait(false); });
    } catch (const std::system_error&) {
      break;
    }
  }
  const int made = static_cast<int>(threads.size());
  go = true;
  go.notify_all();
  for (std::thread& thread : threads) thread.join();
  return made;
}

TEST(ThreadFootprintTest, ThreadsWithoutAStackSizeOfTheirOwnFitUnderATightLimit) {
  if (testing::kAddressSanitizer) GTEST_SKIP() << testing::kNoAddressSpaceLimitHere;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(ThreadsMadeUnderATightLimit() + 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status) - 1, kThreads) << "threads made (-1: the limit or the default was refused)";
}

}  // namespace
}  // namespace korv
