// Every writer of the job queue file, of both program families, takes the
// file's one lock: the posts' tape and job step, the CAD programs' ini
// writer, the job queue store (the job queue manager and the DNC server)
// and the manager's conversion. On a folder that several users write, a
// lock file one user's program made is locked by the next user's, and a
// lock file that cannot be used is a refusal that names it: nothing is
// read for a change nor written past it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "common/settings/job_queue_value.h"
#include "common/settings/own_ini.h"
#include "jobqueue/manager/queue_conversion.h"
#include "jobqueue/store/large_ini.h"
#include "platform/forms/runtime/job_line.h"
#include "platform/fs/file_lock.h"
#include "platform/fs/write_faults.h"
#include "platform/testing/as_user.h"
#include "platform/testing/test_files.h"

namespace korv {

void PrintTo(WriteStep step, std::ostream* out) { *out << WriteStepName(step); }

namespace {

using testing::AsUser;
using testing::ReadFileBytes;
using testing::CanActAsOtherUsers;
using testing::TempDir;
using testing::WriteFileBytes;

constexpr const char* kQueue = "[System]\r\nFileVersion=1\r\n\r\n[Burny]\r\n00000001=c:\\t\\A.TAP, 0, 261213093015\r\n";
constexpr const char* kVersion0Queue = "[Burny]\r\n00000001=c:\\t\\A.TAP,0\r\n";

// A writer of the job queue file: "written", or why it was not.
struct Writer {
  const char* name;
  const char* queueBefore;  // what the file holds before it
  std::function<std::string(const std::filesystem::path& folder, const std::string& job)> write;
};

// The posts write their tape beside its temporary file before they take
// the queue's lock, so the tape has a folder of its own that every user may
// write: what stops the post is the lock alone.
std::filesystem::path TapeFolder(const std::filesystem::path& queueFolder) {
  return queueFolder.parent_path() / (queueFolder.filename().string() + " tapes");
}

std::string Outcome(bool written, const std::string& why) { return written ? "written" : "not written: " + why; }

const std::vector<Writer>& Writers() {
  static const std::vector<Writer> writers = {
      {"the posts' tape and job step", kQueue,
       [](const std::filesystem::path& folder, const std::string& job) {
         TapeWithJob post;
         post.tapeFile = TapeFolder(folder) / (job + ".TAP");
         post.tapeBytes = "%\r\nM30\r\n";
         post.tapePath = "c:\\t\\" + job + ".TAP";
         post.queueFile = folder / "jobqueue.dat";
         post.queue = "Burny";
         post.job = job;
         post.queueJob = true;
         const TapeWithJobOutcome outcome = WriteTapeWithJob(post, [](const std::string&) { return true; });
         const bool tapeThere = std::filesystem::exists(post.tapeFile);
         if (outcome.result == TapeWithJobResult::kWritten) return std::string("written");
         return (tapeThere ? "tape written, job not: " : "not written: ") + outcome.error;
       }},
      {"the CAD programs' ini writer", kQueue,
       [](const std::filesystem::path& folder, const std::string& job) {
         std::string why;
         const bool written =
             WriteIniValue("Burny", job, "c:\\t\\B.TAP, 0", folder / "jobqueue.dat", &why, kNewJobQueueFileText) == 1;
         return Outcome(written, why);
       }},
      {"the job queue store", kQueue,
       [](const std::filesystem::path& folder, const std::string& job) {
         LargeIni ini([](int, const std::string&) {});
         ini.LWPPIni("Burny", job, "c:\\t\\C.TAP, 0, 261213093015", (folder / "jobqueue.dat").string());
         return Outcome(ini.lastWriteSucceeded(), ini.lastWriteFailure());
       }},
      {"the job queue manager's conversion", kVersion0Queue,
       [](const std::filesystem::path& folder, const std::string&) {
         std::string why;
         const bool written =
             ConvertVersion0File((folder / "jobqueue.dat").string(), {"Burny"}, "261213093015", {}, &why);
         return Outcome(written, why);
       }},
  };
  return writers;
}

// A lock file that cannot be used stops every writer at once: the job
// queue file keeps its bytes, no tape is written, and the writer says
// which lock file and what to do.
TEST(JobQueueLock, EveryWriterRefusesALockFileItCannotUse) {
  TempDir dir;
  const struct {
    const char* name;
    bool anotherUser;  // tried as a user other than the lock file's maker
    mode_t folderMode;
    std::function<void(const std::filesystem::path& lockPath)> make;
    const char* says;
  } cases[] = {
      {"a folder in its place", false, 0777,
       [](const std::filesystem::path& lockPath) { std::filesystem::create_directory(lockPath); }, "is a folder"},
      {"another user's, for its owner alone", true, 0777,
       [](const std::filesystem::path& lockPath) {
         WriteFileBytes(lockPath, "");
         ASSERT_EQ(::chmod(lockPath.c_str(), 0600), 0);
       },
       "cannot be opened (Permission denied): let every user who writes its folder read and write it"},
      {"no right to make it", true, 0755, [](const std::filesystem::path&) {},
       "cannot be made (Permission denied): ask for the right to write its folder"},
  };
  for (const auto& c : cases) {
    if (c.anotherUser && !CanActAsOtherUsers()) {
      std::printf("skipped '%s': runs only as root, able to become another user\n", c.name);
      continue;
    }
    for (const Writer& writer : Writers()) {
      SCOPED_TRACE(std::string(c.name) + ", " + writer.name);
      const std::filesystem::path folder =
          testing::MakeSharedFolder(dir.path(), std::string(c.name) + "/" + writer.name, c.folderMode);
      const std::filesystem::path queueFile = folder / "jobqueue.dat";
      testing::MakeSharedFolder(folder.parent_path(), TapeFolder(folder).filename().string(), 0777);
      WriteFileBytes(queueFile, writer.queueBefore);
      ASSERT_EQ(::chmod(queueFile.c_str(), 0666), 0);  // the lock is all that stands in the way
      const std::filesystem::path lockPath = FileLock::LockPathFor(queueFile);
      c.make(lockPath);
      const auto write = [&] { return writer.write(folder, "00000002"); };
      const std::string said = c.anotherUser ? AsUser(testing::kSecondShopUser, write) : write();
      EXPECT_EQ(said.rfind("not written: ", 0), 0u) << said;
      EXPECT_NE(said.find("the lock file " + lockPath.string()), std::string::npos) << said;
      EXPECT_NE(said.find(c.says), std::string::npos) << said;
      EXPECT_EQ(ReadFileBytes(queueFile), writer.queueBefore);
      EXPECT_FALSE(std::filesystem::exists(TapeFolder(folder) / "00000002.TAP"));
    }
  }
}

// Each writer holds the job queue file's lock for the queue file's own
// step alone: under it, the file's flush, its rename into place and its
// folder's flush, nothing else. The posts flush their tape before they take
// the lock and the tape's folder once they have let it go; the tape's
// rename stays under the lock, as it decides which tape the jobs name (two
// posts of one tape, or a post and a delete, would otherwise leave a job
// naming another program's tape). On a slow share every flush under the
// lock keeps every other program of the site waiting.
TEST(JobQueueLock, EveryWriterHoldsTheLockForTheQueueFilesOwnStepAndTheTapesRename) {
  TempDir dir;
  for (const Writer& writer : Writers()) {
    SCOPED_TRACE(writer.name);
    const std::filesystem::path folder = dir.path() / writer.name;
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(TapeFolder(folder));
    const std::filesystem::path queueFile = folder / "jobqueue.dat";
    WriteFileBytes(queueFile, writer.queueBefore);
    std::vector<WriteStep> underTheLock;
    std::vector<WriteStep> outside;
    WriteFaultPlan plan;
    plan.watch = [&](WriteStep step) {
      if (step != WriteStep::kSync && step != WriteStep::kRename && step != WriteStep::kSyncFolder) return;
      FileLock probe;
      const bool held = probe.TryAcquire(queueFile) == LockState::kBusy;
      (held ? underTheLock : outside).push_back(step);
    };
    std::string said;
    {
      ScopedWriteFaultPlan faults(plan);
      said = writer.write(folder, "00000002");
    }
    EXPECT_EQ(said, "written");
    if (&writer == &Writers().front()) {
      EXPECT_EQ(underTheLock, (std::vector<WriteStep>{WriteStep::kSync, WriteStep::kRename, WriteStep::kSyncFolder,
                                                      WriteStep::kRename}))
          << "the queue file's steps, then the tape's rename";
      EXPECT_EQ(outside, (std::vector<WriteStep>{WriteStep::kSync, WriteStep::kSyncFolder}))
          << "the tape's flush before the lock, its folder's after";
    } else {
      EXPECT_EQ(underTheLock, (std::vector<WriteStep>{WriteStep::kSync, WriteStep::kRename, WriteStep::kSyncFolder}));
      EXPECT_EQ(outside, std::vector<WriteStep>{});
    }
  }
}

// The first user's post makes the lock file under a umask that keeps
// others out of what it makes; the second user's programs, every writer,
// still write under the lock (that they wait while another user's program
// holds it, the file lock's own test shows).
TEST(JobQueueLock, EveryWriterOfAnotherUserTakesTheLockAPostMade) {
  if (!CanActAsOtherUsers()) {
    GTEST_SKIP() << "runs only as root, able to become other users: it writes the job queue file as two of them";
  }
  TempDir dir;
  for (const Writer& writer : Writers()) {
    SCOPED_TRACE(writer.name);
    const std::filesystem::path folder = testing::MakeSharedFolder(dir.path(), writer.name, 02770);
    testing::MakeSharedFolder(dir.path(), TapeFolder(folder).filename().string(), 02770);
    const std::filesystem::path queueFile = folder / "jobqueue.dat";
    WriteFileBytes(queueFile, writer.queueBefore);
    ASSERT_EQ(::chmod(queueFile.c_str(), 0664), 0);
    // The first user's post: it makes the lock file.
    const auto firstPost = [&] { return Writers().front().write(folder, "00000003"); };
    EXPECT_EQ(AsUser(testing::kFirstShopUser, firstPost), "written");
    WriteFileBytes(queueFile, writer.queueBefore);
    const std::string said = AsUser(testing::kSecondShopUser, [&] { return writer.write(folder, "00000004"); });
    EXPECT_EQ(said, "written");
    EXPECT_NE(ReadFileBytes(queueFile), writer.queueBefore);
  }
}

}  // namespace
}  // namespace korv
