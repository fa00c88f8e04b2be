#include "platform/fs/atomic_file.h"
#include "platform/fs/file_lock.h"
#include "platform/testing/test_files.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace korv {
namespace {

using korv::testing::ReadFileBytes;
using korv::testing::TempDir;
using korv::testing::WriteFileBytes;

TEST(WriteFileAtomically, ReplacesTheFileAndLeavesNoTemporaryBehind) {
  TempDir dir;
  WriteFileBytes(dir / "queue.dat", "old");
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(dir / "queue.dat", std::string("new\r\n\0x", 7), &error)) << error;
  EXPECT_EQ(ReadFileBytes(dir / "queue.dat"), std::string("new\r\n\0x", 7));
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST(WriteFileAtomically, AMissingFolderIsReportedAndNothingIsWritten) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(dir / "nofolder" / "x.ini", "a", &error));
  EXPECT_FALSE(error.empty());
}

TEST(CreateUniqueTempFile, GivesDistinctNames) {
  TempDir dir;
  TempFile a = CreateUniqueTempFile(dir.path(), "t");
  TempFile b = CreateUniqueTempFile(dir.path(), "t");
  ASSERT_GE(a.fd, 0);
  ASSERT_GE(b.fd, 0);
  EXPECT_NE(a.path, b.path);
  ::close(a.fd);
  ::close(b.fd);
}

TEST(FileLock, TwoProcessesCountingThroughTheLockLoseNoUpdate) {
  TempDir dir;
  auto counter = dir / "counter.txt";
  WriteFileBytes(counter, "0");
  const int kPerProcess = 200;
  auto bump = [&] {
    for (int i = 0; i < kPerProcess; ++i) {
      FileLock lock;
      if (!lock.Acquire(counter)) _exit(2);
      int value = std::stoi(ReadFileBytes(counter));
      if (!WriteFileAtomically(counter, std::to_string(value + 1))) _exit(3);
    }
  };
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bump();
    _exit(0);
  }
  bump();
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFileBytes(counter), std::to_string(2 * kPerProcess));
}

TEST(FileLock, TryAcquireFailsWhileAnotherHolderHasIt) {
  TempDir dir;
  FileLock first;
  ASSERT_TRUE(first.Acquire(dir / "a.ini"));
  FileLock second;
  EXPECT_FALSE(second.TryAcquire(dir / "a.ini"));
  first.Release();
  EXPECT_TRUE(second.TryAcquire(dir / "a.ini"));
}

}  // namespace
}  // namespace korv
