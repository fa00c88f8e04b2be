#include "platform/fs/whole_append.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <vector>

#include "platform/fs/write_faults.h"
#include "platform/testing/test_files.h"

namespace korv {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

int OpenForAppend(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

// A drive with room for all, none or part of the line: the line is in the
// file whole or not at all, and a line after the drive is freed follows
// the older lines directly.
TEST(AppendWhole, ALineIsAppendedWholeOrNotAtAll) {
  struct Case {
    const char* name;
    std::optional<size_t> freeBytes;
    bool appended;
  } cases[] = {
      {"room for the line", std::nullopt, true},
      {"room for the line exactly", 12, true},
      {"a full drive", 0, false},
      {"room for part of the line", 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFileBytes(dir / "log", "old line\r\n");
    const int fd = OpenForAppend(dir / "log");
    ASSERT_GE(fd, 0);
    WriteFaultPlan plan;
    plan.freeBytes = c.freeBytes;
    {
      ScopedWriteFaultPlan installed(plan);
      errno = 0;
      EXPECT_EQ(AppendWhole(fd, "new line 1\r\n"), c.appended);
      if (!c.appended) {
        EXPECT_EQ(errno, ENOSPC);
      }
    }
    EXPECT_EQ(ReadFileBytes(dir / "log"), c.appended ? "old line\r\nnew line 1\r\n" : "old line\r\n");
    ASSERT_TRUE(AppendWhole(fd, "new line 2\r\n"));
    EXPECT_EQ(ReadFileBytes(dir / "log"),
              c.appended ? "old line\r\nnew line 1\r\nnew line 2\r\n" : "old line\r\nnew line 2\r\n");
    ::close(fd);
  }
}

// The same with the system's own short write: a file size limit lets the
// kernel write the head of the line and refuse the rest.
TEST(AppendWhole, TheSystemsShortWriteIsTakenBack) {
  TempDir dir;
  WriteFileBytes(dir / "log", "old line\r\n");
  const int fd = OpenForAppend(dir / "log");
  ASSERT_GE(fd, 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = 14;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool appended = AppendWhole(fd, "new line 1\r\n");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_FALSE(appended);
  EXPECT_EQ(ReadFileBytes(dir / "log"), "old line\r\n");
  ::close(fd);
}

// The line goes onto the drive, and a line the drive cut short is taken
// back, while this appender holds the appenders' lock: another appender
// waits, so its line is neither put between the head of this one and its
// rest nor cut off with that head.
TEST(AppendWhole, ALineIsWrittenWhileTheAppendersLockIsHeld) {
  for (const std::optional<size_t> freeBytes : {std::optional<size_t>(), std::optional<size_t>(5)}) {
    SCOPED_TRACE(freeBytes ? "room for part of the line" : "room for the line");
    TempDir dir;
    WriteFileBytes(dir / "log", "old line\r\n");
    const int fd = OpenForAppend(dir / "log");
    const int other = OpenForAppend(dir / "log");
    ASSERT_GE(fd, 0);
    ASSERT_GE(other, 0);
    std::vector<bool> writtenUnderTheLock;
    WriteFaultPlan plan;
    plan.freeBytes = freeBytes;
    plan.watchDriveWrite = [&] {
      const bool free = ::flock(other, LOCK_EX | LOCK_NB) == 0;
      if (free) ::flock(other, LOCK_UN);
      writtenUnderTheLock.push_back(!free);
    };
    {
      ScopedWriteFaultPlan installed(plan);
      EXPECT_EQ(AppendWhole(fd, "new line\r\n"), !freeBytes);
    }
    EXPECT_EQ(writtenUnderTheLock, std::vector<bool>(freeBytes ? 2 : 1, true));
    ::close(other);
    ::close(fd);
  }
}

// Another appender holding the lock past the wait: this line is not
// written, and the file is untouched.
TEST(AppendWhole, ALineWaitsOnlyBrieflyForAnotherAppender) {
  TempDir dir;
  WriteFileBytes(dir / "log", "old line\r\n");
  const int holder = OpenForAppend(dir / "log");
  const int fd = OpenForAppend(dir / "log");
  ASSERT_GE(holder, 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  EXPECT_FALSE(AppendWhole(fd, "new line\r\n"));
  ::flock(holder, LOCK_UN);
  EXPECT_TRUE(AppendWhole(fd, "new line\r\n"));
  EXPECT_EQ(ReadFileBytes(dir / "log"), "old line\r\nnew line\r\n");
  ::close(holder);
  ::close(fd);
}

}  // namespace
}  // namespace korv
