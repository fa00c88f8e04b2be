#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "jobqueue/manager/job_list_line.h"
#include "jobqueue/store/job_queue_store.h"
#include "nest/tests/postproc/post_fixture.h"
#include "nest/tests/postproc/posts_at_once.h"
#include "platform/clock/calendar.h"
#include "platform/clock/clock.h"
#include "platform/forms/runtime/date_time.h"
#include "platform/fs/write_faults.h"
#include "platform/process/process.h"
#include "platform/testing/high_byte_names.h"
#include "platform/testing/started_program.h"
#include "platform/testing/not_a_file.h"
#include "platform/text/ansi_case.h"

namespace korv {
namespace {

using testing::PostTest;
using testing::RecordingPost;

constexpr std::int64_t kMoment = 946782245;

class QueueAndAuxiliaryTest : public PostTest {
 protected:
  // A finished run: tape written, ready for the auxiliary copy and the
  // queue entry.
  std::unique_ptr<RecordingPost> Finished(const std::string& section, int toJobQueue = 1) {
    auto pp = Post(section);
    ui.options = [toJobQueue](NestPostProcessor& p) {
      p.output.tapeFile = 1;
      p.output.toJobQueue = toJobQueue;
      return 1;
    };
    EXPECT_EQ(pp->RunOptionsDialog(), 1);
    pp->BuildTapePath(header->drive, header->directory);
    EXPECT_EQ(pp->OpenTapeOutput(), 1);
    pp->StartProgram();
    pp->WriteTapeLine("X1", 1);
    pp->EndProgram();
    return pp;
  }
  JobQueueStore Store() {
    JobQueueConfig config;
    config.homeDrive = "c:";
    config.rootDir = "\\nest";
    config.jobQueueFile = "c:\\nest\\system\\jobqueue.dat";
    return JobQueueStore(config);
  }

