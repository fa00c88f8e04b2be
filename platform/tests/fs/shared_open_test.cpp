/*
 * Tests how SharedFile lets several opens of one file live side by side. An open names its access
 * and what it shares with others, and a clash with an open already held ends in SharingViolation.
 * The rule is checked first between two objects in one process, then against a forked child that
 * holds the file while the parent probes it, then by two processes racing on one counter. The last
 * tests cover the other errors and what each disposition makes, keeps or empties.
 */
#include "platform/fs/shared_open.h"
#include "platform/testing/test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korv {
namespace {

using korv::testing::ReadFileBytes;
using korv::testing::TempDir;
using korv::testing::WriteFileBytes;

using A = FileAccess;
using S = FileShare;
using D = FileDisposition;

// The check runs both ways: the newcomer's access must fit the holder's share, and the holder's
// access must fit the newcomer's share. With a holder of ReadWrite sharing Read, a reader sharing
// Read fails because it does not admit the holder's writing, while a reader sharing ReadWrite
// passes.
TEST(SharedFile, GrantsAnOpenOnlyWhenItAgreesWithEveryOpenHeld) {
  struct Case {
    A heldAccess;
    S heldShare;
    A access;
    S share;
    bool granted;
  };
  const Case cases[] = {
      {A::Read, S::None, A::Read, S::ReadWrite, false},       // no sharing excludes every other open
      {A::ReadWrite, S::None, A::Write, S::ReadWrite, false},
      {A::Read, S::Read, A::Read, S::Read, true},             // share read admits readers
      {A::Read, S::Read, A::Read, S::ReadWrite, true},
      {A::Read, S::Read, A::Write, S::ReadWrite, false},      // ... and refuses writers
      {A::Read, S::Read, A::ReadWrite, S::ReadWrite, false},
      {A::ReadWrite, S::Read, A::Read, S::Read, false},       // a reader must let the writer write
      {A::ReadWrite, S::Read, A::Read, S::ReadWrite, true},
      {A::Read, S::ReadWrite, A::Read, S::None, false},       // no sharing is refused while others read
      {A::Read, S::ReadWrite, A::ReadWrite, S::ReadWrite, true},
      {A::Write, S::ReadWrite, A::Read, S::Write, true},
      {A::Write, S::Read, A::Write, S::ReadWrite, false},
      {A::Write, S::Write, A::Write, S::Write, true},
  };
  TempDir dir;
  auto file = dir / "jobqueue.dat";
  WriteFileBytes(file, "[Queue]\r\n");
  for (const Case& c : cases) {
    SharedFile held;
    // Holder and newcomer live in one process here, so locks that belong to the process as a whole
    // would not make them clash.
    ASSERT_TRUE(held.Open(file, c.heldAccess, c.heldShare, D::OpenExisting)) << held.errorText();
    SharedFile second;
    EXPECT_EQ(second.Open(file, c.access, c.share, D::OpenExisting), c.granted)
        << static_cast<int>(c.heldAccess) << "/" << static_cast<int>(c.heldShare) << " then "
        << static_cast<int>(c.access) << "/" << static_cast<int>(c.share);
    EXPECT_EQ(second.error(), c.granted ? OpenError::None : OpenError::SharingViolation);
    // The holder must go before the retry below: a refused second open has to succeed now, while a
    // granted one is still open and is not opened again. Both objects end with the loop body, so
    // no modes reach the next row.
    held.Close();
    // Closing the holder releases its modes.
    EXPECT_TRUE(second.is_open() || second.Open(file, c.access, c.share, D::OpenExisting)) << second.errorText();
  }
}

// Runs `holder` in a child process that keeps the file open until told to
// stop, and `probe` in this process while it does.
template <typename Holder, typename Probe>
void WhileAnotherProcessHolds(Holder holder, Probe probe) {
  // Two pipes set the order without sleeping: the child reports on ready once its open is decided,
  // and waits on done until the probe has run.
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SharedFile file;
    // The result travels as a byte because a test failure recorded in the child would not reach
    // the parent's report.
    char ok = holder(file) ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    char stop;
    (void)!::read(done[0], &stop, 1);
    // Leaves without returning into the test, which would run the probe a second time in the
    // child. The destructor of file is skipped too, so its modes go when the kernel closes the
    // descriptor.
    _exit(0);
  }
  char ok = 'n';
  // Blocks until the child has tried its open, so the probe cannot run too early.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  EXPECT_EQ(ok, 'y');
  probe();
  char stop = 's';
  (void)!::write(done[1], &stop, 1);
  // Waiting for the child's end means its open is gone when this function returns, and callers may
  // open the file again at once.
  int status = 0;
  ::waitpid(child, &status, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

TEST(SharedFile, AnExclusiveOpenInAnotherProcessIsASharingViolation) {
  TempDir dir;
  auto file = dir / "avlkey.tap";
  WriteFileBytes(file, "keys");
  WhileAnotherProcessHolds([&](SharedFile& f) { return f.Open(file, A::ReadWrite, S::None, D::OpenExisting); },
                           [&] {
                             for (A access : {A::Read, A::Write, A::ReadWrite}) {
                               SharedFile second;
                               EXPECT_FALSE(second.Open(file, access, S::ReadWrite, D::OpenExisting));
                               EXPECT_EQ(second.error(), OpenError::SharingViolation);
                             }
                             // Creating over it is refused before anything is emptied.
                             SharedFile create;
                             EXPECT_FALSE(create.Open(file, A::Write, S::ReadWrite, D::CreateAlways));
                             EXPECT_EQ(create.error(), OpenError::SharingViolation);
                             EXPECT_EQ(ReadFileBytes(file), "keys");
                             // A missing file is told apart.
                             SharedFile missing;
                             EXPECT_FALSE(missing.Open(dir / "avlkey.cmp", A::Read, S::Read, D::OpenExisting));
                             EXPECT_EQ(missing.error(), OpenError::NotFound);
                           });
  // The child that held the file has ended, so even an exclusive open must pass.
  SharedFile after;
  EXPECT_TRUE(after.Open(file, A::ReadWrite, S::None, D::OpenExisting)) << after.errorText();
}

TEST(SharedFile, ShareReadInAnotherProcessAdmitsReadersAndRefusesWriters) {
  TempDir dir;
  auto file = dir / "jobqueue.dat";
  WriteFileBytes(file, "[Q]\r\n");
  WhileAnotherProcessHolds([&](SharedFile& f) { return f.Open(file, A::Read, S::Read, D::OpenExisting); },
                           [&] {
                             SharedFile reader;
                             EXPECT_TRUE(reader.Open(file, A::Read, S::Read, D::OpenExisting)) << reader.errorText();
                             // The reader above is still open, so the writer now meets two opens
                             // that share reading alone.
                             SharedFile writer;
                             EXPECT_FALSE(writer.Open(file, A::ReadWrite, S::ReadWrite, D::OpenExisting));
                             EXPECT_EQ(writer.error(), OpenError::SharingViolation);
                           });
}

TEST(SharedFile, ExclusiveOpensInTwoProcessesNeverOverlap) {
  // Each process bumps a counter kept in the file itself under an exclusive
  // open, retrying on a sharing violation; an overlap would lose updates.
  TempDir dir;
  auto file = dir / "vodozed.cnt";
  WriteFileBytes(file, "0");
  const int kPerProcess = 300;
  auto bump = [&]() -> bool {
    for (int i = 0; i < kPerProcess; ++i) {
      SharedFile f;
      int attempts = 0;
      while (!f.Open(file, A::ReadWrite, S::None, D::OpenExisting)) {
        // The limit turns a lock that is never released into a failed test instead of a hang; any
        // other error fails at once.
        if (f.error() != OpenError::SharingViolation || ++attempts > 1000000) return false;
      }
      char buffer[32] = {};
      // One byte is kept back so the text stays zero-terminated for atoi. An empty read counts as
      // failure: it is what an overlap would show between the other process's ftruncate and
      // pwrite.
      ssize_t n = ::pread(f.fd(), buffer, sizeof buffer - 1, 0);
      if (n <= 0) return false;
      std::string next = std::to_string(std::atoi(buffer) + 1);
      if (::ftruncate(f.fd(), 0) != 0) return false;
      if (::pwrite(f.fd(), next.data(), next.size(), 0) != static_cast<ssize_t>(next.size())) return false;
    }
    return true;
  };
  // Forked before any SharedFile exists, so neither process inherits an open from the other.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(bump() ? 0 : 1);
  EXPECT_TRUE(bump());
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Both processes add 300, so the file must say 600; a lost update would leave less.
  EXPECT_EQ(ReadFileBytes(file), std::to_string(2 * kPerProcess));
}

TEST(SharedFile, ReportsWhyAnOpenFailed) {
  TempDir dir;
  WriteFileBytes(dir / "ro.ini", "r");
  ::chmod((dir / "ro.ini").c_str(), 0444);
  WriteFileBytes(dir / "there.dat", "abc");
  std::filesystem::create_directory(dir / "folder");
  struct Case {
    std::filesystem::path path;
    A access;
    D disposition;
    OpenError error;
  };
  // A missing last name is NotFound, but a missing folder, or a plain file used as one, is
  // PathNotFound. CreateNew on the read-only file reports AlreadyExists, so existence outranks the
  // rights, while CreateAlways is denied even with read access because it would empty the file.
  const Case cases[] = {
      {dir / "missing.dat", A::Read, D::OpenExisting, OpenError::NotFound},
      {dir / "missing.dat", A::Write, D::TruncateExisting, OpenError::NotFound},
      {dir / "nofolder" / "x.dat", A::Write, D::CreateAlways, OpenError::PathNotFound},
      {dir / "there.dat" / "x.dat", A::Read, D::OpenExisting, OpenError::PathNotFound},
      {dir / "there.dat", A::Write, D::CreateNew, OpenError::AlreadyExists},
      {dir / "ro.ini", A::ReadWrite, D::OpenExisting, OpenError::AccessDenied},  // also for the superuser
      {dir / "ro.ini", A::Read, D::CreateAlways, OpenError::AccessDenied},
      {dir / "ro.ini", A::Write, D::CreateNew, OpenError::AlreadyExists},
      {dir / "folder", A::Read, D::OpenExisting, OpenError::AccessDenied},
  };
  for (const Case& c : cases) {
    SharedFile f;
    // Sharing everything, with nobody else holding the file, leaves the path, rights or
    // disposition as the cause of each refusal.
    EXPECT_FALSE(f.Open(c.path, c.access, S::ReadWrite, c.disposition)) << c.path;
    EXPECT_EQ(f.error(), c.error) << c.path;
    EXPECT_FALSE(f.errorText().empty());
  }
  // The refused CreateNew must not have emptied the file it found.
  EXPECT_EQ(ReadFileBytes(dir / "there.dat"), "abc");

  SharedFile readOnly;
  EXPECT_TRUE(readOnly.Open(dir / "ro.ini", A::Read, S::Read, D::OpenExisting));
  SharedFile bad;
  EXPECT_FALSE(bad.OpenWin("c:\\..\\x", A::Read, S::Read, D::OpenExisting));
  EXPECT_EQ(bad.error(), OpenError::PathNotFound);
}

TEST(SharedFile, CreatesAndEmptiesAsTheDispositionSays) {
  TempDir dir;
  auto file = dir / "nest.nst";
  {
    // Each block closes its file at the brace; this one shares nothing, so the next open would be
    // refused if it lasted longer.
    SharedFile f;
    ASSERT_TRUE(f.Open(file, A::Write, S::None, D::CreateNew)) << f.errorText();
    ASSERT_EQ(::write(f.fd(), "abc", 3), 3);
  }
  {
    SharedFile f;
    ASSERT_TRUE(f.Open(file, A::Read, S::Read, D::OpenAlways));
    char buffer[8] = {};
    // Eight bytes are asked for and three come back: OpenAlways kept the contents of a file that
    // was there.
    EXPECT_EQ(::read(f.fd(), buffer, sizeof buffer), 3);
  }
  {
    SharedFile f;
    ASSERT_TRUE(f.Open(file, A::ReadWrite, S::None, D::CreateAlways));
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
    SharedFile moved = std::move(f);  // the modes go with the descriptor
    SharedFile other;
    // The moved-to object still shares nothing, so this reader is refused although f gave up its
    // descriptor.
    EXPECT_FALSE(other.Open(file, A::Read, S::ReadWrite, D::OpenExisting));
    EXPECT_EQ(other.error(), OpenError::SharingViolation);
  }
  SharedFile f;
  EXPECT_TRUE(f.Open(dir / "new.nst", A::Write, S::None, D::OpenAlways));
  EXPECT_TRUE(std::filesystem::exists(dir / "new.nst"));
}

}  // namespace
}  // namespace korv
