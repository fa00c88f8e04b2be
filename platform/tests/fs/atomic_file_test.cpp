#include "platform/fs/atomic_file.h"
#include "platform/fs/file_lock.h"
#include "platform/fs/write_faults.h"
#include "platform/testing/test_files.h"
#include "platform/testing/tried_again.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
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

// A file marked read-only is refused by every writer, the superuser
// included: a whole-file write, and a file filled bit by bit whether the
// mark was there when it began or came while it was being filled.
TEST(WriteFileAtomically, AReadOnlyFileIsRefusedAndKeepsItsBytes) {
  TempDir dir;
  const auto target = dir / "queue.dat";
  const auto markReadOnly = [&] { std::filesystem::permissions(target, std::filesystem::perms::owner_read); };
  const struct {
    const char* name;
    std::function<bool(std::string*)> write;
  } writers[] = {
      {"whole file", [&](std::string* error) {
         markReadOnly();
         return WriteFileAtomically(target, "new", error).Confirmed();
       }},
      {"filled bit by bit", [&](std::string* error) {
         markReadOnly();
         TempFile temp = CreateTempFileFor(target, error);
         if (temp.fd < 0) return false;
         return WriteAllToFile(temp.fd, "new") && CommitTempFile(temp, target, error);
       }},
      {"marked while filled", [&](std::string* error) {
         TempFile temp = CreateTempFileFor(target, error);
         if (temp.fd < 0 || !WriteAllToFile(temp.fd, "new")) return false;
         markReadOnly();
         return CommitTempFile(temp, target, error).Confirmed();
       }},
  };
  for (const auto& writer : writers) {
    std::filesystem::remove(target);
    WriteFileBytes(target, "old");
    std::string error;
    errno = 0;
    EXPECT_FALSE(writer.write(&error)) << writer.name;
    EXPECT_EQ(errno, EACCES) << writer.name;
    EXPECT_NE(error.find(target.string()), std::string::npos) << writer.name << ": " << error;
    EXPECT_EQ(ReadFileBytes(target), "old") << writer.name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << writer.name;
    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
  // Writable again, it is replaced.
  EXPECT_TRUE(WriteFileAtomically(target, "new"));
  EXPECT_EQ(ReadFileBytes(target), "new");
}

TEST(WriteFileAtomically, RemovesTheTemporaryFilesOfKilledWritersButNotOfALiveOne) {
  TempDir dir;
  const auto target = dir / "queue.dat";
  WriteFileBytes(target, "old");
  // Writers killed half way, before and after their bytes went out; each
  // clears what the one before it left, so one temporary file is left.
  for (int killAt : {3, 4}) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      WriteFaultPlan plan;
      plan.killAtStep = killAt;
      ScopedWriteFaultPlan installed(plan);
      WriteFileAtomically(target, "lost");
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), kWriteFaultKillStatus);
  }
  // A writer still filling its temporary file, and a temporary file of
  // another shared file in the same folder.
  TempFile live = CreateUniqueTempFile(dir.path(), ".queue.dat.tmp");
  ASSERT_GE(live.fd, 0);
  TempFile other = CreateUniqueTempFile(dir.path(), ".counter.ini.tmp");
  ASSERT_GE(other.fd, 0);
  ::close(other.fd);
  ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 4);

  ASSERT_TRUE(WriteFileAtomically(target, "new"));
  std::set<std::filesystem::path> left;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) left.insert(e.path());
  EXPECT_EQ(left, (std::set<std::filesystem::path>{target, live.path, other.path}));
  EXPECT_EQ(ReadFileBytes(target), "new");

  // Once its writer is gone, the next write takes it away too.
  ::close(live.fd);
  ASSERT_TRUE(WriteFileAtomically(target, "newer"));
  EXPECT_FALSE(std::filesystem::exists(live.path));
}

// Leftovers under a numbered name are found by trying those names, so a
// folder listed once already does not hide them; a leftover named at random
// is found by the one listing of its folder.
TEST(WriteFileAtomically, FindsLeftoversUnderNumberedAndRandomNames) {
  TempDir dir;
  const auto target = dir / "f123.tap";
  const std::string prefix = TempPrefixFor(target);
  EXPECT_EQ(prefix, ".f123.tap.tmp");
  std::string randomName = (dir / (prefix + "XXXXXX")).string();
  int fd = ::mkostemp(randomName.data(), 0);
  ASSERT_GE(fd, 0);
  ::close(fd);
  ASSERT_TRUE(WriteFileAtomically(target, "one"));
  EXPECT_FALSE(std::filesystem::exists(randomName));

  for (int number : {0, 7, kNumberedTempNames - 1}) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "%06d", number);
    const auto left = dir / (prefix + suffix);
    WriteFileBytes(left, "killed");
    ASSERT_TRUE(WriteFileAtomically(target, "two"));
    EXPECT_FALSE(std::filesystem::exists(left)) << suffix;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A file whose name is as long as the folder takes, or nearly, is written
