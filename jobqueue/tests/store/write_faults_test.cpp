// The job queue store's writers of shared files under write faults, and many
// processes updating the job queue and the program id counter at once.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "jobqueue/store/job_queue_store.h"
#include "jobqueue/tests/store/store_fixture.h"
#include "platform/testing/tried_again.h"
#include "platform/testing/write_fault_sweep.h"

namespace korv {
namespace {

using testing::FoundVersion;
using testing::ReadFileBytes;
using testing::SharedFileWriter;
using testing::SweepWriteFaults;
using testing::WriteFileBytes;

constexpr const char* kStamp = "261212093015";
constexpr const char* kOldQueue =
    "[System]\r\nFileVersion=1\r\n\r\n[Burny]\r\nA1=c:\\vendrake\\user\\prod\\JOB7\\tape\\a.tap, 0,261212093015\r\n"
    "A2=c:\\vendrake\\user\\prod\\JOB7\\tape\\keep.tap, 0,261212093015\r\n";
constexpr const char* kOldCounter = "[DrillPP]\r\nNextProgID=7\r\n\r\n[PostProc]\r\nNextProgID=41\r\n";

class JobQueueWriteFaults : public testing::StoreFixture {
 protected:
  // Drive C: in memory: these tests write the files thousands of times.
  void SetUp() override {
    StoreFixture::SetUp();
    const auto c = memory_.path() / "c";
    std::filesystem::create_directories(c / "vendrake" / "system");
    tmp_.Map("C:", c.string());
    queueFile_ = c / "vendrake" / "system" / "jobqueue.dat";
    counterFile_ = c / "vendrake" / "system" / "vodozed.ini";
  }

  // The tape of a job as the manager reads it; empty when it is not found.
  std::string TapeOf(const std::string& job) {
    JobQueueStore store(Config());
    store.currentQueue = "Burny";
    JobEntry entry;
    entry.jobName = job;
    return ReadJobEntry(store, entry) ? entry.tapeFile : "";
  }
  int32_t NextProgId() {
    JobQueueStore store(Config());
    return GetNextProgID(store);
  }
  testing::TempDir memory_;
  void WriteOld() {
    WriteFileBytes(queueFile_, kOldQueue);
    WriteFileBytes(counterFile_, kOldCounter);
  }
};

TEST_F(JobQueueWriteFaults, EveryWriterLeavesTheOldOrTheNewVersionAndReportsItsFailure) {
  const std::vector<SharedFileWriter> writers = {
      {"job queue, a job edited", queueFile_.parent_path(), [&] { WriteOld(); },
       [&] {
         JobQueueStore store(Config());
         JobEntry job{"A1", "Burny", "c", kJobDirNormal, "JOB7", "b.tap", 0, kStamp, ""};
         // Written with what the drive reported after it is a failure told.
         std::string why;
         return WriteJobEntry(store, job, {}, &why) == WriteJobResult::Written && why.empty();
       },
       [&] {
         if (TapeOf("A2") != "keep.tap") return FoundVersion::kNeither;
         const std::string tape = TapeOf("A1");
         return tape == "a.tap" ? FoundVersion::kOld : tape == "b.tap" ? FoundVersion::kNew : FoundVersion::kNeither;
       }},
      {"job queue, a job added under the next program id", queueFile_.parent_path(), [&] { WriteOld(); },
       [&] {
         JobQueueStore store(Config());
         store.autoAssign = true;
         JobEntry job{"42", "Burny", "c", kJobDirNormal, "JOB7", "n.tap", 0, kStamp, ""};
         std::string why;
         return WriteJobEntry(store, job, {}, &why) == WriteJobResult::Written && why.empty();
       },
       [&] {
         if (TapeOf("A1") != "a.tap") return FoundVersion::kNeither;
         const bool added = TapeOf("42") == "n.tap";
         const int32_t next = NextProgId();
         if (added && next == 43) return FoundVersion::kNew;
         // A number the counter passed without a job is lost to nobody; a
         // job whose number the counter would give again is overwritten by
         // the next job added.
         if (!added && (next == 42 || next == 43)) return FoundVersion::kOld;
         return FoundVersion::kNeither;
       }},
      {"program id counter, the job queue manager's", counterFile_.parent_path(), [&] { WriteOld(); },
       [&] {
         JobQueueStore store(Config());
         std::string why;
         return SetNextProgID(store, &why) && why.empty();
       },
       [&] {
         const std::string text = ReadFileBytes(counterFile_);
         if (text == kOldCounter) return FoundVersion::kOld;
         return text == "[DrillPP]\r\nNextProgID=42\r\n\r\n[PostProc]\r\nNextProgID=42\r\n" ? FoundVersion::kNew
                                                                                         : FoundVersion::kNeither;
       }},
  };
  for (const auto& writer : writers) {
    SCOPED_TRACE(writer.name);
    EXPECT_EQ(SweepWriteFaults(writer).faults, 0);
  }
}

// Each process advances the counter and now and then adds a job of its own,
// as job queue managers and post-processors on a site's machines do at once.
// Fewer jobs than numbers: every job rewrites the whole, growing queue file.
TEST_F(JobQueueWriteFaults, EightProcessesAddingJobsAndAdvancingTheCounterLoseNothing) {
  constexpr int kProcesses = 8;
  constexpr int kUpdates = 200;
  constexpr int kUpdatesPerJob = 5;
  WriteFileBytes(queueFile_, "[System]\r\nFileVersion=1\r\n");
  WriteFileBytes(counterFile_, kOldCounter);
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      JobQueueStore store(Config());
      // A busy file is waited for longer than at a site, so a slow test
      // machine does not turn a wait into a canceled update.
      store.ini().SetBusyWaitMs(2000);
      // A counter busy past its wait on a loaded machine is reported, not
      // lost: the update is tried again, as a user would.
      const auto retried = [](const std::function<bool()>& update) { return testing::TriedAgainWhileBusy(update); };
      for (int i = 0; i < kUpdates; ++i) {
        if (!retried([&] { return SetNextProgID(store); })) _exit(1);
        if (i % kUpdatesPerJob != 0) continue;
        JobEntry job{"P" + std::to_string(p) + "J" + std::to_string(i), "Burny", "c", kJobDirNormal, "JOB7",
                     "t.tap", 0, kStamp, ""};
        if (!retried([&] { return WriteJobEntry(store, job) == WriteJobResult::Written; })) _exit(2);
      }
      _exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_EQ(NextProgId(), 42 + kProcesses * kUpdates);
  JobQueueStore store(Config());
  std::string keys;
  store.ini().LGPPIni("Burny", "", "", keys, 32767, store.jobQueueFile());
  std::set<std::string> found;
  for (size_t at = 0; at < keys.size() && keys[at] != '\0'; at = keys.find('\0', at) + 1)
    found.insert(keys.substr(at, keys.find('\0', at) - at));
  std::set<std::string> expected;
  for (int p = 0; p < kProcesses; ++p)
    for (int i = 0; i < kUpdates; i += kUpdatesPerJob) expected.insert("P" + std::to_string(p) + "J" + std::to_string(i));
  EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace korv
