#include "common/settings/job_queue_value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs/file_lock.h"
#include "common/settings/settings.h"
#include "platform/fs/write_faults.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"
#include "platform/testing/write_fault_sweep.h"

namespace korv {
namespace {

using korv::testing::TempDir;
using korv::testing::WriteFileBytes;

constexpr const char* kTape = "C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\P102.TAP";

// Program 12's post of tape P102.TAP for the Plasma queue, in `dir`.
TapeWithJob PostOf12(const std::filesystem::path& dir) {
  TapeWithJob post;
  post.tapeFile = dir / "P102.TAP";
  post.tapeBytes = "-P12 P102\r\n";
  post.tapePath = kTape;
  post.queueFile = dir / "jobqueue.dat";
  post.queue = "Plasma";
  post.job = "12";
  post.queueJob = true;
  return post;
}

TEST(TapeReplaceQuestion, NamesTheTapeByItsFileNameAndEveryJobWithItsQueue) {
  EXPECT_EQ(TapeReplaceQuestion(kTape, {{"TNC drill", "00000102"}}),
            "P102.TAP is queued as job 00000102 for TNC drill.\nReplace it and remove that job from its queue?");
  EXPECT_EQ(TapeReplaceQuestion(kTape, {{"TNC", "1"}, {"TNC", "2"}, {"Anilam", "7"}}),
            "P102.TAP is queued as job 1 for TNC, job 2 for TNC and job 7 for Anilam.\n"
            "Replace it and remove those jobs from their queues?");
}

// The question is asked with the job queue file's lock let go, so a box
// left open holds up no other program; the jobs are looked for again under
// the lock, and a job queued meanwhile is asked about anew. A file that
// stays locked is told and nothing is written.
TEST(WriteTapeWithJob, WritesOnlyWhatTheUserAgreedToUnderTheLockAndNothingWhileItIsHeld) {
  TempDir dir;
  TapeWithJob post = PostOf12(dir.path());
  WriteFileBytes(post.queueFile, std::string("[System]\r\nFileVersion=0\r\n[Plasma]\r\n11=") + kTape + ", 0\r\n");
  const std::string queueBefore = korv::testing::ReadFileBytes(post.queueFile);

  std::vector<LockState> lockWhileAsked;
  std::vector<std::string> questions;
  auto askAndSay = [&](bool answer) {
    return [&, answer](const std::string& question) {
      FileLock other;
      lockWhileAsked.push_back(other.TryAcquire(post.queueFile));
      questions.push_back(question);
      return answer;
    };
  };
  EXPECT_EQ(WriteTapeWithJob(post, askAndSay(false)).result, TapeWithJobResult::kDeclined);
  EXPECT_FALSE(std::filesystem::exists(post.tapeFile));
  EXPECT_EQ(korv::testing::ReadFileBytes(post.queueFile), queueBefore);
  EXPECT_EQ(lockWhileAsked, (std::vector<LockState>{LockState::kAcquired}));

  // Another post queues the same tape name while the user thinks: the
  // answer given for job 11 alone does not cover it.
  const std::string otherJob = std::string("[Laser]\r\n14=") + kTape + ", 0\r\n";
  questions.clear();
  int asked = 0;
  auto yesButAnotherComes = [&](const std::string& question) {
    questions.push_back(question);
    if (asked++ == 0) WriteFileBytes(post.queueFile, queueBefore + otherJob);
    return true;
  };
  EXPECT_EQ(WriteTapeWithJob(post, yesButAnotherComes).result, TapeWithJobResult::kWritten);
  EXPECT_EQ(questions,
            (std::vector<std::string>{
                "P102.TAP is queued as job 11 for Plasma.\nReplace it and remove that job from its queue?",
                "P102.TAP is queued as job 11 for Plasma and job 14 for Laser.\n"
                "Replace it and remove those jobs from their queues?"}));
  EXPECT_EQ(korv::testing::ReadFileBytes(post.tapeFile), post.tapeBytes);
  EXPECT_EQ(korv::testing::ReadFileBytes(post.queueFile),
            std::string("[System]\r\nFileVersion=0\r\n[Plasma]\r\n12=") + kTape + ", 0\r\n[Laser]\r\n")
      << "both jobs the user agreed to go with the tape";
  WriteFileBytes(post.queueFile, queueBefore);
  std::filesystem::remove(post.tapeFile);
  lockWhileAsked.clear();

  FileLock holder;
  ASSERT_EQ(holder.TryAcquire(post.queueFile), LockState::kAcquired);
  std::filesystem::remove(post.tapeFile);
  const std::string queueHeld = korv::testing::ReadFileBytes(post.queueFile);
  post.job = "13";
  EXPECT_EQ(WriteTapeWithJob(post, askAndSay(true)).result, TapeWithJobResult::kQueueBusy);
  EXPECT_TRUE(lockWhileAsked.empty()) << "asked though the queue file could not be looked at";
  EXPECT_FALSE(std::filesystem::exists(post.tapeFile));
  EXPECT_EQ(korv::testing::ReadFileBytes(post.queueFile), queueHeld);
}

// The first line of a tape carries its program number ("-P12 P102").
std::string TapeProgram(const std::string& tape) { return tape.substr(2, tape.find(' ') - 2); }

// Yes takes the jobs the question named off their queues in the update that
// writes the post's own job (or in its place, when the job is not queued),
// notes each in the transaction log as the job queue manager notes a
// delete, and leaves every job naming the tape with the tape's program.
TEST(WriteTapeWithJob, YesRemovesTheJobsOfTheReplacedTapeAndLogsEachAsADelete) {
  TempDir dir;
  const std::string head = "[System]\r\nFileVersion=0\r\n";
  const std::string other = "C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\OTHER.TAP";
  const std::string before = head + "[Plasma]\r\n11=" + kTape + ", 2\r\n13=" + other + ", 0\r\n[Laser]\r\n 12 =" +
                             kTape + ", 0\r\n";
  struct Case {
    bool queueJob;
    bool logging;
    std::string after;
  } cases[] = {
      {true, true, head + "[Plasma]\r\n13=" + other + ", 0\r\n12=" + kTape + ", 0\r\n[Laser]\r\n"},
      {false, true, head + "[Plasma]\r\n13=" + other + ", 0\r\n[Laser]\r\n"},
      {true, false, head + "[Plasma]\r\n13=" + other + ", 0\r\n12=" + kTape + ", 0\r\n[Laser]\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queueJob ? "queued" : "not queued");
    TapeWithJob post = PostOf12(dir.path());
    post.queueJob = c.queueJob;
    if (c.logging) post.transactionLog = dir.path() / "YARLOW.LOG";
    std::filesystem::remove(dir.path() / "YARLOW.LOG");
    WriteFileBytes(post.tapeFile, "-P11 P102\r\n");
    WriteFileBytes(post.queueFile, before);
    std::vector<std::string> questions;
    const TapeWithJobOutcome outcome = WriteTapeWithJob(post, [&](const std::string& question) {
      questions.push_back(question);
      return true;
    });
    EXPECT_EQ(outcome.result, TapeWithJobResult::kWritten) << outcome.error;
    EXPECT_EQ(questions, (std::vector<std::string>{"P102.TAP is queued as job 11 for Plasma and job 12 for Laser.\n"
                                                   "Replace it and remove those jobs from their queues?"}));
    const std::string after = korv::testing::ReadFileBytes(post.queueFile);
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(korv::testing::ReadFileBytes(post.tapeFile), post.tapeBytes);
    for (const IniKeyLine& job : ReadIniKeyLines(after)) {
      if (job.value.rfind(kTape, 0) == 0) {
        EXPECT_EQ(job.key, TapeProgram(std::string(post.tapeBytes))) << job.section;
      }
    }
    if (c.logging) {
      const std::string log = korv::testing::ReadFileBytes(post.transactionLog);
      EXPECT_NE(log.find(" (JQM) Delete Queue: Plasma Job: 11\r\n"), std::string::npos) << log;
      EXPECT_NE(log.find(" (JQM) Delete Queue: Laser Job: 12\r\n"), std::string::npos) << log;
      EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    } else {
      EXPECT_FALSE(std::filesystem::exists(dir.path() / "YARLOW.LOG"));
    }
  }
}

// A file the drive reported an error for once it was in place (the queue
// file's or the tape's close, or its folder's flush) is written: the post's
// job is queued once and the job it replaced removed and logged once, the
// tape stands, and the outcome says so with what the drive reported, so
// that no post writes either again nor gives its number back.
TEST(WriteTapeWithJob, AFileTheDriveDidNotConfirmIsWrittenOnce) {
  TempDir dir;
  TapeWithJob post = PostOf12(dir.path());
  post.transactionLog = dir.path() / "YARLOW.LOG";
  const std::string head = "[System]\r\nFileVersion=0\r\n";
  TapeWithJobOutcome outcome;
  const int runs = korv::testing::ForEachFailureAfterRename(
      [&] {
        std::filesystem::remove(post.transactionLog);
        WriteFileBytes(post.tapeFile, "-P11 P102\r\n");
        WriteFileBytes(post.queueFile, head + "[Plasma]\r\n11=" + kTape + ", 2\r\n");
      },
      [&] { outcome = WriteTapeWithJob(post, [](const std::string&) { return true; }); },
      [&](const std::string& run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(outcome.result, TapeWithJobResult::kUnconfirmed) << outcome.error;
        EXPECT_TRUE(outcome.tapeWritten);
        ASSERT_EQ(outcome.removed.size(), 1u);
        EXPECT_EQ(outcome.removed[0].queue + "/" + outcome.removed[0].job, "Plasma/11");
        EXPECT_NE(outcome.error.find(" was written, but the drive reported an error after it: "), std::string::npos)
            << outcome.error;
        EXPECT_EQ(korv::testing::ReadFileBytes(post.queueFile), head + "[Plasma]\r\n12=" + kTape + ", 0\r\n");
        EXPECT_EQ(korv::testing::ReadFileBytes(post.tapeFile), post.tapeBytes);
        const std::string log = korv::testing::ReadFileBytes(post.transactionLog);
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(" (JQM) Delete Queue: Plasma Job: 11\r\n"), std::string::npos) << log;
        // Told with the paths the user knows.
        const std::string told = UnconfirmedTapeWithJobText(outcome, post, "c:\\jobqueue.dat");
        EXPECT_EQ(told.find(dir.path().string()), std::string::npos) << told;
        EXPECT_NE(told.find("\nThe tape " + std::string(kTape) + " and its job are in place."), std::string::npos) << told;
      });
  EXPECT_EQ(runs, 8) << "the queue file's and the tape's close and folder flush";
}

// The tape's bytes are written and flushed before the post waits for the
// job queue file's lock; holding the lock it only renames the tape into
// place and updates the queue file.
TEST(WriteTapeWithJob, TheTapeIsFlushedBeforeTheLockIsTaken) {
  TempDir dir;
  TapeWithJob post = PostOf12(dir.path());
  WriteFileBytes(post.queueFile, "[System]\r\nFileVersion=0\r\n");
  FileLock holder;
  ASSERT_EQ(holder.TryAcquire(post.queueFile), LockState::kAcquired);
  WriteFaultPlan plan;
  std::vector<WriteStep> beforeTheLock;
  TapeWithJobOutcome outcome;
  {
    ScopedWriteFaultPlan faults(plan);
    outcome = WriteTapeWithJob(post, [](const std::string&) { return true; }, [&] {
      if (!holder.held()) return;
      beforeTheLock = plan.steps;
      holder.Release();
    });
  }
  EXPECT_EQ(outcome.result, TapeWithJobResult::kWritten) << outcome.error;
  EXPECT_EQ(beforeTheLock, (std::vector<WriteStep>{WriteStep::kCreate, WriteStep::kWrite, WriteStep::kSync}));
  const std::vector<WriteStep> underTheLock(plan.steps.begin() + static_cast<std::ptrdiff_t>(beforeTheLock.size()),
                                            plan.steps.end());
  EXPECT_EQ(std::count(underTheLock.begin(), underTheLock.end(), WriteStep::kSync), 1)
      << "only the queue file's own flush";
  EXPECT_EQ(korv::testing::ReadFileBytes(post.tapeFile), post.tapeBytes);
}

// A post notes the jobs it removes in the site's transaction log only where
// this workstation's job queue settings log transactions: jobqueue32.ini
// first, jobqueue.ini where it is not there.
TEST(PostTransactionLogFile, IsTheSitesLogWhereTheWorkstationLogsTransactions) {
  korv::testing::ScratchInstall install;
  ProgramConfiguration() = Configuration{};
  ProgramConfiguration().system.NestHomeDrive = "c:";
  ProgramConfiguration().system.NestRootDir = "\\nest";
  const std::filesystem::path log = install.Drive('c') / "nest" / "YARLOW.LOG";
  struct Case {
    const char* what;
    const char* jobqueue32;  // null: no such file
    const char* jobqueue;
    bool logged;
  } cases[] = {
      {"no settings", nullptr, nullptr, false},
      {"the server's settings log", "[JobQueue]\r\nTransactionLogging=-1\r\n", nullptr, true},
      {"the server's settings do not", "[JobQueue]\r\nTransactionLogging=0\r\n",
       "[JobQueue]\r\nTransactionLogging=-1\r\n", false},
      {"the manager's settings log", nullptr, "[JobQueue]\r\nTransactionLogging=-1\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, text] :
         {std::pair{"jobqueue32.ini", c.jobqueue32}, std::pair{"jobqueue.ini", c.jobqueue}}) {
      std::filesystem::remove(install.windowsDir() / name);
      if (text != nullptr) WriteFileBytes(install.windowsDir() / name, text);
    }
    EXPECT_EQ(PostTransactionLogFile(), c.logged ? log : std::filesystem::path());
  }
  ProgramConfiguration() = Configuration{};
}

}  // namespace
}  // namespace korv