// under its lock like any other: the lock file and the temporary files
// beside it fit in a name too, and two long names with one head keep side
// names of their own. The numbered and random temporary names are both
// made, by holding every numbered one.
TEST(WriteFileAtomically, NamesUpToTheLongestTheFolderTakesAreWritten) {
  TempDir dir;
  const std::string umlaut = "\xC3\xBC";  // two bytes in UTF-8
  std::string wide;
  while (wide.size() + umlaut.size() <= 254) wide += umlaut;
  const struct {
    const char* name;
    std::string fileName;
  } cases[] = {
      {"244 bytes", std::string(240, 'a') + ".ini"},
      {"245 bytes", std::string(241, 'b') + ".ini"},
      {"250 bytes", std::string(246, 'c') + ".ini"},
      {"255 bytes", std::string(251, 'd') + ".ini"},
      {"255 bytes, other tail", std::string(251, 'd') + ".dat"},
      {"255 bytes of two-byte letters", wide + "x"},
  };
  std::set<std::string> lockNames, prefixes;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LE(c.fileName.size(), 255u);
    const auto target = dir / c.fileName;
    FileLock lock;
    std::string error;
    ASSERT_TRUE(lock.Acquire(target, &error)) << error;
    ASSERT_TRUE(WriteFileAtomically(target, c.name, &error)) << error;
    EXPECT_EQ(ReadFileBytes(target), c.name);
    std::vector<TempFile> held;
    for (int i = 0; i <= kNumberedTempNames; ++i) {
      held.push_back(CreateTempFileFor(target, &error));
      ASSERT_GE(held.back().fd, 0) << error;
      EXPECT_TRUE(IsTempNameOf(held.back().path.filename().string(), TempPrefixFor(target)));
    }
    for (const TempFile& t : held) ::close(t.fd);
    RemoveStaleTempFilesIn(dir.path());
    lockNames.insert(FileLock::LockPathFor(target).filename().string());
    prefixes.insert(TempPrefixFor(target));
  }
  EXPECT_EQ(lockNames.size(), std::size(cases));
  EXPECT_EQ(prefixes.size(), std::size(cases));
  // Each target and its lock file; no temporary file is left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2 * std::ssize(cases));
}