  // The moment queue entries are stamped with.
  TestClock clock_{LocalFromEpoch(kMoment)};
};

TEST_F(QueueAndAuxiliaryTest, TheEntryIsReadBackByTheJobQueueStore) {
  testing::WriteFileBytes(QueueFile(), "[System]\r\nFileVersion=1\r\n");
  auto pp = Finished("JobQName=PLASMA1\r\n");
  EXPECT_EQ(pp->QueueEntryResult(), 1);
  JobQueueStore store(Store());
  store.currentQueue = "PLASMA1";
  JobEntry entry;
  entry.jobName = "1234";
  ASSERT_TRUE(ReadJobEntry(store, entry));
  EXPECT_EQ(entry.directory, "job1");
  EXPECT_EQ(entry.tapeFile, "plate7.tap");
  EXPECT_EQ(entry.transmissions, 0);
  EXPECT_NE(entry.timeStamp.find(JobStamp(LocalFromEpoch(kMoment))), std::string::npos);
  EXPECT_NE(testing::ReadFileBytes(QueueFile())
                .find("1234=c:\\nest\\USER\\PROD\\job1\\TAPE\\PLATE7.TAP, 0, " + JobStamp(LocalFromEpoch(kMoment)) + "\r\n"),
            std::string::npos);
}

// A tape written without a job that names it is said on the status line,
// with why: the machine's control cannot call it by its number.
TEST_F(QueueAndAuxiliaryTest, TheStatusLineSaysWhenNoJobNamesTheTapeWritten) {
  const std::string processed = "Post processed nest to c:\\nest\\USER\\PROD\\job1\\TAPE\\PLATE7.TAP";
  struct Case {
    const char* what;
    bool queueFile;
    int toJobQueue;
    const char* why;  // none: the job was queued
  } cases[] = {
      {"queued", true, 1, nullptr},
      {"To Job Queue cleared", true, 0, "To Job Queue was not ticked"},
      {"no queue file", false, 0, "the site has no job queue file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(QueueFile());
    if (c.queueFile) testing::WriteFileBytes(QueueFile(), "[System]\r\nFileVersion=0\r\n");
    ProgramConfiguration().system.JobQueueFileExists = c.queueFile;
    auto pp = Finished("", c.toJobQueue);
    ASSERT_TRUE(pp->TapeWritten());
    EXPECT_EQ(ui.status.back(), c.why == nullptr ? processed : processed + "; no job in the job queue names it: " + c.why + ".");
  }
}

TEST_F(QueueAndAuxiliaryTest, VersionZeroEndsTheValueAfterTheCount) {
  testing::WriteFileBytes(QueueFile(), "[System]\r\nFileVersion=0\r\n[RECORDER]\r\n1234=old\r\n");
  auto pp = Finished("");
  EXPECT_EQ(pp->QueueEntryResult(), 1);
  EXPECT_EQ(testing::ReadFileBytes(QueueFile()),
            "[System]\r\nFileVersion=0\r\n[RECORDER]\r\n1234=c:\\nest\\USER\\PROD\\job1\\TAPE\\PLATE7.TAP, 0\r\n");
}

TEST_F(QueueAndAuxiliaryTest, TheDuplicateCheckComparesTheTapePathIgnoringCase) {
  testing::WriteFileBytes(QueueFile(), "[RECORDER]\r\n1234=C:\\NEST\\user\\prod\\JOB1\\tape\\plate7.tap, 3\r\n"
                                       "55=c:\\nest\\USER\\PROD\\job1\\TAPE\\OTHER.TAP, 0\r\n");
  auto pp = Post();
  pp->nestName = "plate7";
  pp->BuildTapePath(header->drive, header->directory);
  EXPECT_EQ(pp->IsProgIDQueued("1234"), 0) << "off without the job queue output";
  pp->output.toJobQueue = 1;
  EXPECT_EQ(pp->IsProgIDQueued("1234"), 0) << "the same tape";
  EXPECT_EQ(pp->IsProgIDQueued("55"), 1) << "another tape";
  EXPECT_EQ(pp->IsProgIDQueued("56"), 0);
}

TEST_F(QueueAndAuxiliaryTest, NoEntryWithoutTheQueueOutputOrATapeAndUnsafeEntriesAreRefused) {
  testing::WriteFileBytes(QueueFile(), "[System]\r\n");
  auto off = Finished("", 0);
  EXPECT_EQ(off->QueueEntryResult(), 1);
  EXPECT_TRUE(off->TapeWritten());
  EXPECT_EQ(testing::TapeProgramId(Tape()), "1234");
  EXPECT_EQ(testing::ReadFileBytes(QueueFile()), "[System]\r\n") << "To Job Queue cleared keeps the tape out";

  std::filesystem::remove_all(TapeFolder());  // the tape is given up with Abort
  auto noTape = Finished("");
  EXPECT_EQ(noTape->QueueEntryResult(), 1);
  EXPECT_EQ(noTape->CreateAuxiliaryTape(), 1);
  EXPECT_EQ(testing::ReadFileBytes(QueueFile()), "[System]\r\n");
  std::filesystem::create_directories(TapeFolder());

  const char* sections[] = {"JobQName=A]B\r\n", "JobQName=A=B\r\n"};
  // Refused entries are told; their tapes are written all the same.
  for (const char* section : sections) {
    ui.ForgetTold();
    auto pp = Finished(section);
    EXPECT_EQ(pp->QueueEntryResult(), 0) << section;
    EXPECT_EQ(ui.Told().size(), 1u);
    EXPECT_TRUE(pp->TapeWritten());
  }
  SetNestProgramId(header, "12[4");
  auto badId = Finished("");
  EXPECT_EQ(badId->QueueEntryResult(), 0);
  SetNestProgramId(header, "1234");
  header->directory = "job,1";
  std::filesystem::create_directories(install.driveC() / "nest" / "user" / "prod" / "job,1" / "tape");
  auto badPath = Finished("");
  EXPECT_EQ(badPath->tapePath, "c:\\nest\\USER\\PROD\\job,1\\TAPE\\PLATE7.TAP");
  EXPECT_EQ(badPath->QueueEntryResult(), 0);
  EXPECT_EQ(testing::ReadFileBytes(QueueFile()), "[System]\r\n");
}

TEST_F(QueueAndAuxiliaryTest, EntriesAddedBesideTheJobQueueManagerAreAllKept) {
  testing::WriteFileBytes(QueueFile(), "[System]\r\nFileVersion=1\r\n[OTHERMC]\r\n[RECORDER]\r\n");
  constexpr int kEach = 40;
  std::string error;
  auto child = StartProgram(testing::BinDir() / "queue_writer", {std::to_string(kEach), "job1"}, &error);
  ASSERT_TRUE(child.has_value()) << error;
  // A nest of its own each: no post writes over another's tape.
  for (int i = 1; i <= kEach; ++i) {
    SetNestProgramId(header, std::to_string(i));
    header->name = "p" + std::to_string(i) + ".nst";
    EXPECT_EQ(Finished("")->QueueEntryResult(), 1) << i;
  }
  std::string why;
  const WaitResult done = testing::WaitForToolToEnd(*child, why, {.latestMs = 300000});
  EXPECT_EQ(done.status, WaitStatus::kExited) << why;
  EXPECT_EQ(done.exitCode, 0);
  const std::string queue = testing::ReadFileBytes(QueueFile());
  for (int i = 1; i <= kEach; ++i) {
    EXPECT_NE(queue.find("\r\n" + std::to_string(i) + "=c:\\nest\\USER\\PROD\\job1\\TAPE\\P" + std::to_string(i) +
                         ".TAP, 0, "),
              std::string::npos)
        << i;
    EXPECT_NE(queue.find("\r\nW" + std::to_string(i) + "="), std::string::npos) << i;
  }
}

// A queue file that is there but cannot take the entry (read-only, no file
// at all) fails the run with a box that names the tape written.
TEST_F(QueueAndAuxiliaryTest, AQueueFileThatCannotTakeTheEntryIsToldWithTheTape) {
  for (const testing::FileStandIn& standIn : testing::UnwritableStandIns("[System]\r\nFileVersion=1\r\n")) {
    SCOPED_TRACE(standIn.name);
    std::filesystem::remove_all(QueueFile());
    standIn.place(QueueFile());
    ui.ForgetTold();
    auto pp = Finished("");
    EXPECT_EQ(pp->QueueEntryResult(), 0);
    EXPECT_TRUE(pp->TapeWritten());
    const std::vector<std::string> told = ui.Told();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("Post Processing|Can't add the tape c:\\nest\\USER\\PROD\\job1\\TAPE\\PLATE7.TAP to the "
                            "job queue\nc:\\nest\\system\\jobqueue.dat\n",
                            0),
              0u)
        << told[0];
    // The reason names the file as the box does, by its drive path.
    EXPECT_EQ(told[0].find(install.root().string()), std::string::npos) << told[0];
  }
  std::filesystem::remove_all(QueueFile());
}

// A queue file on a drive that is not there (a network drive not mounted,
// or a letter the drive map does not give) cannot be locked, and a job in
// it may name the tape: the run ends with a box that names the drive, and
// nothing is written.
TEST_F(QueueAndAuxiliaryTest, AQueueFileOnADriveNotThereIsToldWithTheDrive) {
  const std::filesystem::path notMounted = install.MapMissingDrive('n');
  const struct {
    const char* queueFile;
    std::string cause;
  } cases[] = {
      {"n:\\nest\\system\\jobqueue.dat", "Drive n: is mapped to " + notMounted.string() + ", which is not there."},
      {"q:\\nest\\system\\jobqueue.dat",
       "Drive q: is not in the drive map " + (install.windowsDir() / "drives.map").string() + "."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.queueFile);
    testing::WriteFileBytes(TapeFolder() / "PLATE7.TAP", "-P102 PLATE7\r\n");
    ProgramConfiguration().system.JobQueueFile = c.queueFile;
    ui.ForgetTold();
    EXPECT_THROW(Finished(""), PostProcessAbort);
    EXPECT_EQ(testing::ReadFileBytes(TapeFolder() / "PLATE7.TAP"), "-P102 PLATE7\r\n");
    EXPECT_EQ(ui.Told(), (std::vector<std::string>{"Post Processing|The job queue file " + std::string(c.queueFile) +
                                                   " cannot be locked:\n" + c.cause +
                                                   "\nThe tape c:\\nest\\USER\\PROD\\job1\\TAPE\\PLATE7.TAP was "
                                                   "not written."}));
  }
}

// A queue file removed by hand since the program started is made again at
// the current version, which the DNC server serves, and the job stamped.
TEST_F(QueueAndAuxiliaryTest, ARemovedQueueFileIsMadeAgainAtTheCurrentVersion) {
  std::filesystem::remove(QueueFile());
  auto pp = Finished("JobQName=PLASMA1\r\n");
  EXPECT_EQ(pp->QueueEntryResult(), 1);
  EXPECT_EQ(testing::ReadFileBytes(QueueFile()), "\r\n[System]\r\nFileVersion=1\r\n\r\n[PLASMA1]\r\n"
                                                 "1234=c:\\nest\\USER\\PROD\\job1\\TAPE\\PLATE7.TAP, 0, " +
                                                     JobStamp(LocalFromEpoch(kMoment)) + "\r\n");
}

// The program id is queued under the characters the file keeps of it (a
// number padded with blanks under its characters); one that the job queue
// manager could not find again in its list (character 160 brackets names
// there) is refused here, with the post's box.
TEST_F(QueueAndAuxiliaryTest, AProgramIdIsQueuedOnlyUnderANameEveryReaderFindsAgain) {
  struct Case {
    std::string id;
    std::string line;  // empty: refused
  } cases[] = {
      {"   AB12", "\r\nAB12=c:\\nest\\USER\\PROD\\job1\\TAPE\\PLATE7.TAP, 0, "},
      {"\xC3\xA9t\xC3\xA9", "\r\n\xC3\xA9t\xC3\xA9=c:\\nest\\USER\\PROD\\job1\\TAPE\\PLATE7.TAP, 0, "},
      {"\xC3\xA0", ""},
      {";12", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    testing::WriteFileBytes(QueueFile(), "[System]\r\nFileVersion=1\r\n");
    SetNestProgramId(header, c.id.c_str());
    ui.ForgetTold();
    auto pp = Finished("");
    const std::string queue = [&] {
      EXPECT_EQ(pp->QueueEntryResult(), c.line.empty() ? 0 : 1);
      return testing::ReadFileBytes(QueueFile());
    }();
    if (c.line.empty()) {
      EXPECT_EQ(queue, "[System]\r\nFileVersion=1\r\n");
      ASSERT_EQ(ui.Told().size(), 1u);
      EXPECT_NE(ui.Told()[0].find("The queue name, program id or tape path cannot be stored in the job queue file."),
                std::string::npos);
    } else {
      EXPECT_NE(queue.find(c.line), std::string::npos) << queue;
      EXPECT_TRUE(ui.Told().empty());
    }
  }
}

// Program ids that together hold every byte from 0x80 to 0xFF but 160
// (refused above), each as long as a nest keeps one, queued by the post:
// each is listed by the job queue manager under that name whichever way it
// reads the queue, opened and written back by its editor, and deleted.
TEST_F(QueueAndAuxiliaryTest, ProgramIdsOfEveryHighByteGoOnThroughTheJobQueueManager) {
  const std::vector<std::string> ids = testing::HighByteJobNames(kNestTextLength);
  for (const std::string& id : ids) {
    SCOPED_TRACE(::testing::PrintToString(id));
    testing::WriteFileBytes(QueueFile(), "[System]\r\nFileVersion=1\r\n");
    SetNestProgramId(header, id);
    auto pp = Finished("JobQName=PLASMA1\r\n");
    ASSERT_EQ(pp->QueueEntryResult(), 1);
    JobQueueStore store(Store());
    store.currentQueue = "PLASMA1";
    for (bool speedRead : {false, true}) {
      const std::vector<std::string> lines = ReadQueueJobLines(store, "JN TN", speedRead);
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(JobNameOfLine(lines[0]), id) << (speedRead ? "read in one pass" : "read key by key");
    }
    JobEntry opened;
    opened.jobName = id;
    ASSERT_TRUE(ReadJobEntry(store, opened));
    EXPECT_EQ(opened.tapeFile, "plate7.tap");
    opened.queueName = "PLASMA1";
    JobEntry edited = opened;
    edited.transmissions = 2;
    ASSERT_EQ(WriteEditedJobEntry(store, opened, edited, id), WriteJobResult::Written);
    JobEntry reread;
    reread.jobName = id;
    ASSERT_TRUE(ReadJobEntry(store, reread));
    EXPECT_EQ(reread.transmissions, 2);
    store.ini().LWPPIni("PLASMA1", id, "", store.jobQueueFile());
    EXPECT_TRUE(store.ini().lastWriteSucceeded());
    EXPECT_FALSE(ReadJobEntry(store, reread));
  }
  EXPECT_EQ(ids.size(), 10u);
}

// A tape that a queued job of another nest names, in any queue, is
// replaced only when the user says Yes, and that job goes with it; No
// leaves the tape and every job as they were, writes nothing and asks for
// another name. The nest's own job is no other nest's.
TEST_F(QueueAndAuxiliaryTest, ATapeAnotherNestsJobNamesIsReplacedOnlyWhenTheUserSaysYes) {
  const std::string tape = "c:\\nest\\USER\\PROD\\job1\\TAPE\\PLATE7.TAP";
  const std::string head = "[System]\r\nFileVersion=0\r\n";
  const std::string own = "1234=" + tape + ", 0\r\n";
  struct Case {
    const char* what;
    std::string queue;  // before the post of 1234 for RECORDER
    int answer;         // 0: no question
    std::string job;    // the job asked about
    std::string after;  // the queue file after Yes or no question
  } cases[] = {
      {"another nest of its own queue, No", "[RECORDER]\r\n7=" + tape + ", 0\r\n", IDNO, "job 7 for RECORDER", ""},
      {"another nest of its own queue, Yes", "[RECORDER]\r\n7=" + tape + ", 0\r\n", IDYES, "job 7 for RECORDER",
       head + "[RECORDER]\r\n" + own},
      {"another machine's queue, other letter case", "[PLASMA]\r\n7=" + LowerAscii(tape) + ", 3\r\n", IDNO,
       "job 7 for PLASMA", ""},
      {"another machine's queue, Yes", "[PLASMA]\r\n7=" + LowerAscii(tape) + ", 3\r\n8=c:\\x.tap, 0\r\n", IDYES,
       "job 7 for PLASMA", head + "[PLASMA]\r\n8=c:\\x.tap, 0\r\n\r\n[RECORDER]\r\n" + own},
      {"the nest itself on another machine", "[PLASMA]\r\n1234=" + tape + ", 0\r\n", IDNO, "job 1234 for PLASMA", ""},
      {"the nest's own job, posted again", "[RECORDER]\r\n1234=" + tape + ", 2\r\n", 0, "",
       head + "[RECORDER]\r\n" + own},
      {"the nest's own job padded", "[RECORDER]\r\n 1234 =" + tape + ", 2\r\n", 0, "", head + "[RECORDER]\r\n" + own},
      {"a job of another tape", "[RECORDER]\r\n7=" + tape + "X, 0\r\n", 0, "",
       head + "[RECORDER]\r\n7=" + tape + "X, 0\r\n" + own},
      {"a line the job list takes for a comment", "[RECORDER]\r\n;7=" + tape + ", 0\r\n", 0, "",
       head + "[RECORDER]\r\n;7=" + tape + ", 0\r\n" + own},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::WriteFileBytes(QueueFile(), head + c.queue);
    testing::WriteFileBytes(TapeFolder() / "PLATE7.TAP", "-P7 OTHER\r\n");
    ui.ForgetTold();
    if (c.answer != 0) ui.messages.answers = {c.answer};
    bool declined = false;
    try {
      Finished("");
    } catch (const TapeReplaceDeclined&) {
      declined = true;
    }
    std::vector<std::string> asked;
    if (c.answer != 0) {
      asked.push_back("PLATE7.TAP is queued as " + c.job + ".\nReplace it and remove that job from its queue?");
      EXPECT_EQ(ui.messages.boxes[0].style, static_cast<unsigned>(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2));
    }
    EXPECT_EQ(ui.messages.Texts(), asked);
    EXPECT_TRUE(ui.messages.warnings.empty());
    EXPECT_EQ(declined, c.answer == IDNO);
    if (!declined) {
      EXPECT_EQ(testing::TapeProgramId(Tape()), "1234");
      EXPECT_EQ(testing::ReadFileBytes(QueueFile()), c.after);
    } else {
      EXPECT_EQ(Tape(), "-P7 OTHER\r\n");
      EXPECT_EQ(testing::ReadFileBytes(QueueFile()), head + c.queue);
    }
  }
}

// A queued job names the nest's tape however it spells it, as the DNC
// server opens the job's tape by any of these spellings: the post asks,
// and Yes removes the job, so no machine asking for 00000002 is sent the
// nest's program. Its program number is the tape's own only under its
// tape, whatever the spelling.
TEST_F(QueueAndAuxiliaryTest, EverySpellingOfTheTapeInAQueuedJobIsAskedAbout) {
  const std::string prod = "c:\\nest\\USER\\PROD\\";
  install.Map("N:", install.driveC().string());
  std::filesystem::create_directory_symlink(TapeFolder().parent_path(), TapeFolder().parent_path().parent_path() / "link");
  struct Case {
    const char* what;
    std::string tape;  // the tape as job 00000002 names it
    bool same;
  } cases[] = {
      {"through ..", prod + "job1\\TAPE\\..\\TAPE\\PLATE7.TAP", true},
      {"through .", prod + "job1\\TAPE\\.\\PLATE7.TAP", true},
      {"a doubled separator", prod + "job1\\TAPE\\\\PLATE7.TAP", true},
      {"other letter case", "C:\\NEST\\user\\prod\\JOB1\\tape\\plate7.tap", true},
      {"another letter of the same folder", "n:\\nest\\USER\\PROD\\job1\\TAPE\\PLATE7.TAP", true},
      {"a link inside the share", prod + "link\\TAPE\\PLATE7.TAP", true},
      {"another tape", prod + "job1\\TAPE\\PLATE77.TAP", false},
  };
  const std::string head = "[System]\r\nFileVersion=0\r\n";
  const std::string own = "1234=" + prod + "job1\\TAPE\\PLATE7.TAP, 0\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string queued = "[Burny]\r\n00000002=" + c.tape + ", 0\r\n";
    testing::WriteFileBytes(QueueFile(), head + queued);
    testing::WriteFileBytes(TapeFolder() / "PLATE7.TAP", "-P2 HANGERS\r\n");
    auto check = Post();
    check->nestName = "plate7";
    check->BuildTapePath(header->drive, header->directory);
    check->output.toJobQueue = 1;
    check->settings.jobQName = "Burny";
    EXPECT_EQ(check->IsProgIDQueued("00000002"), c.same ? 0 : 1);
    ui.ForgetTold();
    ui.messages.answers = {IDYES};
    Finished("");
    if (c.same) {
      EXPECT_EQ(ui.messages.Texts(), std::vector<std::string>{"PLATE7.TAP is queued as job 00000002 for Burny.\n"
                                                              "Replace it and remove that job from its queue?"});
      EXPECT_EQ(testing::ReadFileBytes(QueueFile()), head + "[Burny]\r\n\r\n[RECORDER]\r\n" + own);
    } else {
      EXPECT_TRUE(ui.messages.Texts().empty());
      EXPECT_EQ(testing::ReadFileBytes(QueueFile()), head + queued + "\r\n[RECORDER]\r\n" + own);
    }
    EXPECT_EQ(testing::TapeProgramId(Tape()), "1234");
  }
}

// Three nests posted under one tape name for three machines, confirmed at
// one moment in processes of their own, round after round: one post writes
// the tape and its job, each other one is asked (and answers No), so every
// job naming the tape is the job of the nest the tape holds.
TEST_F(QueueAndAuxiliaryTest, PostsConfirmedAtOneMomentNeverBothWriteOneTape) {
  constexpr int kRounds = 20;
  WriteSection("");
  const std::vector<testing::NestPostOrder> orders = {{"M1", "7"}, {"M2", "8"}, {"M3", "9"}};
  const std::string tapePath = "c:\\nest\\USER\\PROD\\job1\\TAPE\\PLATE7.TAP";
  auto post = [&](const testing::NestPostOrder& order, const std::function<void()>& ready) {
    return testing::PostOrderThenEnd(header, ui, order, ready);
  };
  testing::PostersAtOnce posters(orders, post);
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    testing::WriteFileBytes(QueueFile(), "[System]\r\nFileVersion=1\r\n");
    std::filesystem::remove(TapeFolder() / "PLATE7.TAP");
    const std::vector<testing::PostEnd> ends = posters.Round();
    EXPECT_EQ(std::count(ends.begin(), ends.end(), testing::PostEnd::kWritten), 1);
    // On a loaded machine a post may find the job queue file in use past
    // the shared wait: it says so and writes nothing, as a post that is
    // asked and answers No.
    EXPECT_EQ(std::count(ends.begin(), ends.end(), testing::PostEnd::kAsked) +
                  std::count(ends.begin(), ends.end(), testing::PostEnd::kInUse),
              2);
    const std::string tapeId = testing::TapeProgramId(Tape());
    const std::vector<testing::QueuedJob> jobs = testing::JobsNamingTape(testing::ReadFileBytes(QueueFile()), tapePath);
    EXPECT_EQ(jobs.size(), 1u);
    for (const testing::QueuedJob& job : jobs) EXPECT_EQ(job.job, tapeId) << job.queue;
    if (HasFailure()) break;
  }
}

// On a drive whose every flush, of a file or a folder, takes 80 ms, as a
// busy network share's, 32 programmers confirming posts of their own tapes
// at one moment, round after round: each post either completes, its job
// queued once and its tape in place, or gives up waiting for the job queue
// file's lock within its time (32 posts one after another may hold it
// longer), tells that the file is in use, and leaves neither a job nor a
// tape. Nothing is half-written and no post ends without a word; the
// lock is held for the queue file's own flushes alone, so most complete.
TEST_F(QueueAndAuxiliaryTest, PostsAtOnceOnADriveOfSlowFlushesCompleteOrSayTheQueueIsInUse) {
  constexpr int kPosters = 32;
  constexpr int kRounds = 3;
  WriteSection("");
  std::vector<testing::NestPostOrder> orders;
  for (int i = 0; i < kPosters; ++i) orders.push_back({"M" + std::to_string(i % 4), std::to_string(100 + i)});
  auto post = [&](const testing::NestPostOrder& order, const std::function<void()>& ready) {
    header->name = "P" + order.programId + ".nst";
    return testing::PostOrderThenEnd(header, ui, order, ready);
  };
  WriteFaultPlan slowFlushes;
  slowFlushes.fileFlushMs = 80;
  slowFlushes.folderFlushMs = 80;
  ScopedWriteFaultPlan faults(slowFlushes);  // in every poster forked here
  testing::PostersAtOnce posters(orders, post);
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    testing::WriteFileBytes(QueueFile(), "[System]\r\nFileVersion=1\r\n");
    for (const testing::NestPostOrder& order : orders) std::filesystem::remove(TapeFolder() / ("P" + order.programId + ".TAP"));
    const std::vector<testing::PostEnd> ends = posters.Round();
    EXPECT_GT(std::count(ends.begin(), ends.end(), testing::PostEnd::kWritten), 0);
    const std::string queue = testing::ReadFileBytes(QueueFile());
    for (std::size_t i = 0; i < orders.size(); ++i) {
      const testing::NestPostOrder& order = orders[i];
      const std::string tapeName = "P" + order.programId + ".TAP";
      const std::string tapePath = "c:\\nest\\USER\\PROD\\job1\\TAPE\\" + tapeName;
      const std::vector<testing::QueuedJob> jobs = testing::JobsNamingTape(queue, tapePath);
      if (ends[i] == testing::PostEnd::kWritten) {
        ASSERT_EQ(jobs.size(), 1u) << tapePath;
        EXPECT_EQ(jobs[0].job, order.programId);
        EXPECT_EQ(testing::TapeProgramId(Tape(tapeName)), order.programId);
      } else {
        EXPECT_EQ(ends[i], testing::PostEnd::kInUse) << tapePath;
        EXPECT_TRUE(jobs.empty()) << tapePath;
        EXPECT_FALSE(std::filesystem::exists(TapeFolder() / tapeName)) << tapePath;
      }
    }
    if (HasFailure()) break;
  }
}

