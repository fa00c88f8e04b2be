#include "common/settings/job_queue_value.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs/file_lock.h"
#include "platform/testing/test_files.h"

namespace korv {
namespace {

using korv::testing::TempDir;
using korv::testing::WriteFileBytes;

constexpr const char* kTape = "C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\P102.TAP";

TEST(QueuesNamingTape, FindsTheOtherQueuesWhoseJobsNameTheTape) {
  TempDir dir;
  const auto file = dir.path() / "jobqueue.dat";
  struct Case {
    const char* what;
    const char* queueFile;
    const char* ownQueue;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"another queue's job, in other letter case and with the manager's fields",
       "[System]\r\nFileVersion=1\r\n[TNC]\r\n00000102=c:\\nest\\user\\prod\\prod1\\tape\\p102.tap,3,240101120000\r\n",
       "Fagor", {"TNC"}},
      {"the machine's own queue, whatever its case, is left to the program ID question",
       "[tnc]\r\n102 = C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\P102.TAP, 0\r\n", "TNC", {}},
      {"each queue once, in file order; a commented job and a longer tape name are no jobs of it",
       "[NUM]\r\n;1=C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\P102.TAP, 0\r\n2=C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\P102.TAPE, 0\r\n"
       "[TNC]\r\n1=C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\P102.TAP, 0\r\n2=C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\P102.TAP, 0\r\n"
       "[Anilam]\r\n7=C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\P102.TAP\r\n",
       "Fagor", {"TNC", "Anilam"}},
      {"a job before any queue belongs to none", "1=C:\\NEST\\USER\\PROD\\PROD1\\TAPE\\P102.TAP, 0\r\n", "Fagor", {}},
  };
  for (const Case& c : cases) {
    WriteFileBytes(file, c.queueFile);
    EXPECT_EQ(QueuesNamingTape(file, kTape, c.ownQueue), c.expected) << c.what;
  }
  EXPECT_TRUE(QueuesNamingTape(dir.path() / "missing.dat", kTape, "Fagor").empty());
}

TEST(QueuesNamingTape, TheQuestionNamesTheTapeByItsFileNameAndEveryQueue) {
  EXPECT_EQ(TapeQueuedElsewhereQuestion(kTape, {"TNC drill"}), "P102.TAP is queued for TNC drill. Replace it?");
  EXPECT_EQ(TapeQueuedElsewhereQuestion(kTape, {"TNC", "NUM", "Anilam"}),
            "P102.TAP is queued for TNC, NUM and Anilam. Replace it?");
}

// The question is asked with the job queue file's lock let go, so a box
// left open holds up no other program; the jobs are looked for again under
// the lock, and a job queued meanwhile is asked about anew. A file that
// stays locked is told and nothing is written.
TEST(WriteTapeWithJob, WritesOnlyWhatTheUserAgreedToUnderTheLockAndNothingWhileItIsHeld) {
  TempDir dir;
  TapeWithJob post;
  post.tapeFile = dir.path() / "P102.TAP";
  post.tapeBytes = "-P12 P102\r\n";
  post.tapePath = kTape;
  post.queueFile = dir.path() / "jobqueue.dat";
  post.queue = "Plasma";
  post.job = "12";
  post.queueJob = true;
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
  EXPECT_EQ(questions, (std::vector<std::string>{"P102.TAP is queued for Plasma. Replace it?",
                                                 "P102.TAP is queued for Plasma and Laser. Replace it?"}));
  EXPECT_EQ(korv::testing::ReadFileBytes(post.tapeFile), post.tapeBytes);
  EXPECT_NE(korv::testing::ReadFileBytes(post.queueFile).find("12=" + std::string(kTape)), std::string::npos);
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

}  // namespace
}  // namespace korv
