// The post box pass on fixture folders and the queue file conversion.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "jobqueue/manager/list_import_form.h"
#include "jobqueue/manager/post_box.h"
#include "jobqueue/manager/post_box_options_form.h"
#include "jobqueue/manager/queue_conversion.h"
#include "jobqueue/tests/manager/manager_fixture.h"
#include "platform/fs/file_lock.h"
#include "platform/testing/not_a_file.h"
#include "platform/testing/write_fault_sweep.h"
#include "platform/win/test_hooks.h"
#include "tapedir/avl_key_file.h"

namespace korv {
namespace {

using testing::WriteFileBytes;

TEST(PostBoxJobName, MachineRules) {
  PostBoxMachine padded;
  padded.form.numeric = true;
  padded.form.pad = true;
  PostBoxMachine plain;
  struct Case {
    const char* file;
    const PostBoxMachine* machine;
    int64_t max;
    const char* job;
  } cases[] = {
      {"1234.TAP", &padded, 99999999, "00001234"},
      {"A12.TAP", &padded, 99999999, ""},
      {"6000.NC", &padded, 5000, ""},
      {"123456789.TAP", &plain, 99999999, ""},
      {"x.tap", &plain, 99999999, "X"},
      {".tap", &plain, 99999999, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PostBoxJobName(c.file, *c.machine, c.max), c.job) << c.file;
}

using PostBoxTest = testing::ManagerFixture;

TEST_F(PostBoxTest, FilesBecomeJobsAndRefusedOnesStay) {
  auto box = c_ / "postbox";
  std::filesystem::create_directories(box / "BURNY");
  std::filesystem::create_directories(c_ / "cnc" / "laser");
  std::filesystem::create_directories(c_ / "laserbox");
  WriteFileBytes(box / "maclist.ini",
                 "[MachineList]\r\nMac1=BURNY\r\nMac2=c:\\laserbox\r\nMac3=MISSING\r\n"
                 "[BURNY]\r\nKorvalineDir=job7\r\nProgIDNumeric=1\r\nProgIDPad=1\r\n"
                 "[c:\\laserbox]\r\nKorvalineDir=c:\\cnc\\laser\r\nJobQName=Laser\r\n");
  WriteFileBytes(box / "BURNY" / "1234.TAP", "%1234\n");
  WriteFileBytes(box / "BURNY" / "A12.TAP", "%A12\n");
  WriteFileBytes(c_ / "laserbox" / "x.tap", "%x\n");
  // A device name on the data tree's Windows file servers.
  WriteFileBytes(c_ / "laserbox" / "con.tap", "%con\n");
  Queue("[System]\r\nFileVersion=1\r\n\r\n[Burny]\r\n");
  JobQueueConfig config;
  config.transactionLogging = -1;
  JobQueueStore store(config);
  ProcessPostBox(store, "c:\\postbox", nullptr);

  EXPECT_EQ(testing::ReadFileBytes(c_ / "vendrake" / "user" / "prod" / "job7" / "tape" / "1234.TAP"), "%1234\n");
  EXPECT_EQ(testing::ReadFileBytes(c_ / "cnc" / "laser" / "x.tap"), "%x\n");
  EXPECT_FALSE(std::filesystem::exists(box / "BURNY" / "1234.TAP"));
  EXPECT_TRUE(std::filesystem::exists(box / "BURNY" / "A12.TAP"));
  EXPECT_FALSE(std::filesystem::exists(c_ / "laserbox" / "x.tap"));
  EXPECT_TRUE(std::filesystem::exists(c_ / "laserbox" / "con.tap"));
  EXPECT_FALSE(std::filesystem::exists(c_ / "cnc" / "laser" / "con.tap"));
  EXPECT_EQ(QueueText(),
            "[System]\r\nFileVersion=1\r\n\r\n[BURNY]\r\n"
            "00001234=c:\\vendrake\\user\\prod\\job7\\tape\\1234.TAP, 0,261213093015\r\n\r\n"
            "[Laser]\r\nX=c:\\cnc\\laser\\x.tap, 0,261213093015\r\n")
      << QueueText();
  EXPECT_NE(LogText().find("(JQM) Processing Post Box Job,"), std::string::npos);
}

// A post box file is copied over its tape only while no queued job but its
// own names that tape, however the job's line spells it: a tape another
// job names keeps its program, the file stays in the post box and the log
// names the job. The file's own job, posted again, takes the new tape.
TEST_F(PostBoxTest, ATapeAnotherQueuedJobNamesIsNotReplaced) {
  auto box = c_ / "postbox";
  std::filesystem::create_directories(box / "BURNY");
  WriteFileBytes(box / "maclist.ini", "[MachineList]\r\nMac1=BURNY\r\n[BURNY]\r\nKorvalineDir=job7\r\n");
  const std::filesystem::path tape = c_ / "vendrake" / "user" / "prod" / "job7" / "tape" / "h.tap";
  JobQueueConfig config;
  config.transactionLogging = -1;
  JobQueueStore store(config);
  WriteFileBytes(logFile_, "");
  struct Case {
    const char* what;
    std::string queued;  // the queue file before the pass
    bool entered;
  } cases[] = {
      {"another job, through ..", "[Farley]\r\n7=c:\\vendrake\\user\\prod\\job8\\..\\job7\\tape\\H.TAP, 0\r\n",
       false},
      {"another number of its queue", "[BURNY]\r\nG=C:\\VENDRAKE\\USER\\PROD\\JOB7\\TAPE\\h.tap, 0\r\n", false},
      {"its own job", "[BURNY]\r\nH=c:\\vendrake\\user\\prod\\job7\\tape\\h.tap, 3\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = "[System]\r\nFileVersion=1\r\n\r\n" + c.queued;
    Queue(before);
    WriteFileBytes(tape, "%old\n");
    WriteFileBytes(box / "BURNY" / "h.tap", "%new\n");
    const size_t logged = LogText().size();
    ProcessPostBox(store, "c:\\postbox", nullptr);
    EXPECT_EQ(testing::ReadFileBytes(tape), c.entered ? "%new\n" : "%old\n");
    EXPECT_EQ(std::filesystem::exists(box / "BURNY" / "h.tap"), !c.entered);
    const std::string log = LogText().substr(logged);
    if (c.entered) {
      EXPECT_NE(QueueText().find("\r\nH=c:\\vendrake\\user\\prod\\job7\\tape\\h.tap, 0,"), std::string::npos);
    } else {
      EXPECT_EQ(QueueText(), before);
      EXPECT_NE(log.find("Post Box Job Not Entered, Tape File c:\\vendrake\\user\\prod\\job7\\tape\\h.tap Queued as job "),
                std::string::npos)
          << log;
    }
  }
}

// A machine's post box folder, and the folder its files are copied to, lie
// on the mapped drives, and never in the installation's system folder or
// the Windows folder: a file there stays where it is, as a file refused.
TEST_F(PostBoxTest, FoldersOffTheDrivesOrAmongTheSystemsFilesAreNotUsed) {
  auto box = c_ / "postbox";
  const std::filesystem::path system = c_ / "vendrake" / "system";
  const std::filesystem::path hostBox = tmp_.path() / "host:box";
  tmp_.Map("W:", win_.string());
  for (const char* machine : {"EVIL", "SYS", "WIN", "UP", "GOOD"}) std::filesystem::create_directories(box / machine);
  std::filesystem::create_directories(hostBox);
  std::filesystem::create_directories(c_ / "cnc" / "laser");
  WriteFileBytes(box / "maclist.ini",
                 "[MachineList]\r\nMac1=EVIL\r\nMac2=SYS\r\nMac3=WIN\r\nMac4=c:\\vendrake\\system\r\nMac5=" +
                     hostBox.string() + "\r\nMac6=..\\vendrake\\system\r\nMac7=UP\r\nMac8=GOOD\r\n"
                     "[EVIL]\r\nKorvalineDir=" + (tmp_.path() / "drop:").string() + "\r\n[SYS]\r\nKorvalineDir=c:\\vendrake\\system\r\n"
                     "[WIN]\r\nKorvalineDir=w:\\\r\n[UP]\r\nKorvalineDir=c:\\vendrake\\System\\..\\system\r\n"
                     "[c:\\vendrake\\system]\r\nKorvalineDir=c:\\cnc\\laser\r\n[" +
                     hostBox.string() + "]\r\nKorvalineDir=c:\\cnc\\laser\r\n"
                     "[..\\vendrake\\system]\r\nKorvalineDir=c:\\cnc\\laser\r\n"
                     "[GOOD]\r\nKorvalineDir=c:\\cnc\\laser\r\n");
  WriteFileBytes(box / "EVIL" / "EVIL.TAP", "%evil\n");
  WriteFileBytes(box / "SYS" / "nest.ini", "[replaced]\n");
  WriteFileBytes(box / "WIN" / "drives.map", "C:=/\n");
  WriteFileBytes(box / "UP" / "x.tap", "%x\n");
  WriteFileBytes(hostBox / "h.tap", "%h\n");
  WriteFileBytes(system / "nest.ini", "[kept]\n");
  WriteFileBytes(box / "GOOD" / "g.tap", "%g\n");
  Queue("[System]\r\nFileVersion=1\r\n");
  const std::string driveMap = testing::ReadFileBytes(win_ / "drives.map");
  JobQueueStore store(JobQueueConfig{});
  ProcessPostBox(store, "c:\\postbox", nullptr);

  EXPECT_EQ(testing::ReadFileBytes(c_ / "cnc" / "laser" / "g.tap"), "%g\n");
  EXPECT_EQ(QueueText(), "[System]\r\nFileVersion=1\r\n\r\n[GOOD]\r\nG=c:\\cnc\\laser\\g.tap, 0,261213093015\r\n");
  for (const std::filesystem::path& stays :
       {box / "EVIL" / "EVIL.TAP", box / "SYS" / "nest.ini", box / "WIN" / "drives.map", box / "UP" / "x.tap",
        hostBox / "h.tap", system / "nest.ini", system / "jobqueue.dat"}) {
    EXPECT_TRUE(std::filesystem::exists(stays)) << stays;
  }
  EXPECT_EQ(testing::ReadFileBytes(system / "nest.ini"), "[kept]\n");
  EXPECT_EQ(testing::ReadFileBytes(win_ / "drives.map"), driveMap);
  EXPECT_FALSE(std::filesystem::exists(system / "x.tap"));
  for (const auto& entry : std::filesystem::directory_iterator(tmp_.path())) {
    EXPECT_EQ(entry.path().filename().string().find("drop"), std::string::npos) << entry.path();
  }
  for (const char* name : {"EVIL.TAP", "nest.ini", "drives.map", "x.tap", "h.tap", "jobqueue.dat"}) {
    EXPECT_FALSE(std::filesystem::exists(c_ / "cnc" / "laser" / name)) << name;
  }
}

TEST(QueueConversion, Version0TextKeepsTheQueuesAndStampsTheJobs) {
  const std::string input =
      "[System]\r\nFileVersion=0\r\n\r\n[Burny]\r\n"
      "J1=c:\\vendrake\\user\\prod\\D1\\tape\\a.tap, 0\r\n"
      "J2=d:\\nest\\user\\c1\\tape\\f3.tap, 2,NAME3\r\n"
      "; a comment\r\n\r\n[Old]\r\nJ9=c:\\x.tap, 0\r\n";
  EXPECT_EQ(ConvertVersion0Text(input, {"Burny", "Laser"}, "261213093015", nullptr),
            "[Burny]\r\n"
            "J1=c:\\vendrake\\user\\prod\\D1\\tape\\a.tap, 0,261213093015\r\n"
            "J2=d:\\nest\\user\\c1\\tape\\f3.tap, 2,261213093015,NAME3\r\n"
            "\r\n");
}

// A conversion cut short by an older version of this program left stamped
// lines in a file without its version: a line that has its stamp keeps it
// and gets no second one, which would read as its AVL name.
TEST(QueueConversion, ALineThatHasItsStampIsNotStampedAgain) {
  struct Case {
    const char* line;
    const char* converted;
  } cases[] = {
      {"J1=c:\\x\\tape\\a.tap, 0", "J1=c:\\x\\tape\\a.tap, 0,261213093015"},
      {"J1=c:\\x\\tape\\a.tap, 0,261212080000", "J1=c:\\x\\tape\\a.tap, 0,261212080000"},
      {"J1=c:\\x\\tape\\a.tap, 0, 261212080000", "J1=c:\\x\\tape\\a.tap, 0, 261212080000"},
      {"J2=d:\\nest\\user\\c1\\tape\\f3.tap, 2,NAME3", "J2=d:\\nest\\user\\c1\\tape\\f3.tap, 2,261213093015,NAME3"},
      {"J2=d:\\nest\\user\\c1\\tape\\f3.tap, 2,261212080000,NAME3",
       "J2=d:\\nest\\user\\c1\\tape\\f3.tap, 2,261212080000,NAME3"},
      // Not twelve digits: an AVL name, not a stamp.
      {"J3=d:\\nest\\user\\c1\\tape\\f4.tap, 2,12345", "J3=d:\\nest\\user\\c1\\tape\\f4.tap, 2,261213093015,12345"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ConvertVersion0Text(std::string("[Burny]\r\n") + c.line + "\r\n", {"Burny"}, "261213093015", nullptr),
              std::string("[Burny]\r\n") + c.converted + "\r\n");
  }
}

using ConversionStartTest = testing::ManagerFixture;

// The converted jobs and their version are one replacement of the file:
// whatever step of it fails or is killed, the file is version 0 as it was
// or version 1 converted, and a failure ends the start-up with its message.
TEST_F(ConversionStartTest, TheConversionLeavesVersion0OrVersion1WhateverStepFails) {
  Settings("[QueueNames]\r\nBurny=1\r\nLaser=1\r\n");
  const std::string version0 = testing::ReadFileBytes(testing::TestDataPath("jobqueue/version0.dat"));
  const std::string version1 = testing::ReadFileBytes(testing::TestDataPath("jobqueue/version0_converted.dat"));
  // Each try is a fresh start of the program, also after one that ended.
  auto startManager = [&] {
    form_.reset();
    if (Ended()) {
      RunForms();
      app_.editor.reset();
      static char name[] = "ibrant_test";
      static char* argv[] = {name, nullptr};
      InitForms(1, argv, "ibrant_test");
    }
    const size_t boxes = ShownMessageBoxes().size();
    Start();
    if (!Ended()) return true;
    EXPECT_EQ(ShownMessageBoxes().size(), boxes + 1);
    if (ShownMessageBoxes().size() > boxes) {
      EXPECT_EQ(ShownMessageBoxes().back().text, "JOBQUEUE CONVERSION: Fatal File I/O Error!, Process Terminated.");
    }
    return false;
  };
  testing::SharedFileWriter writer;
  writer.name = "job queue conversion at the manager's start";
  writer.folder = queueFile_.parent_path();
  writer.writeOld = [&] { Queue(version0); };
  writer.writeNew = startManager;
  writer.load = [&] {
    const std::string now = QueueText();
    return now == version0 ? testing::FoundVersion::kOld
           : now == version1 ? testing::FoundVersion::kNew
                             : testing::FoundVersion::kNeither;
  };
  const testing::WriteFaultFigures figures = testing::SweepWriteFaults(writer);
  EXPECT_EQ(figures.steps, 6);
  EXPECT_EQ(figures.faults, 0);
  // The start after a failed one converts the file once: no second stamp.
  Queue(version0);
  ASSERT_TRUE(startManager());
  ASSERT_TRUE(startManager());
  EXPECT_EQ(QueueText(), version1);
}

// A second manager that found version 0 and waited for the file while the
// first converted it leaves the converted file as it is.
TEST_F(ConversionStartTest, AFileConvertedMeanwhileIsLeftAsItIs) {
  const std::string version1 = "[Burny]\r\nJ1=c:\\x.tap, 0,261212080000\r\n[Other]\r\nJ2=c:\\y.tap, 0,261212080000\r\n"
                               "\r\n[System]\r\nFileVersion=1\r\n";
  Queue(version1);
  EXPECT_TRUE(ConvertVersion0File("c:\\vendrake\\system\\jobqueue.dat", {"Burny"}, "261213093015", {}));
  EXPECT_EQ(QueueText(), version1);
}

TEST_F(ConversionStartTest, StartUpConvertsAVersion0File) {
  Settings("[QueueNames]\r\nBurny=1\r\nLaser=1\r\n");
  Queue("[System]\r\n\r\n[Burny]\r\nJ1=c:\\vendrake\\user\\prod\\job7\\tape\\a.tap, 0\r\n[Old]\r\nJ9=c:\\x.tap, 0\r\n");
  Start();
  EXPECT_EQ(QueueText(),
            "[Burny]\r\nJ1=c:\\vendrake\\user\\prod\\job7\\tape\\a.tap, 0,261213093015\r\n\r\n\r\n"
            "[System]\r\nFileVersion=1\r\n")
      << QueueText();
  EXPECT_EQ(form_->lstJobs.ListCount(), 1);
  EXPECT_TRUE(driver_.Failures().empty());
}

TEST_F(ConversionStartTest, Version0FileMatchesItsGoldenConversion) {
  // Sections [System], [Burny] and [Old]; the manager's queues are Burny and Laser.
  Settings("[QueueNames]\r\nBurny=1\r\nLaser=1\r\n");
  Queue(testing::ReadFileBytes(testing::TestDataPath("jobqueue/version0.dat")));
  Start();
  EXPECT_EQ(QueueText(), testing::ReadFileBytes(testing::TestDataPath("jobqueue/version0_converted.dat")))
      << QueueText();
  EXPECT_TRUE(form_->Visible());
}

TEST_F(ConversionStartTest, AMissingFileBecomesAnEmptyVersion1File) {
  Settings("[QueueNames]\r\nBurny=1\r\n");
  Start();
  EXPECT_EQ(QueueText(), "\r\n[System]\r\nFileVersion=1\r\n") << QueueText();
}

// A job queue file another program is updating is waited for as long as
// every shared file is; the conversion then fails (the start-up says so)
// and the file stays as it was.
TEST_F(ConversionStartTest, ABusyFileIsNotConvertedAfterTheSharedWait) {
  const std::string version0 = "[System]\r\n\r\n[Burny]\r\nJ1=c:\\x.tap, 0\r\n";
  Queue(version0);
  std::future<bool> run;
  FileLock other;
  ASSERT_EQ(other.TryAcquire(queueFile_), LockState::kAcquired);
  const auto start = std::chrono::steady_clock::now();
  run = std::async(std::launch::async, [] {
    return ConvertVersion0File("c:\\vendrake\\system\\jobqueue.dat", {"Burny"}, "261213093015", {});
  });
  ASSERT_EQ(run.wait_for(std::chrono::milliseconds(kSharedFileLockWaitMs + 20000)), std::future_status::ready);
  EXPECT_FALSE(run.get());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kSharedFileLockWaitMs));
  EXPECT_EQ(QueueText(), version0);
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

using testing::WriteFileBytes;

// The post box pass on the main window's timer, with the clock stepped.
class PostBoxTimerTest : public testing::ManagerFixture {
 protected:
  void StartWithInterval(const std::string& interval) {
    Settings("[JobQueue]\r\nPostBoxEnabled=True\r\n[PostBox]\r\nPathToPostBox=c:\\postbox\r\nCheckInterval=" +
             interval + "\r\n[QueueNames]\r\nBurny=1\r\n");
    Queue("[System]\r\nFileVersion=1\r\n\r\n[Burny]\r\n");
    std::filesystem::create_directories(box_ / "BURNY");
    WriteFileBytes(box_ / "maclist.ini", "[MachineList]\r\nMac1=BURNY\r\n[BURNY]\r\nKorvalineDir=job7\r\nJobQName=Burny\r\n");
    Drop("77.tap");
    Start();
  }
  void Drop(const std::string& name) { WriteFileBytes(box_ / "BURNY" / name, "%\r\n"); }
  bool Waiting(const std::string& name) { return std::filesystem::exists(box_ / "BURNY" / name); }
  std::filesystem::path box_ = c_ / "postbox";
};

TEST_F(PostBoxTimerTest, ThePassRunsEveryCheckIntervalMinutes) {
  StartWithInterval("2");
  EXPECT_TRUE(form_->cmdOptions.Visible());
  EXPECT_TRUE(form_->UpdateTimer.Enabled());
  driver_.StepClock(60000);
  EXPECT_TRUE(Waiting("77.tap"));
  driver_.StepClock(60000);
  EXPECT_FALSE(Waiting("77.tap"));
  EXPECT_NE(QueueText().find("77=c:\\vendrake\\user\\prod\\job7\\tape\\77.tap, 0,"), std::string::npos) << QueueText();
  // The list is read again only on request.
  EXPECT_EQ(LineOf("77"), -1);
  driver_.Press(form_->cmdUpdate);
  EXPECT_GE(LineOf("77"), 0);
  EXPECT_TRUE(form_->cmdUpdate.Enabled());
}

TEST_F(PostBoxTimerTest, AnIntervalOfZeroNeverRunsThePass) {
  StartWithInterval("0");
  driver_.StepClock(5 * 60000);
  EXPECT_TRUE(Waiting("77.tap"));
}

TEST_F(PostBoxTimerTest, TheOptionsDialogRefusesBadIntervalsAndRestartsTheTimer) {
  StartWithInterval("2");
  driver_.StepClock(120000);  // the first pass, the countdown back at 2
  EXPECT_FALSE(Waiting("77.tap"));
  driver_.StepClock(30000);
  Drop("78.tap");
  unsigned beeps = BeepCount();
  driver_.ScriptForm("frmPostBoxOptions", [&](Form& f) {
    auto& options = static_cast<FrmPostBoxOptions&>(f);
    EXPECT_EQ(f.Caption(), "Post Box Options");
    EXPECT_EQ(options.txtCheckInterval.Text(), "2");
    for (const char* refused : {"0", "1000"}) {
      driver_.SetText(options.txtCheckInterval, refused);
      driver_.Press(options.cmdOK);
      EXPECT_TRUE(f.Visible()) << refused;
    }
    EXPECT_EQ(BeepCount(), beeps + 2);
    driver_.SetText(options.txtCheckInterval, "1");
    driver_.Press(options.cmdOK);
    EXPECT_FALSE(f.Visible());
  });
  driver_.Press(form_->cmdOptions);
  EXPECT_NE(SettingsText().find("CheckInterval=1\r\n"), std::string::npos) << SettingsText();
  // A new minute began with the OK: the timer's ticks now fall 60 s and
  // 120 s after it, and the countdown of 2 runs out at the second.
  driver_.StepClock(95000);
  EXPECT_TRUE(Waiting("78.tap"));
  driver_.StepClock(30000);
  EXPECT_FALSE(Waiting("78.tap"));
  EXPECT_TRUE(driver_.Failures().empty());
}

using ConversionRefusedTest = testing::ManagerFixture;

TEST_F(ConversionRefusedTest, ANewerOrUnknownVersionStopsTheProgram) {
  struct Case {
    const char* version;
    const char* message;
  } cases[] = {
      {"2", "JOBQUEUE VERSION: Cannot convert to an earlier version!"},
      {"0.5", "JOBQUEUE VERSION: Unsupported version!"},
  };
  Settings("[QueueNames]\r\nBurny=1\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const std::string queue = std::string("[System]\r\nFileVersion=") + c.version + "\r\n\r\n[Burny]\r\nJ1=c:\\a.tap, 0\r\n";
    Queue(queue);
    size_t before = ShownMessageBoxes().size();
    ScriptMessageBoxAnswer(kAnswerOk);
    Start();
    ASSERT_EQ(ShownMessageBoxes().size(), before + 1);
    EXPECT_EQ(ShownMessageBoxes().back().text, c.message);
    EXPECT_EQ(ShownMessageBoxes().back().type & kMsgCritical, static_cast<unsigned>(kMsgCritical));
    EXPECT_TRUE(Ended());
    EXPECT_EQ(QueueText(), queue);
    // The next start runs on a fresh runtime.
    form_.reset();
    RunForms();
    static char name[] = "ibrant_test";
    static char* argv[] = {name, nullptr};
    InitForms(1, argv, "ibrant_test");
    app_.closed = false;
  }
}

// The older job list of the AVL data tree, in its fixed columns.
std::string ListLine(const std::string& directory, const std::string& avlName, const std::string& job, char sent) {
  auto pad = [](const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); };
  return "C  " + pad(directory, 12) + pad(avlName, 14) + std::string(22, ' ') + pad(job, 14) + std::string(13, ' ') +
         sent;
}

void MakeKeyFile(const std::filesystem::path& path, const std::string& name, int number) {
  std::filesystem::create_directories(path.parent_path());
  AvlKeyEngine engine;
  AvlKeyRequest r;
  AvlKeyBuffers b;
  b.PathBuffer = path.string();
  b.TypeBuffer = "U";
  r.Op = kAvlCreate;
  r.ValueWord = 14;
  r.RecordWord = 1;
  engine.Run(r, b);
  r = AvlKeyRequest{};
  r.Op = kAvlOpen;
  engine.Run(r, b);
  r = AvlKeyRequest{};
  r.Op = kAvlInsert;
  r.LengthWord = number;
  b.DataBuffer = name;
  engine.Run(r, b);
  r = AvlKeyRequest{};
  r.Op = kAvlClose;
  engine.Run(r, b);
}

using ListImportTest = testing::ManagerFixture;

TEST_F(ListImportTest, TheHiddenEntryImportsEveryJobOfTheOlderList) {
  Settings("[QueueNames]\r\nBurny=1\r\nLaser=1\r\n");
  Queue("[System]\r\nFileVersion=1\r\n\r\n[Burny]\r\n");
  MakeKeyFile(c_ / "nest" / "user" / "OLD" / "tape" / "avlkey.tap", "BRACKET", 17);
  // No empty line after the last job: the import ends at the end of the file.
  WriteFileBytes(c_ / "nest" / "jobqueue.lst",
                 "KORVALINE JOB QUEUE\r\n\r\n" + std::string(23, ' ') + "Laser\r\n-\r\n-\r\n-\r\n" +
                     ListLine("OLD", "BRACKET", "J100", 'N') + "\r\n" + ListLine("OLD", "NOPE", "J200", 'Y'));
  Start();
  driver_.Type(" CONVERT");
  driver_.ScriptForm("frmJobQConvert", [&](Form& f) {
    auto& dialog = static_cast<FrmJobQConvert&>(f);
    EXPECT_EQ(f.Caption(), "Convert DOS Korvaline Job Queue");
    EXPECT_EQ(dialog.txtListFile.Text(), "c:\\nest\\jobqueue.lst");
    ScriptMessageBoxAnswer(kAnswerOk);  // the library's box for the unknown name
    driver_.Press(dialog.Convert);
    EXPECT_EQ(dialog.lblJobQueue.Caption(), "Laser");
    EXPECT_EQ(dialog.lblJobName.Caption(), "J200");
    EXPECT_EQ(dialog.lblTapeName.Caption(), "FAILED!!");
    EXPECT_EQ(dialog.lblTransmitted.Caption(), "1");
    EXPECT_EQ(dialog.Convert.Caption(), "Convert");
    EXPECT_TRUE(dialog.Convert.Enabled());
    driver_.Press(dialog.Cancel);
  });
  driver_.DoubleClick(*form_, 60, 60);
  const std::string queue = QueueText();
  EXPECT_NE(queue.find("[Laser]\r\nJ100=C:\\nest\\user\\OLD\\tape\\F17.TAP, 0,261213093015,BRACKET\r\n"
                       "J200=C:\\nest\\user\\OLD\\tape\\FAILED!!, 1,261213093015,NOPE\r\n"),
            std::string::npos)
      << queue;

  // A double click stands for the blank: CONVERT and a second double click.
  driver_.DoubleClick(*form_, 60, 60);
  driver_.Type("CONVERT");
  driver_.ScriptForm("frmJobQConvert", [&](Form& f) { driver_.Press(static_cast<FrmJobQConvert&>(f).Cancel); });
  driver_.DoubleClick(*form_, 60, 60);
  for (const std::string& f : driver_.Failures()) ADD_FAILURE() << f;
}

// A job the import cannot write ends the import there, with a box naming
// it; the jobs before it stay entered, none after it is tried.
TEST_F(ListImportTest, AJobThatCannotBeWrittenEndsTheImportWithABox) {
  Settings("[QueueNames]\r\nBurny=1\r\nLaser=1\r\n");
  Queue("[System]\r\nFileVersion=1\r\n\r\n[Burny]\r\n");
  MakeKeyFile(c_ / "nest" / "user" / "OLD" / "tape" / "avlkey.tap", "BRACKET", 17);
  WriteFileBytes(c_ / "nest" / "jobqueue.lst",
                 "KORVALINE JOB QUEUE\r\n\r\n" + std::string(23, ' ') + "Laser\r\n-\r\n-\r\n-\r\n" +
                     ListLine("OLD", "BRACKET", "J100", 'N') + "\r\n" + ListLine("OLD", "BRACKET", "J200", 'N') +
                     "\r\n");
  Start();
  app_.store->ini().SetBusyWaitMs(1);
  const std::string before = QueueText();
  FileLock other;
  ASSERT_EQ(other.TryAcquire(queueFile_), LockState::kAcquired);
  driver_.Type(" CONVERT");
  driver_.ScriptForm("frmJobQConvert", [&](Form& f) {
    auto& dialog = static_cast<FrmJobQConvert&>(f);
    ScriptMessageBoxAnswer(kAnswerOk);
    driver_.Press(dialog.Convert);
    EXPECT_EQ(dialog.lblJobName.Caption(), "J100") << "the import ended at the first job";
    EXPECT_TRUE(dialog.Convert.Enabled());
    driver_.Press(dialog.Cancel);
  });
  driver_.DoubleClick(*form_, 60, 60);
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(ShownMessageBoxes().back().text, "Job J100 Not Stored - Job Queue File Can Not Be Updated\n" +
                                                app_.store->jobQueueFile() + ": in use by another program");
  EXPECT_EQ(ShownMessageBoxes().back().caption, "Job Queue Manager - 3.01");
  EXPECT_EQ(QueueText(), before);
  for (const std::string& f : driver_.Failures()) ADD_FAILURE() << f;
}

// A list that is no file (a named pipe, a device, a folder) or cannot be
// read whole ends the import at once, as a missing list does: no job is
// entered from it, and the buttons come back.
TEST_F(ListImportTest, AListThatCannotBeReadWholeEntersNoJob) {
  Settings("[QueueNames]\r\nBurny=1\r\nLaser=1\r\n");
  Queue("[System]\r\nFileVersion=1\r\n\r\n[Burny]\r\n");
  const std::filesystem::path list = c_ / "nest" / "jobqueue.lst";
  Start();
  const std::string before = QueueText();
  for (const testing::FileStandIn& stand : testing::FileStandIns()) {
    SCOPED_TRACE(stand.name);
    stand.place(list);
    driver_.Type(" CONVERT");
    driver_.ScriptForm("frmJobQConvert", [&](Form& f) {
      auto& dialog = static_cast<FrmJobQConvert&>(f);
      EXPECT_FALSE(testing::WaitedOnPipe(list, [&] { driver_.Press(dialog.Convert); }));
      EXPECT_EQ(dialog.lblJobName.Caption(), "");
      EXPECT_TRUE(dialog.Convert.Enabled());
      EXPECT_EQ(dialog.Convert.Caption(), "Convert");
      driver_.Press(dialog.Cancel);
    });
    driver_.DoubleClick(*form_, 60, 60);
    EXPECT_EQ(QueueText(), before);
  }
  for (const std::string& f : driver_.Failures()) ADD_FAILURE() << f;
}

}  // namespace
}  // namespace korv
