#include "jobqueue/store/job_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "jobqueue/store/job_queue_store.h"
#include "jobqueue/tests/store/store_fixture.h"
#include "platform/clock/clock.h"
#include "platform/fs/file_lock.h"
#include "platform/fs/write_faults.h"

namespace korv {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

constexpr const char* S = "261212093015";

TEST(ParseJobValue, ReadsEveryDirectoryForm) {
  struct Case {
    std::string value;
    ParsedJobValue want;
  } cases[] = {
      {std::string("c:\\vendrake\\user\\prod\\JOB7\\tape\\A1.TAP, 0,") + S, {"c", kJobDirNormal, "JOB7", "a1.tap", 0, S, ""}},
      {std::string("d:\\nest\\user\\c12\\tape\\f3.tap, 2,") + S + ",PLATE-3",
       {"d", kJobDirAvl, "c12", "f3.tap", 2, S, "PLATE-3"}},
      {std::string("e:\\tapes\\x.tap, 0,") + S, {"e", kJobDirFree, "\\tapes", "x.tap", 0, S, ""}},
      {std::string("e:\\x.tap, 0,") + S, {"e", kJobDirFree, "\\", "x.tap", 0, S, ""}},
      {std::string("e:\\a\\b\\X.Tap,-3,") + S, {"e", kJobDirFree, "\\a\\b", "x.tap", -3, S, ""}},
      // The CAD programs' writer puts a blank after each comma; the stamp
      // is taken from the character after its comma, blank included.
      {std::string("c:\\nest\\USER\\PROD\\J2\\TAPE\\P1.TAP, 0, ") + S, {"c", kJobDirNormal, "J2", "p1.tap", 0, std::string(" ") + S, ""}},
      {"c:\\vendrake\\user\\prod\\J3\\tape\\n.tap, 12", {"c", kJobDirNormal, "J3", "n.tap", 12, "", ""}},
      {std::string("d:\\nest\\user\\c12\\tape\\f3.tap, 2,") + S + ",  NAME\0\0  ", {"d", kJobDirAvl, "c12", "f3.tap", 2, S, "NAME"}},
      // Counts no int holds read as its nearest limit (a job entry holds
      // 16 bits of it, below); texts that are no count read as the number
      // they start with.
      {std::string("c:\\vendrake\\user\\prod\\J\\tape\\n.tap, 99999999999999999999,") + S,
       {"c", kJobDirNormal, "J", "n.tap", 2147483647, S, ""}},
      {std::string("c:\\vendrake\\user\\prod\\J\\tape\\n.tap,-2147483649,") + S,
       {"c", kJobDirNormal, "J", "n.tap", -2147483647 - 1, S, ""}},
      {std::string("c:\\vendrake\\user\\prod\\J\\tape\\n.tap, 40000,") + S,
       {"c", kJobDirNormal, "J", "n.tap", 40000, S, ""}},
      {std::string("c:\\vendrake\\user\\prod\\J\\tape\\n.tap, 1.7e38,") + S, {"c", kJobDirNormal, "J", "n.tap", 1, S, ""}},
      {std::string("c:\\vendrake\\user\\prod\\J\\tape\\n.tap, nan,") + S, {"c", kJobDirNormal, "J", "n.tap", 0, S, ""}},
      // Only "A" to "Z" are lower-cased: a name in UTF-8 or in the Windows
      // code page keeps every byte of its other letters.
      {std::string("c:\\nest\\USER\\PROD\\B\xC3\xBCgel\\TAPE\\\xC3\x98RESUND.TAP, 0, ") + S,
       {"c", kJobDirNormal, "B\xC3\xBCgel", "\xC3\x98resund.tap", 0, std::string(" ") + S, ""}},
      {std::string("c:\\nest\\USER\\PROD\\B\xFCgel\\TAPE\\\xD8RESUND.TAP, 0, ") + S,
       {"c", kJobDirNormal, "B\xFCgel", "\xD8resund.tap", 0, std::string(" ") + S, ""}},
  };
  for (const Case& c : cases) {
    ParsedJobValue got = ParseJobValue(c.value);
    EXPECT_EQ(got.drive, c.want.drive) << c.value;
    EXPECT_EQ(got.dirType, c.want.dirType) << c.value;
    EXPECT_EQ(got.directory, c.want.directory) << c.value;
    EXPECT_EQ(got.tapeFile, c.want.tapeFile) << c.value;
    EXPECT_EQ(got.transmissions, c.want.transmissions) << c.value;
    EXPECT_EQ(got.timeStamp, c.want.timeStamp) << c.value;
    EXPECT_EQ(got.avlName, c.want.avlName) << c.value;
    // A job entry holds the count in 16 bits, at their nearest limit.
    EXPECT_EQ(EntryTransmissions(got), std::clamp(c.want.transmissions, -32768, 32767)) << c.value;
  }
}

TEST(FormatJobValue, WritesEveryDirectoryFormOrRefuses) {
  struct Case {
    JobEntry entry;
    std::string value;
  } cases[] = {
      {{"1", "Q", "c:", kJobDirNormal, "JOB7", "a1.tap", 0, S, ""}, std::string("c:\\vendrake\\user\\prod\\JOB7\\tape\\a1.tap, 0,") + S},
      {{"1", "Q", "d", kJobDirAvl, "c12", "f3.tap", 2, S, "PLATE-3"}, std::string("d:\\nest\\user\\c12\\tape\\f3.tap, 2,") + S + ",PLATE-3"},
      {{"1", "Q", "e:", kJobDirFree, "\\", "x.tap", 7, S, ""}, std::string("e:\\x.tap, 7,") + S},
      {{"1", "Q", "e:", kJobDirFree, "\\tapes", "x.tap", -2, S, ""}, std::string("e:\\tapes\\x.tap,-2,") + S},
      {{"1", "Q", "c:", kJobDirNormal, "..", "a.tap", 0, S, ""}, ""},
      {{"1", "Q", "c:", kJobDirNormal, "a\\b", "a.tap", 0, S, ""}, ""},
      {{"1", "Q", "c:", kJobDirNormal, "J", "..\\a.tap", 0, S, ""}, ""},
      {{"1", "Q", "c:", kJobDirNormal, "J", "a,b.tap", 0, S, ""}, ""},
      {{"1", "Q", "c:", kJobDirFree, "\\x,y", "a.tap", 0, S, ""}, ""},
      {{"1", "Q", "c:", kJobDirAvl, "J", "f1.tap", 0, S, "A\r\nB"}, ""},
      {{"1", "Q", "7", kJobDirNormal, "J", "a.tap", 0, S, ""}, ""},
      {{"1", "Q", "c:", 3, "J", "a.tap", 0, S, ""}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatJobValue(c.entry, "\\vendrake"), c.value) << c.entry.directory << "/" << c.entry.tapeFile;
  }
  // The data-tree root is the NestRootDir setting.
  JobEntry e{"1", "Q", "c:", kJobDirNormal, "J", "a.tap", 0, S, ""};
  EXPECT_EQ(FormatJobValue(e, "\\nest"), std::string("c:\\nest\\user\\prod\\J\\tape\\a.tap, 0,") + S);
}

using JobQueueStoreTest = testing::StoreFixture;

TEST_F(JobQueueStoreTest, WritesAndReadsJobsInTheQueueFile) {
  JobQueueStore store(Config());
  EXPECT_EQ(store.jobQueueFile(), "c:\\vendrake\\system\\jobqueue.dat");
  WriteFileBytes(queueFile_, "[System]\r\nFileVersion=1\r\n");
  JobEntry job{"a123", "Burny", "c", kJobDirNormal, "JOB7", "a1.tap", 0, S, ""};
  ASSERT_EQ(WriteJobEntry(store, job), WriteJobResult::Written);
  EXPECT_EQ(job.jobName, "A123");
  JobEntry free{"77", "Burny", "e:", kJobDirFree, "\\", "x.tap", 3, S, ""};
  ASSERT_EQ(WriteJobEntry(store, free), WriteJobResult::Written);
  EXPECT_EQ(free.directory, "\\");
  EXPECT_EQ(ReadFileBytes(queueFile_), std::string("[System]\r\nFileVersion=1\r\n\r\n[Burny]\r\n"
                                                   "A123=c:\\vendrake\\user\\prod\\JOB7\\tape\\a1.tap, 0,") +
                                           S + "\r\n77=e:\\x.tap, 3," + S + "\r\n");
  EXPECT_EQ(store.currentJob.jobName, "77");
  EXPECT_EQ(store.currentJob.directory, "\\");

  // A line from the CAD programs' writer reads back and is written again
  // with its fields as they were.
  store.ini().LWPPIni("Burny", "500", std::string("c:\\vendrake\\USER\\PROD\\J2\\TAPE\\P1.TAP, 0, ") + S,
                      store.jobQueueFile());
  store.currentQueue = "burny";
  JobEntry read;
  read.jobName = "500";
  ASSERT_TRUE(ReadJobEntry(store, read));
  EXPECT_EQ(read.directory, "J2");
  EXPECT_EQ(read.tapeFile, "p1.tap");
  EXPECT_EQ(read.timeStamp, std::string(" ") + S);
  read.queueName = "Burny";
  ASSERT_EQ(WriteJobEntry(store, read), WriteJobResult::Written);
  std::string value;
  store.ini().LGPPIni("Burny", "500", "", value, 256, store.jobQueueFile());
  EXPECT_EQ(value, std::string("c:\\vendrake\\user\\prod\\J2\\tape\\p1.tap, 0, ") + S);

  // An AVL job sets the current directory type.
  JobEntry avl{"9", "Burny", "d", kJobDirAvl, "c12", "f3.tap", 2, S, "PLATE-3"};
  ASSERT_EQ(WriteJobEntry(store, avl), WriteJobResult::Written);
  JobEntry back;
  back.jobName = "9";
  ASSERT_TRUE(ReadJobEntry(store, back));
  EXPECT_EQ(store.currentDirType, kJobDirAvl);
  EXPECT_EQ(back.avlName, "PLATE-3");

  // Not found, or longer than 256: the entry stays as it was.
  store.ini().LWPPIni("Burny", "LONG", "c:\\" + std::string(300, 'x') + ".tap, 0," + S, store.jobQueueFile());
  for (const char* name : {"LONG", "NOPE"}) {
    JobEntry untouched{name, "", "z", kJobDirFree, "keep", "keep.tap", 5, "stamp", ""};
    EXPECT_FALSE(ReadJobEntry(store, untouched));
    EXPECT_EQ(untouched.directory, "keep");
    EXPECT_EQ(untouched.transmissions, 5);
  }

  // Refused entries write nothing.
  std::string before = ReadFileBytes(queueFile_);
  JobEntry refused[] = {
      {"", "Burny", "c", kJobDirNormal, "J", "a.tap", 0, S, ""},
      {"1", "Burny", "", kJobDirNormal, "J", "a.tap", 0, S, ""},
      {"1", "Burny", "c", kJobDirNormal, "", "a.tap", 0, S, ""},
      {"1", "Burny", "c", kJobDirNormal, "J", "", 0, S, ""},
      {"1=2", "Burny", "c", kJobDirNormal, "J", "a.tap", 0, S, ""},
      {"1", "Burny", "c", kJobDirNormal, "..", "a.tap", 0, S, ""},
      {"1", "", "c", kJobDirNormal, "J", "a.tap", 0, S, ""},
      {"1", "Bur]ny", "c", kJobDirNormal, "J", "a.tap", 0, S, ""},
      // What another reader of the file would not find again: a name the
      // list's brackets or a key's trimming would change, a queue whose
      // header the CAD programs' reader spells otherwise, a value longer
      // than they read.
      {"12 ", "Burny", "c", kJobDirNormal, "J", "a.tap", 0, S, ""},
      {"1\xA0", "Burny", "c", kJobDirNormal, "J", "a.tap", 0, S, ""},
      {"1", "Bur = ny", "c", kJobDirNormal, "J", "a.tap", 0, S, ""},
      {"1", "Burny", "c", kJobDirFree, "\\" + std::string(250, 'd'), "a.tap", 0, S, ""},
  };
  for (JobEntry& e : refused) EXPECT_EQ(WriteJobEntry(store, e), WriteJobResult::Refused) << e.jobName;
  EXPECT_EQ(ReadFileBytes(queueFile_), before);
}

TEST_F(JobQueueStoreTest, AutoAssignAdvancesTheCounterOnlyForItsNumber) {
  JobQueueStore store(Config());
  EXPECT_EQ(GetNextProgID(store), 1) << "missing counter file";
  WriteFileBytes(counterFile_, "[DrillPP]\r\nNextProgID=7\r\n\r\n[PostProc]\r\nNextProgID=41\r\n\r\n[Other]\r\nX=1\r\n");
  EXPECT_EQ(GetNextProgID(store), 42);

  JobEntry typed{"42", "Burny", "c", kJobDirNormal, "J", "a.tap", 0, S, ""};
  ASSERT_EQ(WriteJobEntry(store, typed), WriteJobResult::Written);
  EXPECT_EQ(GetNextProgID(store), 42) << "a number typed by hand leaves the counter";

  store.autoAssign = true;
  JobEntry assigned = typed;
  ASSERT_EQ(WriteJobEntry(store, assigned), WriteJobResult::Written);
  EXPECT_EQ(GetNextProgID(store), 43);
  // The number taken is the site's last: both sections hold it, so no
  // drilling post hands it out again.
  EXPECT_EQ(ReadFileBytes(counterFile_),
            "[DrillPP]\r\nNextProgID=42\r\n\r\n[PostProc]\r\nNextProgID=42\r\n\r\n[Other]\r\nX=1\r\n");
  JobEntry other{"99", "Burny", "c", kJobDirNormal, "J", "b.tap", 0, S, ""};
  ASSERT_EQ(WriteJobEntry(store, other), WriteJobResult::Written);
  EXPECT_EQ(GetNextProgID(store), 43);

  // A drilling number above the cutting one is the site's last.
  WriteFileBytes(counterFile_, "[PostProc]\r\nNextProgID=41\r\n[DrillPP]\r\nNextProgID=90\r\n");
  EXPECT_EQ(GetNextProgID(store), 91);
  ASSERT_TRUE(SetNextProgID(store));
  EXPECT_EQ(ReadFileBytes(counterFile_), "[PostProc]\r\nNextProgID=91\r\n[DrillPP]\r\nNextProgID=91\r\n");

  // A counter file without the sections or key gains them.
  WriteFileBytes(counterFile_, "[PostProc]\r\nOther=1");
  ASSERT_TRUE(SetNextProgID(store));
  EXPECT_EQ(ReadFileBytes(counterFile_), "[PostProc]\r\nOther=1\r\nNextProgID=1\r\n[DrillPP]\r\nNextProgID=1\r\n");
  std::filesystem::remove(counterFile_);
  ASSERT_TRUE(SetNextProgID(store));
  // A new file takes the name as the program spells it.
  EXPECT_EQ(ReadFileBytes(counterFile_.parent_path() / "VODOZED.INI"),
            "[PostProc]\r\nNextProgID=1\r\n[DrillPP]\r\nNextProgID=1\r\n");
}

// Every update that cannot be written says why, naming the file that
// refused it, and the log tells of no job added, updated or deleted.
TEST_F(JobQueueStoreTest, AnUpdateThatCannotBeWrittenSaysWhyAndIsNotLoggedAsDone) {
  const std::string queue = "[System]\r\nFileVersion=1\r\n\r\n[Burny]\r\nA1=c:\\vendrake\\user\\prod\\J\\tape\\a.tap, 0," +
                            std::string(S) + "\r\n";
  const std::string counter = "[PostProc]\r\nNextProgID=41\r\n";
  const std::filesystem::path tape = c_ / "vendrake" / "user" / "prod" / "J" / "tape" / "a.tap";
  const std::filesystem::path logFile = logFile_.parent_path() / "YARLOW.LOG";
  std::filesystem::create_directories(tape.parent_path());
  WriteFileBytes(logFile, "");
  JobQueueStore store(Config(-1));
  store.currentQueue = "Burny";
  struct Case {
    const char* what;
    std::filesystem::path readOnly;
    std::function<bool(std::string*)> update;
    std::string file;
  } cases[] = {
      {"a job added", queueFile_,
       [&](std::string* why) {
         JobEntry job{"B2", "Burny", "c", kJobDirNormal, "J", "b.tap", 0, S, ""};
         return WriteJobEntry(store, job, {}, why) == WriteJobResult::Written;
       },
       store.jobQueueFile()},
      {"a job added under the counter's next number", counterFile_,
       [&](std::string* why) {
         store.autoAssign = true;
         JobEntry job{"42", "Burny", "c", kJobDirNormal, "J", "b.tap", 0, S, ""};
         const bool written = WriteJobEntry(store, job, {}, why) == WriteJobResult::Written;
         store.autoAssign = false;
         return written;
       },
       store.CounterFile()},
      {"a job edited", queueFile_,
       [&](std::string* why) {
         JobEntry opened{"A1", "Burny", "c:", kJobDirNormal, "J", "a.tap", 0, S, ""};
         JobEntry edited = opened;
         edited.transmissions = 3;
         return WriteEditedJobEntry(store, opened, edited, "A1", {}, why) == WriteJobResult::Written;
       },
       store.jobQueueFile()},
      {"a job deleted with its tape", queueFile_,
       [&](std::string* why) {
         const JobDeletion done = DeleteQueuedJob(store, "A1", {}, true);
         *why = done.why;
         return done.result == JobDeletion::Result::kDeleted;
       },
       store.jobQueueFile()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(queueFile_, queue);
    WriteFileBytes(counterFile_, counter);
    WriteFileBytes(tape, "%\n");
    std::filesystem::permissions(c.readOnly, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    const std::string logged = ReadFileBytes(logFile);
    std::string why;
    EXPECT_FALSE(c.update(&why));
    std::filesystem::permissions(c.readOnly, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    EXPECT_EQ(why, c.file + ": marked read-only");
    EXPECT_EQ(ReadFileBytes(queueFile_), queue);
    EXPECT_EQ(ReadFileBytes(counterFile_), counter);
    EXPECT_TRUE(std::filesystem::exists(tape));
    const std::string log = ReadFileBytes(logFile).substr(logged.size());
    EXPECT_EQ(log.find("Added/Updated"), std::string::npos) << log;
    EXPECT_EQ(log.find("Delete Queue"), std::string::npos) << log;
  }
}

// Delete Associated Tape File removes the tape while the job queue file's
// lock is still held: a post queueing the same tape again waits until the
// tape is gone, so no job is left naming a tape removed after it was
// written anew.
TEST_F(JobQueueStoreTest, ADeletedJobsTapeIsRemovedUnderTheQueueFilesLock) {
  const std::filesystem::path tape = c_ / "vendrake" / "user" / "prod" / "J" / "tape" / "a.tap";
  std::filesystem::create_directories(tape.parent_path());
  WriteFileBytes(tape, "%\n");
  WriteFileBytes(queueFile_, "[System]\r\nFileVersion=1\r\n\r\n[Burny]\r\nA1=c:\\vendrake\\user\\prod\\J\\tape\\a.tap, 0," +
                                 std::string(S) + "\r\n");
  JobQueueStore store(Config());
  store.currentQueue = "Burny";
  std::vector<bool> removedUnderTheLock;
  WriteFaultPlan plan;
  plan.watch = [&](WriteStep step) {
    if (step != WriteStep::kRemove) return;
    FileLock probe;
    removedUnderTheLock.push_back(probe.TryAcquire(queueFile_) == LockState::kBusy);
  };
  JobDeletion done;
  {
    ScopedWriteFaultPlan faults(plan);
    done = DeleteQueuedJob(store, "A1", {}, true);
  }
  EXPECT_EQ(done.result, JobDeletion::Result::kDeleted);
  EXPECT_EQ(done.tape, JobDeletion::Tape::kDeleted);
  EXPECT_FALSE(std::filesystem::exists(tape));
  EXPECT_EQ(removedUnderTheLock, std::vector<bool>{true});
}

TEST_F(JobQueueStoreTest, TransactionLogLines) {
  JobQueueStore store(Config(-1));
  TestClock clock(LocalDateTime{2026, 12, 12, 9, 5, 7, 0});
  JobEntry job{"42", "Burny", "c", kJobDirNormal, "J", "a.tap", 0, S, ""};
  ASSERT_EQ(WriteJobEntry(store, job), WriteJobResult::Written);
  clock.SetLocal({2026, 12, 12, 9, 5, 8, 0});
  store.currentQueue = "Burny";
  std::filesystem::remove(queueFile_);
  JobEntry missing;
  missing.jobName = "42";
  EXPECT_FALSE(ReadJobEntry(store, missing));
  clock.SetLocal({2026, 12, 13, 9, 5, 8, 0});
  ASSERT_TRUE(store.log().LogQueueTransaction(-1, "next day"));
  EXPECT_EQ(ReadFileBytes(logFile_.parent_path() / "YARLOW.LOG"),
            "2026-12-12 09:05:07 (JQM) **** LWPPIni(c:\\vendrake\\system\\jobqueue.dat), Point 1 Error 53\r\n"
            "           09:05:07 (JQM) **** Creating Empty File\r\n"
            "           09:05:07 (JQM) Added/Updated Queue: Burny Job: 42\r\n"
            "           09:05:08 (JQM) **** LGPPIni(c:\\vendrake\\system\\jobqueue.dat), Point 1 Error 53\r\n"
            "           09:05:08 (JQM) **** File Not Found, Default Value Returned\r\n"
            "2026-12-13 09:05:08 (JQM) next day\r\n");

  // Logging off (0 or anything but -1) writes nothing.
  for (int setting : {0, 1}) {
    JobQueueStore quiet(Config(setting));
    std::string before = ReadFileBytes(logFile_.parent_path() / "YARLOW.LOG");
    ASSERT_TRUE(quiet.log().LogQueueTransaction(-1, "x"));
    EXPECT_EQ(ReadFileBytes(logFile_.parent_path() / "YARLOW.LOG"), before);
  }
}

// A queue file as the programs leave it, taken through the manager's
// updates: a new job, a job sent once more, a deleted job and a new queue.
TEST_F(JobQueueStoreTest, UpdatesAQueueFileAsExpected) {
  std::filesystem::copy_file(testing::TestDataPath("jobqueue/jobqueue.dat"), queueFile_);
  JobQueueStore store(Config());
  JobEntry added{"1004", "BURNY", "c", kJobDirNormal, "JOB8", "b1.tap", 0, "261212120000", ""};
  ASSERT_EQ(WriteJobEntry(store, added), WriteJobResult::Written);

  store.currentQueue = "BURNY";
  JobEntry sent;
  sent.jobName = "1002";
  ASSERT_TRUE(ReadJobEntry(store, sent));
  sent.queueName = "BURNY";
  sent.transmissions += 1;
  sent.timeStamp = "261212130000";
  ASSERT_EQ(WriteJobEntry(store, sent), WriteJobResult::Written);

  EXPECT_EQ(store.ini().LWPPIni("BURNY", "1001", "", store.jobQueueFile()), 0);
  EXPECT_TRUE(store.ini().lastWriteSucceeded());

  store.currentDirType = kJobDirFree;
  JobEntry other{"3001", "Esab", "c", kJobDirFree, "\\", "x.tap", 0, "261212140000", ""};
  ASSERT_EQ(WriteJobEntry(store, other), WriteJobResult::Written);
  EXPECT_EQ(ReadFileBytes(queueFile_), ReadFileBytes(testing::TestDataPath("jobqueue/jobqueue_after.dat")));

  // The queue's jobs, as the key list gives them (the comment has no "=").
  std::string keys;
  store.ini().LGPPIni("burny", "", "", keys, 32000, store.jobQueueFile());
  EXPECT_EQ(keys, std::string("1002\0" "1003\0" "1004\0\0", 16));
}

}  // namespace
}  // namespace korv