TEST(CreateUniqueTempFile, TakesARandomNameOnceEveryNumberedOneIsHeld) {
  TempDir dir;
  std::vector<TempFile> held;
  std::set<std::filesystem::path> names;
  for (int i = 0; i <= kNumberedTempNames; ++i) {
    held.push_back(CreateTempFileFor(dir / "queue.dat"));
    ASSERT_GE(held.back().fd, 0);
    const std::string name = held.back().path.filename().string();
    EXPECT_TRUE(IsTempNameOf(name, ".queue.dat.tmp")) << name;
    EXPECT_EQ(name.substr(name.size() - 6) < "000016", i < kNumberedTempNames) << name;
    names.insert(held.back().path);
  }
  EXPECT_EQ(names.size(), held.size());
  // Every one is held by a live writer, so none is taken away.
  RemoveStaleTempFiles(dir / "queue.dat");
  for (const TempFile& t : held) {
    EXPECT_TRUE(std::filesystem::exists(t.path));
    ::close(t.fd);
  }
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
      if (!testing::TriedAgainWhileBusy([&] { return lock.Acquire(counter); })) _exit(2);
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

TEST(FileLock, TryAcquireSaysBusyWhileAnotherHolderHasIt) {
  TempDir dir;
  FileLock first;
  ASSERT_TRUE(first.Acquire(dir / "a.ini"));
  FileLock second;
  EXPECT_EQ(second.TryAcquire(dir / "a.ini"), LockState::kBusy);
  EXPECT_FALSE(second.held());
  first.Release();
  EXPECT_EQ(second.TryAcquire(dir / "a.ini"), LockState::kAcquired);
  EXPECT_TRUE(second.held());
}

TEST(FileLock, AcquireWithinTellsBusyFromCannotCreate) {
  TempDir dir;
  FileLock holder;
  ASSERT_TRUE(holder.Acquire(dir / "a.ini"));

  // Still held when the time is up: busy, and nothing taken.
  FileLock waiter;
  std::string error;
  EXPECT_EQ(waiter.AcquireWithin(dir / "a.ini", 20, {}, &error), LockState::kBusy);
  EXPECT_FALSE(waiter.held());
  EXPECT_EQ(error, "the file " + (dir / "a.ini").string() + " is in use by another program");

  // Let go while the waiter waits: the next try takes it.
  int waits = 0;
  EXPECT_EQ(waiter.AcquireWithin(dir / "a.ini", 60000, [&] {
    ++waits;
    holder.Release();
  }),
            LockState::kAcquired);
  EXPECT_EQ(waits, 1);
  EXPECT_TRUE(waiter.held());

  // A folder that is not there gives up at once instead of waiting out a
  // minute, and the caller learns why.
  FileLock nowhere;
  int nowhereWaits = 0;
  EXPECT_EQ(nowhere.AcquireWithin(dir / "missing" / "a.ini", 60000, [&] { ++nowhereWaits; }, &error),
            LockState::kCannotCreate);
  EXPECT_EQ(nowhereWaits, 0);
  EXPECT_NE(error.find("the lock file " + FileLock::LockPathFor(dir / "missing" / "a.ini").string() +
                       " cannot be made: its folder is not there"),
            std::string::npos)
      << error;
}

// A holder that takes the lock and marks it as taken, setting the lock
// file's time, as a program that tells others it is at work would.
std::unique_ptr<FileLock> TakeAndMark(const std::filesystem::path& shared) {
  auto holder = std::make_unique<FileLock>();
  if (!holder->Acquire(shared)) return nullptr;
  ::utimensat(AT_FDCWD, FileLock::LockPathFor(shared).c_str(), nullptr, 0);
  return holder;
}

// Two programs that take the lock in turn and mark it each time keep no
// waiter past its time: the wait counts from its start, whoever holds the
// lock meanwhile, and the waiter is told the file is in use. The margin
// only tells a bounded wait from one the holders stretch (they go on for
// half a minute).
TEST(FileLock, AWaiterGivesUpOnTimeHoweverOftenTheLockChangesHands) {
  constexpr int kWaitMs = 200;
  constexpr auto kHoldersGoOnFor = std::chrono::seconds(30);
  constexpr auto kBoundWithMargin = std::chrono::milliseconds(kWaitMs) + std::chrono::seconds(10);
  const auto expectGivesUp = [&](const std::filesystem::path& shared, LockState state, const std::string& error,
                                 std::chrono::steady_clock::duration took) {
    EXPECT_EQ(state, LockState::kBusy);
    EXPECT_EQ(error, "the file " + shared.string() + " is in use by another program");
    EXPECT_GE(took, std::chrono::milliseconds(kWaitMs));
    EXPECT_LT(took, kBoundWithMargin);
  };

  {
    SCOPED_TRACE("the lock changes hands between every two of the waiter's tries");
    TempDir dir;
    const std::filesystem::path shared = dir / "jobqueue.dat";
    std::unique_ptr<FileLock> holders[2] = {TakeAndMark(shared), nullptr};
    ASSERT_TRUE(holders[0]);
    int turn = 0;
    int handOvers = 0;
    const auto start = std::chrono::steady_clock::now();
    FileLock waiter;
    std::string error;
    const LockState state = waiter.AcquireWithin(
        shared, kWaitMs,
        [&] {
          if (std::chrono::steady_clock::now() - start > kHoldersGoOnFor) return;
          holders[turn].reset();
          turn = 1 - turn;
          holders[turn] = TakeAndMark(shared);
          ++handOvers;
        },
        &error);
    expectGivesUp(shared, state, error, std::chrono::steady_clock::now() - start);
    EXPECT_GT(handOvers, 0);
  }

  {
    SCOPED_TRACE("two threads take the lock in turn");
    TempDir dir;
    const std::filesystem::path shared = dir / "jobqueue.dat";
    std::atomic<bool> stop{false};
    std::atomic<int> takes{0};
    const auto start = std::chrono::steady_clock::now();
    const auto takeInTurn = [&] {
      while (!stop && std::chrono::steady_clock::now() - start < kHoldersGoOnFor) {
        auto holder = TakeAndMark(shared);
        ++takes;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    };
    std::thread first(takeInTurn);
    while (takes == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::thread second(takeInTurn);
    // Each holder holds the lock a while and hands it straight to the other,
    // which waits for it; the waiter may slip in between two of them, and is
    // then given the lock, but it never waits past its time.
    const auto waitStart = std::chrono::steady_clock::now();
    FileLock waiter;
    std::string error;
    const LockState state = waiter.AcquireWithin(shared, kWaitMs, {}, &error);
    const auto took = std::chrono::steady_clock::now() - waitStart;
    waiter.Release();
    stop = true;
    first.join();
    second.join();
    if (state == LockState::kAcquired) {
      EXPECT_LT(took, kBoundWithMargin);
    } else {
      expectGivesUp(shared, state, error, took);
    }
  }
}

}  // namespace
}  // namespace korv
