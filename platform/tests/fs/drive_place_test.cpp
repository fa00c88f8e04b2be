#include "platform/fs/drive_place.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/fs/atomic_file.h"
#include "platform/fs/file_lock.h"
#include "platform/fs/file_ops.h"
#include "platform/fs/new_file_rights.h"
#include "platform/fs/regular_file.h"
#include "platform/fs/whole_file_read.h"
#include "platform/testing/scratch_install.h"

namespace korv {
namespace {

namespace fs = std::filesystem;
using korv::testing::ReadFileBytes;
using korv::testing::ScratchInstall;
using korv::testing::WriteFileBytes;

// Drive C holds nest/system with the queue file; "away" beside the drive
// stands for a folder of the user's own, off the drive, holding a file of
// the same name.
class DrivePlaceTest : public ::testing::Test {
 public:
  void SetUp() override {
    fs::create_directories(drive() / "nest" / "system");
    fs::create_directories(away());
    WriteFileBytes(drive() / "nest" / "system" / "JOBS.DAT", "shop");
    WriteFileBytes(away() / "JOBS.DAT", "own");
  }
  fs::path drive() const { return install_.Drive('C'); }
  fs::path away() const { return install_.path() / "away"; }
  fs::path jobs() const { return drive() / "nest" / "system" / "JOBS.DAT"; }

  // Puts a link at the folder nest/system that leads to `target`.
  void LinkSystemTo(const fs::path& target) {
    fs::rename(drive() / "nest" / "system", drive() / "nest" / "real");
    fs::create_directory_symlink(target, drive() / "nest" / "system");
  }

  ScratchInstall install_{"C"};
};

// What each way a program touches a file does there; 0 or the errno.
struct Act {
  const char* name;
  std::function<int(const fs::path& file)> run;
};

int ErrnoOf(int rc) { return rc < 0 ? errno : 0; }

const Act kActs[] = {
    {"read", [](const fs::path& f) { std::string b; return ReadWholeFile(f, b).notRegular ? EXDEV : 0; }},
    {"write", [](const fs::path& f) { return WriteFileAtomically(f, "new") ? 0 : EXDEV; }},
    {"append", [](const fs::path& f) {
       RegularFileOpen o = OpenRegularFileForWriting(f, "ab");
       if (!o) return o.notRegular ? EXDEV : o.error;
       std::fclose(o.file);
       return 0;
     }},
    {"lock", [](const fs::path& f) {
       FileLock lock;
       return lock.Acquire(f) ? 0 : EXDEV;
     }},
    {"remove", [](const fs::path& f) { return ErrnoOf(UnlinkBeneathDrive(f)); }},
    {"rename", [](const fs::path& f) {
       return MoveFileNoReplace(f, f.parent_path() / "MOVED.DAT") == MoveResult::Moved ? 0 : EXDEV;
     }},
    {"make a folder", [](const fs::path& f) { return MakeFolders(f.parent_path() / "NEW") ? 0 : errno; }},
};

// Every act through a link that leads off the drive, at the folder on the
// way or (but for the folder's) at the file itself, as an absolute and as a
// relative link: refused, and nothing off the drive is changed.
TEST_F(DrivePlaceTest, NothingIsReachedThroughALinkLeavingTheDrive) {
  struct Plant {
    const char* name;
    std::function<void(DrivePlaceTest&)> plant;
  } plants[] = {
      {"absolute folder link", [](DrivePlaceTest& t) { t.LinkSystemTo(t.away()); }},
      {"relative folder link", [](DrivePlaceTest& t) { t.LinkSystemTo("../../away"); }},
      {"folder link through a link inside",
       [](DrivePlaceTest& t) {
         fs::create_directory_symlink("../away", t.drive() / "up");
         t.LinkSystemTo("../up");
       }},
  };
  for (const Plant& p : plants) {
    for (const Act& act : kActs) {
      SCOPED_TRACE(std::string(p.name) + ", " + act.name);
      fs::remove_all(drive());
      fs::remove_all(away());
      SetUp();
      p.plant(*this);
      EXPECT_NE(act.run(jobs()), 0);
      EXPECT_EQ(ReadFileBytes(away() / "JOBS.DAT"), "own");
      EXPECT_EQ(std::distance(fs::directory_iterator(away()), fs::directory_iterator()), 1);
    }
  }
}

// A link inside the drive, to a folder or to the file, is followed as if
// the path named where it leads, whether it is spelt from the drive's
// folder as mapped, as resolved, or relative.
TEST_F(DrivePlaceTest, ALinkInsideTheDriveIsFollowed) {
  fs::create_directories(drive() / "share" / "system");
  WriteFileBytes(drive() / "share" / "system" / "JOBS.DAT", "shop");
  const fs::path resolved = fs::canonical(drive());
  for (const fs::path& target :
       {drive() / "share" / "system", resolved / "share" / "system", fs::path("../share/system")}) {
    SCOPED_TRACE(target.string());
    fs::remove_all(drive() / "nest" / "system");
    fs::create_directory_symlink(target, drive() / "nest" / "system");
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(jobs(), bytes));
    EXPECT_EQ(bytes, "shop");
    ASSERT_TRUE(WriteFileAtomically(jobs(), "posted"));
    EXPECT_EQ(ReadFileBytes(drive() / "share" / "system" / "JOBS.DAT"), "posted");
    FileLock lock;
    EXPECT_TRUE(lock.Acquire(jobs()));
    WriteFileBytes(drive() / "share" / "system" / "JOBS.DAT", "shop");
  }
  // A link at the file's own name inside the drive is read through.
  fs::create_symlink("../share/system/JOBS.DAT", drive() / "nest" / "TAPE.TAP");
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(drive() / "nest" / "TAPE.TAP", bytes));
  EXPECT_EQ(bytes, "shop");
}

