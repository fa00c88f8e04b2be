// The lock of a shared file on a folder that several users write: every
// user who may write the folder may lock what another user's program made,
// whatever that program's umask, and a lock file that cannot be used is a
// refusal that names it and says what to do.
#include "platform/fs/file_lock.h"
#include "platform/testing/as_user.h"
#include "platform/testing/test_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korv {
namespace {

using korv::testing::AsUser;
using korv::testing::kFirstShopUser;
using korv::testing::kSecondShopUser;
using korv::testing::CanActAsOtherUsers;
using korv::testing::TempDir;
using korv::testing::WriteFileBytes;

const char* Said(LockState state) {
  switch (state) {
    case LockState::kAcquired: return "acquired";
    case LockState::kBusy: return "busy";
    case LockState::kCannotCreate: return "refused";
  }
  return "?";
}

// A try at the lock, and its error when it was refused.
std::string TryLock(const std::filesystem::path& shared) {
  FileLock lock;
  std::string error;
  int waits = 0;
  const LockState state = lock.AcquireWithin(shared, 60000, [&] { ++waits; }, &error);
  // Refused at once: a lock file that cannot be used does not come right by waiting.
  if (state == LockState::kCannotCreate && waits > 0) return "waited, then refused";
  return state == LockState::kCannotCreate ? std::string(Said(state)) + ": " + error : Said(state);
}

// The first user's program makes the lock file under a umask that would
// keep everyone else out; the second user's program, with a stricter umask
// still, then waits while the lock is held and takes it when it is let go,
// opening the lock file for writing (not only for reading, which a local
// drive would lock too).
TEST(FileLockUsers, ALockFileOneUserMadeIsLockedByEveryUserWhoMayWriteTheFolder) {
  if (!CanActAsOtherUsers()) {
    GTEST_SKIP() << "runs only as root, able to become other users: it takes the lock as two of them";
  }
  TempDir dir;
  const struct {
    const char* name;
    mode_t folderMode;
    mode_t lockMode;
  } cases[] = {
      {"every user writes", 0777, 0666},
      {"the shop's group writes", 02770, 0660},
      {"sticky, every user writes", 01777, 0666},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path queue = testing::MakeSharedFolder(dir.path(), c.name, c.folderMode) / "jobqueue.dat";
    const std::filesystem::path lockPath = FileLock::LockPathFor(queue);
    EXPECT_EQ(AsUser(kFirstShopUser, [&] { return TryLock(queue); }), "acquired");
    struct stat st {};
    ASSERT_EQ(::stat(lockPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kFirstShopUser.uid);
    EXPECT_EQ(st.st_mode & 07777, c.lockMode);

    {
      FileLock held;  // another program is updating the file
      ASSERT_TRUE(held.Acquire(queue));
      EXPECT_EQ(AsUser(kSecondShopUser,
                       [&] {
                         FileLock lock;
                         return std::string(Said(lock.TryAcquire(queue)));
                       }),
                "busy");
    }
    EXPECT_EQ(AsUser(kSecondShopUser,
                     [&] {
                       const int fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
                       if (fd < 0) return std::string("cannot open it for writing");
                       ::close(fd);
                       return TryLock(queue);
                     }),
              "acquired");
  }

  // A lock file an earlier build made for its owner alone under the usual
  // umask is still taken by the others, opened for reading: they wait while
  // it is held instead of writing past it.
  const std::filesystem::path queue = testing::MakeSharedFolder(dir.path(), "made before", 0777) / "jobqueue.dat";
  EXPECT_EQ(AsUser(kFirstShopUser,
                   [&] {
                     const int fd = ::open(FileLock::LockPathFor(queue).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
                     if (fd >= 0) ::close(fd);
                     return fd >= 0 ? "made" : "not made";
                   }),
            "made");
  const auto tryAsSecond = [&] {
    return AsUser(kSecondShopUser, [&] {
      FileLock lock;
      std::string error;
      const LockState state = lock.TryAcquire(queue, &error);
      return std::string(Said(state)) + (state == LockState::kCannotCreate ? ": " + error : "");
    });
  };
  {
    FileLock held;
    ASSERT_TRUE(held.Acquire(queue));
    EXPECT_EQ(tryAsSecond(), "busy");
  }
  EXPECT_EQ(tryAsSecond(), "acquired");
}

// No lock changes the rights of a lock file it did not make: one an
// earlier program made for its owner alone stays so (other users lock it
// through a descriptor open for reading), and a link put in its place to a
// file of the user's own, one only that user may read, is refused and the
// file keeps its rights and its bytes.
TEST(FileLockUsers, ALockNeverChangesTheRightsOfAFileItDidNotMake) {
  TempDir dir;
  std::filesystem::create_directory(dir / "shared");
  ASSERT_EQ(::chmod((dir / "shared").c_str(), 0777), 0);
  const std::filesystem::path queue = dir / "shared" / "jobqueue.dat";
  const std::filesystem::path lockPath = FileLock::LockPathFor(queue);
  WriteFileBytes(lockPath, "");
  ASSERT_EQ(::chmod(lockPath.c_str(), 0644), 0);
  EXPECT_EQ(TryLock(queue), "acquired");
  struct stat st {};
  ASSERT_EQ(::stat(lockPath.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);

  std::filesystem::remove(lockPath);
  const std::filesystem::path own = dir / "dedever32.ini";
  WriteFileBytes(own, "[system]\r\n");
  ASSERT_EQ(::chmod(own.c_str(), 0600), 0);
  std::filesystem::create_symlink(own, lockPath);
  EXPECT_EQ(TryLock(queue), "refused: the lock file " + lockPath.string() +
                                " is a link to " + own.string() + ": remove it while no program uses the file");
  ASSERT_EQ(::stat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(testing::ReadFileBytes(own), "[system]\r\n");
}

// Whatever stands in the lock file's place, or whoever made it, a lock that
// cannot be taken is refused at once, naming the lock file and what to do.
TEST(FileLockUsers, ALockFileThatCannotBeUsedIsRefusedSayingWhichAndWhatToDo) {
  TempDir dir;
  const struct {
    const char* name;
    bool anotherUser;  // tried as a user other than the lock file's maker
    std::function<void(const std::filesystem::path& folder, const std::filesystem::path& lockPath)> make;
    std::string says;
  } cases[] = {
      {"a folder in its place", false,
       [](const std::filesystem::path&, const std::filesystem::path& lockPath) {
         std::filesystem::create_directory(lockPath);
       },
       "is a folder: remove it"},
      {"a named pipe in its place", false,
       [](const std::filesystem::path&, const std::filesystem::path& lockPath) {
         ASSERT_EQ(::mkfifo(lockPath.c_str(), 0666), 0);
       },
       "is not a file: remove it"},
      {"another user's, for its owner alone", true,
       [](const std::filesystem::path&, const std::filesystem::path& lockPath) {
         WriteFileBytes(lockPath, "");
         ASSERT_EQ(::chmod(lockPath.c_str(), 0600), 0);
       },
       "cannot be opened (Permission denied): let every user who writes its folder read and write it (chmod a+rw "},
      {"no right to make it", true,
       [](const std::filesystem::path& folder, const std::filesystem::path&) {
         ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
       },
       "cannot be made (Permission denied): ask for the right to write its folder "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.anotherUser && !CanActAsOtherUsers()) {
      std::printf("skipped '%s': runs only as root, able to become another user\n", c.name);
      continue;
    }
    const std::filesystem::path folder = testing::MakeSharedFolder(dir.path(), c.name, 0777);
    const std::filesystem::path queue = folder / "jobqueue.dat";
    const std::filesystem::path lockPath = FileLock::LockPathFor(queue);
    c.make(folder, lockPath);
    const std::string said = c.anotherUser ? AsUser(kSecondShopUser, [&] { return TryLock(queue); }) : TryLock(queue);
    EXPECT_EQ(said.rfind("refused: the lock file " + lockPath.string() + " ", 0), 0u) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
  }
}

// A waiter keeps its window served while it waits, however long each try
// takes: a first try that used up the whole wait on a busy machine is
// still followed by the waiter's own work before it gives up.
TEST(WaitWhileBusy, TheWaitersWorkIsDoneAfterEveryBusyTryTheLastOneToo) {
  int served = 0;
  int attempts = 0;
  const auto slowBusy = [&] {
    ++attempts;
    ::usleep(3000);
    return LockState::kBusy;
  };
  EXPECT_EQ(WaitWhileBusy(0, slowBusy, [&] { ++served; }), LockState::kBusy);
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(served, 1);

  served = 0;
  attempts = 0;
  const auto busyTwice = [&] { return ++attempts <= 2 ? LockState::kBusy : LockState::kAcquired; };
  EXPECT_EQ(WaitWhileBusy(600000, busyTwice, [&] { ++served; }), LockState::kAcquired);
  EXPECT_EQ(attempts, 3);
  EXPECT_EQ(served, 2);
}

}  // namespace
}  // namespace korv
