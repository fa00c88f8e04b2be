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

// The question is asked while the job queue file is locked, so no other
// post can queue or write meanwhile; a file that stays locked is told and
// nothing is written.
TEST(WriteTapeWithJob, AsksUnderTheQueueFilesLockAndWritesNothingWhileItIsHeld) {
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

  std::vector<LockState> heldWhileAsked;
  auto askAndSay = [&](bool answer) {
    return [&heldWhileAsked, &post, answer](const std::string&) {
      FileLock other;
      heldWhileAsked.push_back(other.TryAcquire(post.queueFile));
      return answer;
    };
  };
  EXPECT_EQ(WriteTapeWithJob(post, askAndSay(false)).result, TapeWithJobResult::kDeclined);
  EXPECT_FALSE(std::filesystem::exists(post.tapeFile));
  EXPECT_EQ(korv::testing::ReadFileBytes(post.queueFile), queueBefore);

  EXPECT_EQ(WriteTapeWithJob(post, askAndSay(true)).result, TapeWithJobResult::kWritten);
  EXPECT_EQ(heldWhileAsked, (std::vector<LockState>{LockState::kBusy, LockState::kBusy}));
  EXPECT_EQ(korv::testing::ReadFileBytes(post.tapeFile), post.tapeBytes);
  EXPECT_EQ(korv::testing::ReadFileBytes(post.queueFile),
            queueBefore + "12=" + kTape + ", 0\r\n");


  FileLock holder;
  ASSERT_EQ(holder.TryAcquire(post.queueFile), LockState::kAcquired);
  std::filesystem::remove(post.tapeFile);
  const std::string queueHeld = korv::testing::ReadFileBytes(post.queueFile);
  post.job = "13";
  EXPECT_EQ(WriteTapeWithJob(post, askAndSay(true)).result, TapeWithJobResult::kQueueBusy);
  EXPECT_EQ(heldWhileAsked.size(), 2u) << "asked without the lock";
  EXPECT_FALSE(std::filesystem::exists(post.tapeFile));
  EXPECT_EQ(korv::testing::ReadFileBytes(post.queueFile), queueHeld);
}

}  // namespace
}  // namespace korv