TEST_F(QueueAndAuxiliaryTest, TheAuxiliaryCopyLeavesOutTheFirstHeaderLineWhenAsked) {
  const std::string line1 = "-P1234 PLATE7 . RGT\r\n";
  const std::string line2 = "***  3000, 1500, 1\r\n";
  const std::string body = "G90\r\nX1\r\n";
  const std::string noHeader = "G90\r\nX1\r\n";
  struct Expect {
    std::string section, name, copy;
  };
  const Expect cases[] = {
      {"AuxFilePath=c:\\aux\r\n", "1234.TAP", line2 + body},
      {"AuxFilePath=c:\\aux\r\nAuxNoTapeHeader=0\r\nAuxUseProgID=0\r\nAuxFileExtension=.nc\r\n", "PLATE7.NC",
       line1 + line2 + body},
      {"AuxFilePath=c:\\aux\r\nNoTapeHeader=1\r\n", "1234.TAP", noHeader},
  };
  for (const Expect& c : cases) {
    SCOPED_TRACE(c.section);
    testing::WriteFileBytes(install.driveC() / "aux" / c.name, "an older copy that is longer than the new one\r\n");
    auto pp = Finished(c.section + "StartCode=G90\r\n");
    EXPECT_EQ(pp->CreateAuxiliaryTape(), 1);
    EXPECT_EQ(testing::ReadFileBytes(install.driveC() / "aux" / c.name), c.copy);
  }
}

TEST_F(QueueAndAuxiliaryTest, TheAuxiliaryCopyAsksAgainWhenItCannotBeMade) {
  auto pp = Finished("AuxFilePath=c:\\missing\r\n");
  ui.ForgetTold();
  ui.messages.answers = {IDRETRY, IDABORT};
  EXPECT_EQ(pp->CreateAuxiliaryTape(), 0);
  EXPECT_EQ(ui.Told(), (std::vector<std::string>(2, "Create Auxiliary Tape|Can't create file\nC:\\MISSING\\1234.TAP")));
  std::filesystem::remove(TapeFolder() / "PLATE7.TAP");
  ui.ForgetTold();
  EXPECT_EQ(pp->CreateAuxiliaryTape(), 0);
  EXPECT_EQ(ui.Told(), (std::vector<std::string>{
                          "Create Auxiliary Tape|Can't open file\nc:\\nest\\USER\\PROD\\job1\\TAPE\\PLATE7.TAP"}));
  auto none = Post("");
  EXPECT_EQ(none->CreateAuxiliaryTape(), 1) << "no auxiliary path: nothing to do";
}

}  // namespace
}  // namespace korv