// A link at the file's own name that leads off the drive is never read,
// as a tape the server sends; the place names the link and where it leads.
TEST_F(DrivePlaceTest, AReadRefusesALinkAtTheNameLeavingTheDrive) {
  const fs::path tape = drive() / "nest" / "H1.TAP";
  fs::create_symlink(away() / "JOBS.DAT", tape);
  std::string bytes;
  EXPECT_FALSE(ReadWholeFile(tape, bytes));
  EXPECT_TRUE(bytes.empty());
  const DrivePlace place = PlaceBeneathDrive(tape, LastLink::Follow);
  EXPECT_EQ(place.error, EXDEV);
  EXPECT_EQ(place.link, tape);
  EXPECT_EQ(place.linkTarget, (away() / "JOBS.DAT").string());
}

// A path on no drive is reached as the system resolves it, links and all.
TEST_F(DrivePlaceTest, APathOnNoDriveIsLeftToTheSystem) {
  fs::create_directory_symlink(away(), install_.path() / "linked");
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(install_.path() / "linked" / "JOBS.DAT", bytes));
  EXPECT_EQ(bytes, "own");
  EXPECT_FALSE(PlaceBeneathDrive(install_.path() / "linked" / "JOBS.DAT").onDrive);
}

// Another user flips, over and over, a folder on the way between itself
// and a link off the drive, or the file's own name between a file and a
// link off the drive, while the program reads, writes, appends to, locks,
// removes, renames and makes folders beside its file: whatever goes
// through reached the drive, and nothing off the drive is read or changed.
TEST_F(DrivePlaceTest, ALinkSwappedInMeanwhileIsNeverFollowedOff) {
  const fs::path nest = drive() / "nest";
  const struct {
    const char* name;
    // One round of the other user's flipping, run on a thread of its own.
    std::function<void()> flip;
  } flips[] = {
      {"the folder on the way",
       [&] {
         // The folder set aside, a link off the drive put in its name, and
         // both put back; renames only, so every moment the name holds one
         // or the other.
         if (!fs::is_symlink(nest / "link")) {
           std::error_code ec;
           fs::create_directory_symlink(away(), nest / "link", ec);
         }
         ::rename((nest / "system").c_str(), (nest / "held").c_str());
         ::rename((nest / "link").c_str(), (nest / "system").c_str());
         ::rename((nest / "system").c_str(), (nest / "link").c_str());
         ::rename((nest / "held").c_str(), (nest / "system").c_str());
       }},
      {"the file's own name",
       [&] {
         // A link off the drive, then a file of the shop's, each put at the
         // name by a rename over what stands there.
         const fs::path system = nest / "system";
         ::unlink((system / "LINK.NEW").c_str());
         if (::symlink((away() / "JOBS.DAT").c_str(), (system / "LINK.NEW").c_str()) == 0) {
           ::rename((system / "LINK.NEW").c_str(), jobs().c_str());
         }
         const int fd = ::open((system / "FILE.NEW").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
         if (fd >= 0) {
           (void)!::write(fd, "shop", 4);
           ::close(fd);
           ::rename((system / "FILE.NEW").c_str(), jobs().c_str());
         }
       }},
  };
  for (const auto& f : flips) {
    SCOPED_TRACE(f.name);
    fs::remove_all(drive());
    fs::remove_all(away());
    SetUp();
    std::atomic<bool> done{false};
    std::thread flipper([&] {
      while (!done) f.flip();
    });
    for (int round = 0; round < 100; ++round) {
      std::string bytes;
      if (ReadWholeFile(jobs(), bytes)) {
        EXPECT_NE(bytes, "own");
      }
      for (const Act& act : kActs) (void)act.run(jobs());
    }
    done = true;
    flipper.join();
    EXPECT_EQ(ReadFileBytes(away() / "JOBS.DAT"), "own");
    EXPECT_EQ(std::distance(fs::directory_iterator(away()), fs::directory_iterator()), 1);
  }
}

}  // namespace
}  // namespace korv
