#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <set>

#include "dnc/tests/core/descriptor_squeeze.h"
#include "dnc/tests/core/dnc_fixture.h"
#include "platform/profile/profile.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/file_lock.h"
#include "platform/fs/write_faults.h"
#include "platform/testing/stderr_capture.h"
#include "platform/testing/write_fault_sweep.h"
#include "platform/text/c_locale.h"

namespace korv::dnctest {
namespace {

const std::string kEot(1, '\x04');
const std::string kQueueHead = "[System]\r\nFileVersion=1\r\n[Burny]\r\n";

// A single-mode server on a pty, uploads into ...\user\prod\UPL\tape.
class ServingTest : public DncFixture {
 protected:
  void Start(const std::string& extraSettings = "") {
    master_ = MakePty(1);
    WriteSettings("[JobQueue]\r\nTransactionLogging=-1\r\nUpLoadDirectory=UPL\r\n[Comms]\r\nCommPort=1\r\n"
                  "Settings=9600,N,8,1\r\n" + extraSettings);
    ASSERT_TRUE(Load());
    ASSERT_TRUE(server_->OpenSerialLine(0));
    server_->Start();
  }
  // The machine's whole dialogue: sends `request`, collects until the port
  // is free again and, when the server had anything to send, until its EOT
  // came: the pty hands bytes over in its own time, after the server wrote
  // them.
  std::string Dialogue(const std::string& request, int limitMs = 20000, int stepMs = 10) {
    const int before = host_.activations;
    const int outputs = host_.outputs;
    WritePeer(master_, request);
    std::string got;
    StepUntil(
        [&] {
          got += DrainPeer(master_);
          return host_.activations > before && server_->state().ActiveCount == 0 &&
                 (host_.outputs == outputs || (!got.empty() && got.back() == kEot[0]));
        },
        limitMs, stepMs);
    return got;
  }
  std::string JobQueue() { return testing::ReadFileBytes(DriveC() / "vendrake" / "system" / "jobqueue.dat"); }
  std::set<std::string> Tree() {
    std::set<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_.path())) files.insert(e.path().string());
    return files;
  }
  std::filesystem::path Stub(const std::string& name, const std::string& body) {
    std::filesystem::path path = dir_.path() / name;
    testing::WriteFileBytes(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
    return path;
  }
  int master_ = -1;
};

TEST_F(ServingTest, DownloadsAreCountedAndStampedWhenTheirTapeOpens) {
  struct Case {
    const char* job;
    const char* value;
    bool tape;
    const char* stamped;  // nullptr: the value stays as it was
    const char* logged;
  } cases[] = {
      {"123", "c:\\x\\tape\\123.tap, 4,100101120000", true, "c:\\x\\tape\\123.tap, 5,110105080910",
       "Sent Program 123"},
      {"124", "c:\\x\\tape\\123.tap, 9,100101120000,AVL NAME", true, "c:\\x\\tape\\123.tap, 10,STAMP,AVL NAME",
       "Sent Program 124"},
      {"125", "c:\\x\\tape\\gone.tap, 4,100101120000", false, nullptr, "File Error Opening Job.. Burny/125"},
      // Counts no 32-bit number holds are read as its nearest limit, as the
      // C runtime gives them, and counted on from there: never wrapped.
      {"126", "c:\\x\\tape\\123.tap, 99999999999999999999,100101120000", true,
       "c:\\x\\tape\\123.tap, 2147483648,STAMP", "Sent Program 126"},
      {"127", "c:\\x\\tape\\123.tap,-99999999999999999999,100101120000", true,
       "c:\\x\\tape\\123.tap,-2147483647,STAMP", "Sent Program 127"},
      {"128", "c:\\x\\tape\\123.tap, 1.7e38,100101120000", true, "c:\\x\\tape\\123.tap, 2,STAMP",
       "Sent Program 128"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    WriteJobQueue(kQueueHead + c.job + "=" + c.value + "\r\n");
    WriteTape("x/tape/123.tap", "N1\r\n");
    if (master_ < 0) Start();
    LocalDateTime t = clock_.Local();
    char stampNow[16];
    std::snprintf(stampNow, sizeof stampNow, "%02d%02d%02d%02d%02d%02d", t.year % 100, t.month, t.day, t.hour, t.minute,
                  t.second);
    std::string got = Dialogue(std::string("DOWNLOAD PROGRAM ") + c.job + "\r");
    EXPECT_EQ(got, c.tape ? "N1\r\n" + kEot : kEot);
    std::string stamped = c.stamped ? c.stamped : c.value;
    if (size_t at = stamped.find("STAMP"); at != std::string::npos) stamped.replace(at, 5, stampNow);
    EXPECT_EQ(JobQueue(), kQueueHead + c.job + "=" + stamped + "\r\n");
    EXPECT_NE(LogBytes().find(std::string("P_Port:001 (Burny) ") + c.logged + "\r\n"), std::string::npos) << LogBytes();
  }
  // Not in the queue: nothing written; a blank name never looks anything up.
  const std::string before = JobQueue();
  EXPECT_EQ(Dialogue("DOWNLOAD PROGRAM 999\r"), kEot);
  EXPECT_EQ(Dialogue("DOWNLOAD PROGRAM   \r"), kEot);
  EXPECT_EQ(JobQueue(), before);
  EXPECT_NE(LogBytes().find("P_Port:001 (Burny) Program Not in Queue.. Burny/999\r\n"), std::string::npos);
  EXPECT_NE(LogBytes().find("P_Port:001 (Burny) Program Not in Queue.. Burny/\r\n"), std::string::npos);
}

// A job line may hold any text. Only a regular file at a drive path is
// sent; anything else is refused as a tape that does not open: the same
// line in the log, nothing sent, the job not stamped, and the server free
// for the next request (a pipe would have held it in its open for good).
// What stands at a drive path instead of a tape is said before that line,
// with what to do.
TEST_F(ServingTest, OnlyARegularFileAtADrivePathIsSent) {
  const std::filesystem::path tapes = DriveC() / "x" / "tape";
  WriteTape("x/tape/123.tap", "N1\r\n");
  ASSERT_EQ(mkfifo((tapes / "PIPE.TAP").c_str(), 0600), 0);
  std::filesystem::create_directory(tapes / "DIR.TAP");
  // The server's own folder holds a file a relative path would name.
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  testing::WriteFileBytes(dir_.path() / "SECRET.TAP", "SECRET\r\n");
  const std::string queue = kQueueHead + "PASSWD=/etc/passwd, 0,260101120000\r\n" +
                            "HOST=" + (tapes / "123.tap").string() + ", 0,260101120000\r\n" +
                            "REL=SECRET.TAP, 0,260101120000\r\n" + "DRIVEREL=c:SECRET.TAP, 0,260101120000\r\n" +
                            "UNMAPPED=q:\\x\\tape\\123.tap, 0,260101120000\r\n" +
                            "PIPE=c:\\x\\tape\\PIPE.TAP, 0,260101120000\r\n" +
                            "ZERO=/dev/zero, 0,260101120000\r\n" + "DIR=c:\\x\\tape\\DIR.TAP, 0,260101120000\r\n" +
                            "GOOD=c:\\x\\tape\\123.tap, 0,260101120000\r\n";
  WriteJobQueue(queue);
  Start("[TapeFilters]\r\nDownloadPort001=" + Stub("filter.sh", "echo ran > '" + (dir_.path() / "ran").string() + "'\n").string() + "\r\n");
  const struct {
    const char* job;
    std::string said;  // the reason logged, or empty for none
  } cases[] = {
      {"PASSWD", ""},
      {"HOST", ""},
      {"REL", ""},
      {"DRIVEREL", ""},
      {"UNMAPPED", ""},
      {"PIPE", (tapes / "PIPE.TAP").string() + ": it is a named pipe, not a plain file: remove it, then try again"},
      {"ZERO", ""},
      {"DIR", (tapes / "DIR.TAP").string() + ": it is a folder, not a plain file: remove it, then try again"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.job);
    const size_t logged = LogBytes().size();
    EXPECT_EQ(Dialogue(std::string("DOWNLOAD PROGRAM ") + c.job + "\r"), kEot);
    const std::string log = LogBytes().substr(logged);
    EXPECT_NE(log.find(std::string("P_Port:001 (Burny) File Error Opening Job.. Burny/") + c.job + "\r\n"),
              std::string::npos)
        << log;
    if (c.said.empty()) {
      EXPECT_EQ(log.find("(GetProgram)"), std::string::npos) << log;
    } else {
      EXPECT_NE(log.find("(GetProgram) Error #75: " + c.said + "\r\n"), std::string::npos) << log;
    }
    EXPECT_EQ(log.find("Sent Program"), std::string::npos) << log;
  }
  EXPECT_EQ(JobQueue(), queue);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "ran")) << "the filter was given no such tape";
  std::filesystem::current_path(here);
}

// Another user of the drive puts a link where the server reads a tape: at
// the tape's name or in place of a folder on its way. One that leads off
// the drive, to a file of the server's user's own, is never read: nothing
// is sent, the job is not stamped, and the log names the link, where it
// leads and what to do. One that stays on the drive is followed.
TEST_F(ServingTest, ATapeIsReadThroughALinkOnlyInsideTheDrive) {
  const std::filesystem::path x = DriveC() / "x";
  const std::filesystem::path away = dir_.path() / "away";
  const std::filesystem::path y = DriveC() / "y";
  const std::filesystem::path tape = x / "tape" / "123.tap";
  const struct {
    const char* name;
    std::filesystem::path at;      // where the link stands
    std::filesystem::path target;  // what it holds
    std::string said;              // the reason logged, or empty when the tape is sent
  } cases[] = {
      {"a link off the drive at the tape's name", tape, away / "tape" / "123.tap",
       tape.string() + ": it is a link to " + (away / "tape" / "123.tap").string() +
           ", which leads off the drive: remove it, then try again"},
      {"a link off the drive at the folder x", x, away,
       tape.string() + ": its folder " + x.string() + " is a link to " + away.string() +
           ", which leads off the drive: remove the link, then try again"},
      {"a link off the drive at the folder tape", x / "tape", away / "tape",
       tape.string() + ": its folder " + (x / "tape").string() + " is a link to " + (away / "tape").string() +
           ", which leads off the drive: remove the link, then try again"},
      {"a relative link off the drive at the folder tape", x / "tape", "../../away/tape",
       tape.string() + ": its folder " + (x / "tape").string() +
           " is a link to ../../away/tape, which leads off the drive: remove the link, then try again"},
      {"a link inside the drive at the tape's name", tape, "../../y/tape/123.tap", ""},
      {"a link inside the drive at the folder tape", x / "tape", y / "tape", ""},
  };
  const std::string queue = kQueueHead + "123=c:\\x\\tape\\123.tap, 0,\r\n";
  std::filesystem::create_directories(away / "tape");
  std::filesystem::create_directories(y / "tape");
  testing::WriteFileBytes(away / "tape" / "123.tap", "SECRET\r\n");
  testing::WriteFileBytes(y / "tape" / "123.tap", "N1\r\n");
  WriteJobQueue(queue);
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(x);
    std::filesystem::create_directories(x / "tape");
    std::filesystem::remove_all(c.at);
    std::filesystem::create_symlink(c.target, c.at);
    WriteJobQueue(queue);
    const size_t logged = LogBytes().size();
    const std::string sent = Dialogue("DOWNLOAD PROGRAM 123\r");
    const std::string log = LogBytes().substr(logged);
    EXPECT_EQ(sent.find("SECRET"), std::string::npos) << sent;
    if (c.said.empty()) {
      EXPECT_EQ(sent, "N1\r\n" + kEot);
      EXPECT_NE(JobQueue(), queue) << "stamped";
    } else {
      EXPECT_EQ(sent, kEot);
      EXPECT_EQ(JobQueue(), queue);
      EXPECT_NE(log.find("(GetProgram) Error #75: " + c.said + "\r\n"), std::string::npos) << log;
      EXPECT_NE(log.find("File Error Opening Job.. Burny/123\r\n"), std::string::npos) << log;
    }
  }
  EXPECT_EQ(testing::ReadFileBytes(away / "tape" / "123.tap"), "SECRET\r\n");
}

// Another user puts a link where an upload is stored, where the job
// queue's stamp takes its lock, or at the job queue file: off the drive it
// is refused, nothing off the drive is read or written, and the log names
// the file, the link and what to do, never an error number alone. A link
// to a folder inside the drive is followed.
TEST_F(ServingTest, AnUploadOrAStampMeetingALinkOffTheDriveTouchesNothingThere) {
  const std::filesystem::path away = dir_.path() / "away";
  const std::filesystem::path system = DriveC() / "vendrake" / "system";
  const std::filesystem::path upload = DriveC() / "vendrake" / "user" / "prod" / "UPL" / "tape";
  const std::filesystem::path lock = system / ".jobqueue.dat.lock";
  std::filesystem::create_directories(away);
  testing::WriteFileBytes(away / "own.lock", "own");
  testing::WriteFileBytes(away / "jobqueue.dat", "own");
  const auto awayHolds = [&] {
    std::set<std::string> held;
    for (const auto& e : std::filesystem::directory_iterator(away)) {
      held.insert(e.path().filename().string() + "=" + testing::ReadFileBytes(e.path()));
    }
    return held;
  };
  const std::set<std::string> ownFiles = awayHolds();
  WriteTape("x/tape/123.tap", "N1\r\n");
  const std::string queue = kQueueHead + "123=c:\\x\\tape\\123.tap, 0,\r\n";
  WriteJobQueue(queue);
  Start();
  testing::StandardErrorCapture told;

  // The upload folder, a link off the drive, then one inside it.
  std::filesystem::remove_all(upload);
  std::filesystem::create_symlink(away, upload);
  EXPECT_EQ(Dialogue("UPLOAD PROGRAM 77\rL1\rEOF\r"), kEot);
  EXPECT_NE(LogBytes().find("Upload File Error.. c:\\vendrake\\user\\prod\\UPL\\tape\\77.udl: " +
                            (upload / "77.udl").string() + ": its folder " + upload.string() + " is a link to " +
                            away.string() + ", which leads off the drive: remove the link, then try again\r\n"),
            std::string::npos)
      << LogBytes();
  EXPECT_EQ(LogBytes().find("Received Program"), std::string::npos) << LogBytes();
  std::filesystem::remove(upload);
  std::filesystem::create_directories(DriveC() / "elsewhere");
  std::filesystem::create_symlink(DriveC() / "elsewhere", upload);
  EXPECT_EQ(Dialogue("UPLOAD PROGRAM 78\rL1\rEOF\r"), "");
  EXPECT_EQ(testing::ReadFileBytes(DriveC() / "elsewhere" / "78.udl"), "L1\r\n");

  // The job queue's lock: the tape is sent, its stamp waits for the link
  // to go.
  std::filesystem::create_symlink(away / "own.lock", lock);
  EXPECT_EQ(Dialogue("DOWNLOAD PROGRAM 123\r"), "N1\r\n" + kEot);
  Step(3000);
  const std::string lockSaid = "c:\\vendrake\\system\\jobqueue.dat): the lock file " + lock.string() +
                               " is a link to " + (away / "own.lock").string() +
                               ": remove it while no program uses the file";
  EXPECT_NE(LogBytes().find("**** Update Canceled (" + lockSaid + "\r\n"), std::string::npos) << LogBytes();
  EXPECT_NE(told.Text().find("Job Not Stamped, Kept to Try Again.. Burny/123 (c:\\vendrake\\system\\jobqueue.dat: "
                             "the lock file " + lock.string() + " is a link to "),
            std::string::npos)
      << told.Text();
  EXPECT_EQ(told.Text().find("Error 76"), std::string::npos) << told.Text();
  EXPECT_EQ(JobQueue(), queue);
  std::filesystem::remove(lock);
  Step(1000);
  EXPECT_NE(LogBytes().find("Job Stamped Late.. Burny/123\r\n"), std::string::npos) << LogBytes();

  // The job queue file itself: not read, so no job is found or stamped.
  const std::string stamped = JobQueue();
  std::filesystem::rename(system / "jobqueue.dat", DriveC() / "held.dat");
  std::filesystem::create_symlink(away / "jobqueue.dat", system / "jobqueue.dat");
  const size_t logged = LogBytes().size();
  EXPECT_EQ(Dialogue("DOWNLOAD PROGRAM 123\r"), kEot);
  Step(3000);
  const std::string log = LogBytes().substr(logged);
  EXPECT_NE(log.find("**** Read Refused (c:\\vendrake\\system\\jobqueue.dat): " + (system / "jobqueue.dat").string() +
                     ": it is a link to " + (away / "jobqueue.dat").string() +
                     ", which leads off the drive: remove it, then try again, Default Value Returned\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Error 7"), std::string::npos) << log;
  EXPECT_EQ(testing::ReadFileBytes(DriveC() / "held.dat"), stamped);
  EXPECT_EQ(awayHolds(), ownFiles);
}

TEST_F(ServingTest, CommentLinesAreSkipped) {
  WriteJobQueue(kQueueHead + "5=c:\\x\\tape\\5.tap, 0,\r\n");
  WriteTape("x/tape/5.tap",
            "* header\r\n-\r\n*!keep\r\n\"*data\r\n*\"shown\r\n* inner comment\r\nN2\r\n* trailing\r\n");
  Start();
  EXPECT_EQ(Dialogue("DOWNLOAD PROGRAM 5\r"), "*!keep\r\n\"*data\r\nshown\r\nN2\r\n" + kEot);
}

TEST_F(ServingTest, AvlTreeTapesLoseTheirFirstLineOnly) {
  WriteJobQueue(kQueueHead + "1=c:\\nest\\user\\D1\\tape\\f1.tap, 0,,A\r\n2=c:\\nest\\user\\prod\\D1\\tape\\f1.tap, 0,\r\n");
  WriteTape("nest/user/D1/tape/f1.tap", "AVL HEADER\r\nN1\r\n");
  WriteTape("nest/user/prod/D1/tape/f1.tap", "N0\r\nN1\r\n");
  Start();
  EXPECT_EQ(Dialogue("DOWNLOAD PROGRAM 1\r"), "N1\r\n" + kEot);
  EXPECT_EQ(Dialogue("DOWNLOAD PROGRAM 2\r"), "N0\r\nN1\r\n" + kEot);
}

TEST_F(ServingTest, UploadsLandInTheUploadFolderOnly) {
  Start();
  const std::filesystem::path tape = DriveC() / "vendrake" / "user" / "prod" / "UPL" / "tape";
  EXPECT_EQ(Dialogue("UPLOAD PROGRAM 77\rL1\rL2\r\nEOF\r"), "");
  EXPECT_EQ(testing::ReadFileBytes(tape / "77.udl"), "L1\r\nL2\r\n");
  EXPECT_NE(LogBytes().find("Receiving Program.. 77\r\n"), std::string::npos);
  // Again: the file is replaced whole.
  Dialogue("UPLOAD PROGRAM 77\rNEW\rEOF\r");
  EXPECT_EQ(testing::ReadFileBytes(tape / "77.udl"), "NEW\r\n");
  EXPECT_NE(LogBytes().find("Receiving, and Overwriting, Program.. 77\r\n"), std::string::npos);

  const std::set<std::string> before = Tree();
  for (const char* name : {"..\\x", "/x", "C:x", "a\\b", "", "CON", "nul", "Com1", "LPT9.X", "COM0", "lpt\xB9",
                           "Com\xC2\xB3", "CONOUT$", ".x"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Dialogue(std::string("UPLOAD PROGRAM ") + name + "\rDATA\rEOF\r"), kEot);
    EXPECT_EQ(Tree(), before);
  }
  EXPECT_NE(LogBytes().find("Upload Refused, Invalid Program Name.. ..\\X\r\n"), std::string::npos) << LogBytes();
  EXPECT_NE(LogBytes().find("Upload Refused, Invalid Program Name.. CON\r\n"), std::string::npos) << LogBytes();
}

// The drive fills after line 50 of a 400-line upload and has room again
// after line 330: the machine is refused, the older upload stays, nothing
// is left beside it, and the next upload is stored whole.
TEST_F(ServingTest, AnUploadWhoseWritesFailIsRefusedAndStoresNothing) {
  Start();
  const std::filesystem::path folder = DriveC() / "vendrake" / "user" / "prod" / "UPL" / "tape";
  testing::WriteFileBytes(folder / "U2.udl", "OLDER\r\n");
  std::string lines;
  for (int i = 1; i <= 400; ++i) lines += "N" + std::to_string(i) + " G01 X" + std::to_string(i) + "\r";
  auto linesUpTo = [&](int last) { return lines.substr(0, lines.find("N" + std::to_string(last + 1) + " ")); };
  const std::string head = linesUpTo(50), middle = linesUpTo(330).substr(head.size()),
                    tail = lines.substr(head.size() + middle.size());
  const int before = host_.activations;
  std::string got;
  WriteFaultPlan plan;
  {
    ScopedWriteFaultPlan installed(plan);
    WritePeer(master_, "UPLOAD PROGRAM U2\r" + head);
    Step(300);
    plan.freeBytes = 0;
    WritePeer(master_, middle);
    Step(300);
    got += DrainPeer(master_);
    plan.freeBytes.reset();
    WritePeer(master_, tail + "EOF\r");
    StepUntil([&] {
      got += DrainPeer(master_);
      return host_.activations > before && server_->state().ActiveCount == 0;
    });
  }
  EXPECT_EQ(got, kEot);
  EXPECT_EQ(testing::ReadFileBytes(folder / "U2.udl"), "OLDER\r\n");
  Step(kHeldLogRetryMs);  // the log lines the full drive refused
  EXPECT_NE(LogBytes().find("P_Port:001 (Burny) Upload File Error.. c:\\vendrake\\user\\prod\\UPL\\tape\\U2.udl: "
                            "cannot write .U2.udl.tmp"),
            std::string::npos)
      << LogBytes();
  EXPECT_EQ(LogBytes().find("Received Program U2"), std::string::npos) << LogBytes();
  EXPECT_EQ(testing::AtomicTempFilesIn(folder), std::vector<std::filesystem::path>{});

  Step(6000);  // what came after the refusal is dropped by recognition
  EXPECT_EQ(Dialogue("UPLOAD PROGRAM U2\r" + lines + "EOF\r"), "");
  std::string stored = lines;
  for (size_t at = 0; (at = stored.find('\r', at)) != std::string::npos; at += 2) stored.insert(at + 1, "\n");
  EXPECT_EQ(testing::ReadFileBytes(folder / "U2.udl"), stored);
}

// An upload over an older one and a first upload, with each step of their
// writes failing in turn and the server killed at each: the machine is
// refused whenever the upload is not stored whole, the older upload (or no
// file) stays, and nothing is left beside it once the next upload has run.
TEST_F(ServingTest, AnUploadIsStoredWholeOrNotAtAllWhateverStepFails) {
  const std::filesystem::path folder = DriveC() / "vendrake" / "user" / "prod" / "UPL" / "tape";
  const std::filesystem::path file = folder / "U2.udl";
  testing::SharedFileWriter overOlder;
  overOlder.name = "DNC upload over an older one";
  overOlder.folder = folder;
  overOlder.writeOld = [&] { testing::WriteFileBytes(file, "OLDER\r\n"); };
  overOlder.writeNew = [&] {
    // A fresh server on a fresh line each time: a killed run leaves nothing
    // in them for the next.
    server_.reset();
    Start();
    return Dialogue("UPLOAD PROGRAM U2\rN1 G01 X1\rN2 G01 X2\rEOF\r").empty();
  };
  overOlder.load = [&] {
    const std::string now = std::filesystem::exists(file) ? testing::ReadFileBytes(file) : "";
    return now == "OLDER\r\n"                  ? testing::FoundVersion::kOld
           : now == "N1 G01 X1\r\nN2 G01 X2\r\n" ? testing::FoundVersion::kNew
                                                 : testing::FoundVersion::kNeither;
  };
  // Over an older upload marked read-only: refused as a file that cannot
  // be opened, in the log.
  overOlder.expectToldCannotOpen = [&](const std::filesystem::path&) {
    const std::string log = LogBytes();
    const std::size_t at = log.rfind("Upload File Error.. ");
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.find("U2.udl: Permission denied\r\n", at), std::string::npos) << log.substr(at);
  };
  for (const testing::SharedFileWriter& writer : {overOlder, testing::FirstSaveOf("DNC upload, the first", overOlder, file)}) {
    const testing::WriteFaultFigures figures = testing::SweepWriteFaults(writer);
    EXPECT_EQ(figures.steps, 6) << writer.name;
    EXPECT_EQ(figures.faults, 0) << writer.name;
  }
}

// A server killed during an upload leaves its unfinished file, named as
// every writer's temporary file is; the next start removes it, and so does
// the next upload of the same name, while a file another writer still
// fills stays.
TEST_F(ServingTest, WhatAKilledUploadLeftIsRemovedByTheNextStartOrUpload) {
  const std::filesystem::path folder = DriveC() / "vendrake" / "user" / "prod" / "UPL" / "tape";
  testing::WriteFileBytes(folder / ".U2.udl.tmpAb12Cd", "N1\r\n");
  testing::WriteFileBytes(folder / ".U3.udl.tmp000000", "N1\r\n");
  TempFile live = CreateTempFileFor(folder / "U4.udl");
  ASSERT_GE(live.fd, 0);
  Start();
  EXPECT_EQ(testing::AtomicTempFilesIn(folder), std::vector<std::filesystem::path>{live.path});

  testing::WriteFileBytes(folder / ".U5.udl.tmp000000", "N1\r\n");
  EXPECT_EQ(Dialogue("UPLOAD PROGRAM U5\rN1\rEOF\r"), "");
  EXPECT_EQ(testing::ReadFileBytes(folder / "U5.udl"), "N1\r\n");
  EXPECT_EQ(testing::AtomicTempFilesIn(folder), std::vector<std::filesystem::path>{live.path});
  close(live.fd);
}

TEST_F(ServingTest, UploadsRefusedWithoutAnUploadFolder) {
  master_ = MakePty(1);
  WriteSettings("[JobQueue]\r\nTransactionLogging=-1\r\n[Comms]\r\nCommPort=1\r\n");
  ASSERT_TRUE(Load());
  ASSERT_TRUE(server_->OpenSerialLine(0));
  server_->Start();
  EXPECT_EQ(Dialogue("UPLOAD PROGRAM 77\rEOF\r"), kEot);
  EXPECT_NE(LogBytes().find("File upload not enabled. Set  UpLoadDirectory=...   under [JobQueue] section of "
                            "jobqueue.ini\r\n"),
            std::string::npos);
}

TEST_F(ServingTest, TheLandedFilterRunsOnTheTapeByArgumentList) {
  WriteJobQueue(kQueueHead + "8=c:\\x\\tape\\8.tap, 0,\r\n");
  WriteTape("x/tape/8.tap", "HEADER\r\n%\r\nN10 G01 X1.5\r\n%\r\nFOOTER\r\n");
  Start("[TapeFilters]\r\nDownloadPort001=c:\\Vendrake\\filter.exe -TWORDADDRESS -AY\r\n");
  std::string got = Dialogue("DOWNLOAD PROGRAM 8\r", 60000, 10);
  std::string filtered = testing::ReadFileBytes(DriveC() / "vendrake" / "system" / "fltr-out.p01");
  ASSERT_FALSE(filtered.empty());
  EXPECT_EQ(got, filtered + kEot);
  EXPECT_EQ(filtered.find("HEADER"), std::string::npos);
  // Stamped once; the filter runs in real time while the loop's clock is
  // stepped, so the stamp may be a few seconds after the start.
  const std::string queue = JobQueue();
  const std::string stamped = kQueueHead + "8=c:\\x\\tape\\8.tap, 1,110105080";
  ASSERT_EQ(queue.substr(0, stamped.size()), stamped) << queue;
  const std::string seconds = queue.substr(stamped.size(), 3);
  EXPECT_GE(seconds, std::string("910")) << queue;
  EXPECT_EQ(queue.substr(stamped.size() + 3), "\r\n") << queue;
}

TEST_F(ServingTest, AFilterIsGivenItsPathsAsSeparateArguments) {
  std::filesystem::path args = dir_.path() / "args.txt";
  Stub("stub.sh", "for a in \"$@\"; do echo \"$a\" >> '" + args.string() +
                      "'; done\ncase \"$2\" in -O*) echo N99 > \"${2#-O}\";; esac\nexit 0\n");
  WriteJobQueue(kQueueHead + "8=c:\\x\\tape\\8.tap, 0,\r\n");
  WriteTape("x/tape/8.tap", "N1\r\n");
  Start("[TapeFilters]\r\nDownloadPort001=" + (dir_.path() / "stub.sh").string() + "\r\n");
  EXPECT_EQ(Dialogue("DOWNLOAD PROGRAM 8\r", 60000), "N99\r\n" + kEot);
  EXPECT_EQ(testing::ReadFileBytes(args), "-I" + (DriveC() / "x" / "tape" / "8.tap").string() + "\n-O" +
                                              (DriveC() / "vendrake" / "system" / "fltr-out.p01").string() + "\n");
}

TEST_F(ServingTest, AFilterThatFailsLeavesTheJobUnstampedAndThePortFree) {
  struct Case {
    const char* name;
    const char* body;
    int stepMs;
  } cases[] = {
      {"fails.sh", "exit 1\n", 10},
      {"silent.sh", "exit 0\n", 10},
      {"endless.sh", "exec sleep 600\n", 1000},
  };
  WriteJobQueue(kQueueHead + "8=c:\\x\\tape\\8.tap, 0,\r\n");
  WriteTape("x/tape/8.tap", "N1\r\n");
  std::string settings = "[TapeFilters]\r\nDownloadPort001=";
  for (const Case& c : cases) Stub(c.name, c.body);
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WritePrivateProfileString("TapeFilters", "DownloadPort001", (dir_.path() / c.name).string(), dir_.windowsDir() / "jobqueue32.ini");
    const std::string log = LogBytes();
    EXPECT_EQ(Dialogue("DOWNLOAD PROGRAM 8\r", 70000, c.stepMs), kEot);
    EXPECT_EQ(server_->state().ActiveCount, 0);
    EXPECT_EQ(JobQueue(), kQueueHead + "8=c:\\x\\tape\\8.tap, 0,\r\n");
    EXPECT_NE(LogBytes().find("File Error Opening Job.. Burny/8\r\n", log.size()), std::string::npos) << LogBytes();
  }
}

// A filter setting that takes every line out of the tapes (the landed
// filter told to keep only what stands between "%" lines, of a tape that
// has none): the machine gets what a job whose tape cannot be opened
// gets, the job is not stamped, and the log says why. A tape that held no
// line to send is sent as it was filtered.
TEST_F(ServingTest, AFilterThatLeavesNoTapeLineFailsTheTransfer) {
  struct Case {
    const char* tape;
    const char* filter;  // the setting; "STUB" stands for the stub's path
    const char* sent;    // nullptr: the transfer fails
  } cases[] = {
      {"N10 G01 X1.5\r\nN20 M30\r\n", "c:\\Vendrake\\filter.exe -TWORDADDRESS -AY -DY", nullptr},
      // Blank lines and comments only: nothing a control takes.
      {"N10 G01 X1.5\r\n", "STUB", nullptr},
      {"* nothing but a comment\r\n\r\n", "STUB", "\r\n  \r\n"},
  };
  Stub("blank.sh", "case \"$2\" in -O*) printf '\\r\\n  \\r\\n* note\\r\\n' > \"${2#-O}\";; esac\nexit 0\n");
  const std::string job = "8=c:\\x\\tape\\8.tap, 0,\r\n";
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.filter) + " on " + c.tape);
    WriteJobQueue(kQueueHead + job);
    WriteTape("x/tape/8.tap", c.tape);
    const std::string filter = c.filter == std::string("STUB") ? (dir_.path() / "blank.sh").string() : c.filter;
    WritePrivateProfileString("TapeFilters", "DownloadPort001", filter, dir_.windowsDir() / "jobqueue32.ini");
    const size_t logged = LogBytes().size();
    const std::string got = Dialogue("DOWNLOAD PROGRAM 8\r", 60000);
    const std::string log = LogBytes().substr(logged);
    EXPECT_EQ(server_->state().ActiveCount, 0);
    if (!c.sent) {
      EXPECT_EQ(got, kEot);
      EXPECT_EQ(JobQueue(), kQueueHead + job);
      for (const char* line : {"(GetProgram) Error #75: Output filter wrote no tape line",
                               "(GetProgram) File Name: 'c:\\x\\tape\\8.tap'", "File Error Opening Job.. Burny/8"}) {
        EXPECT_NE(log.find(std::string("P_Port:001 (Burny) ") + line + "\r\n"), std::string::npos) << log;
      }
      EXPECT_EQ(log.find("Sent Program"), std::string::npos) << log;
    } else {
      EXPECT_EQ(got, c.sent + kEot);
      EXPECT_NE(JobQueue(), kQueueHead + job);
      EXPECT_NE(log.find("P_Port:001 (Burny) Sent Program 8\r\n"), std::string::npos) << log;
    }
  }
}

// The port's output filter short of memory (the filter program here runs
// with a limit on its memory, 700,000 bytes for a tape of 1 MB): it says so
// and writes nothing, and the server sends nothing of the tape. The machine
// gets what a job whose tape cannot be opened gets, the job is not stamped,
// and the log says why.
TEST_F(ServingTest, AFilterShortOfMemoryFailsTheTransfer) {
  std::string tape = "%\r\n";
  while (tape.size() < (1u << 20)) tape += "* a comment line the converter leaves out, as tapes carry many\r\nG1 X1 Y1\r\n";
  tape += "%\r\n";
  const std::string job = "BIG01=c:\\x\\tape\\big.tap, 0,\r\n";
  WriteJobQueue(kQueueHead + job);
  WriteTape("x/tape/big.tap", tape);
  Start("[TapeFilters]\r\nDownloadPort001=" + (testing::BinDir() / "filter_memory_budget").string() +
        " -TWORDADDRESS2ESSI\r\n");
  ASSERT_EQ(setenv("KORV_TEST_MEMORY_BUDGET", "700000", 1), 0);
  const std::string got = Dialogue("DOWNLOAD PROGRAM BIG01\r", 60000);
  unsetenv("KORV_TEST_MEMORY_BUDGET");
  EXPECT_TRUE(got == kEot) << got.size() << " bytes sent";
  EXPECT_EQ(JobQueue(), kQueueHead + job);
  const std::string log = LogBytes();
  EXPECT_NE(log.find("P_Port:001 (Burny) (GetProgram) Error #75: Output filter ended with exit code 1\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("P_Port:001 (Burny) File Error Opening Job.. Burny/BIG01\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Sent Program BIG01"), std::string::npos) << log;
  EXPECT_FALSE(std::filesystem::exists(DriveC() / "vendrake" / "system" / "fltr-out.p01"));
}

// A port's step that runs out of memory fails its transfer as a failed
// one: logged, nothing more sent, the port freed; the server goes on and
// serves the next request whole.
bool outOfMemoryAhead = false;
void ServeRunningOutOnce(DncServer& server, int16_t n) {
  if (outOfMemoryAhead && server.port(n).Phase == kPhaseSendLine) {
    outOfMemoryAhead = false;
    throw std::bad_alloc();
  }
  ServeTestBurnyPort(server, n);
}

TEST_F(ServingTest, AStepThatRunsOutOfMemoryFailsItsTransferAndTheServerGoesOn) {
  WriteJobQueue(kQueueHead + "123=c:\\x\\tape\\123.tap, 0,\r\n");
  WriteTape("x/tape/123.tap", "N1\r\nN2\r\n");
  Start();
  server_->RegisterDialogue(kMachineBurny, &ServeRunningOutOnce);
  outOfMemoryAhead = true;
  const std::string got = Dialogue("DOWNLOAD PROGRAM 123\r");
  EXPECT_EQ(got.find(kEot), std::string::npos) << got;
  EXPECT_FALSE(outOfMemoryAhead);
  EXPECT_EQ(server_->state().ActiveCount, 0);
  EXPECT_NE(LogBytes().find("P_Port:001 (Burny) Not enough memory, Transfer Failed.. 123\r\n"), std::string::npos)
      << LogBytes();
  EXPECT_EQ(LogBytes().find("Sent Program 123"), std::string::npos) << LogBytes();
  EXPECT_EQ(Dialogue("DOWNLOAD PROGRAM 123\r"), "N1\r\nN2\r\n" + kEot);
  EXPECT_NE(LogBytes().find("Sent Program 123"), std::string::npos) << LogBytes();
}

// A stamp that cannot be written, whatever the reason, is tried again like
// one that found the file busy; after as many tries as the queue writer
// makes it is logged and told on standard error as kept, and it is tried
// on until it is written, which is logged too.
TEST_F(ServingTest, AStampThatCannotBeWrittenIsKeptUntilItIs) {
  const std::string job = "123=c:\\x\\tape\\123.tap, 4,100101120000\r\n";
  WriteJobQueue(kQueueHead + job);
  WriteTape("x/tape/123.tap", "N1\r\n");
  Start();
  // A folder where the job queue file's lock file belongs: the lock cannot
  // be taken until the folder goes.
  const std::filesystem::path lock = DriveC() / "vendrake" / "system" / ".jobqueue.dat.lock";
  std::filesystem::create_directory(lock);
  testing::StandardErrorCapture stderrText;
  // Logged for the port, which is idle again by then.
  const std::string kept = "P_Port:001 (Disabled) Job Not Stamped, Kept to Try Again.. Burny/123\r\n";

  EXPECT_EQ(Dialogue("DOWNLOAD PROGRAM 123\r"), "N1\r\n" + kEot);
  Step(500);
  EXPECT_EQ(LogBytes().find(kept), std::string::npos) << "kept before its tries";
  Step(2500);
  EXPECT_EQ(JobQueue(), kQueueHead + job);
  EXPECT_NE(LogBytes().find(kept), std::string::npos) << LogBytes();
  const std::string told = stderrText.Text();
  // It names the lock file and what stands there, not an error number.
  EXPECT_NE(told.find("P_Port:001 (Disabled) Job Not Stamped, Kept to Try Again.. Burny/123 "
                      "(c:\\vendrake\\system\\jobqueue.dat: the lock file " +
                      lock.string() + " is a folder: remove it while no program uses the file)"),
            std::string::npos)
      << told;
  // Once per kind of failure, however often it is tried.
  Step(5000);
  EXPECT_EQ(stderrText.Text(), told);
  EXPECT_EQ(JobQueue(), kQueueHead + job);
  EXPECT_EQ(server_->pendingStampCount(), 1u);

  // Sent again meanwhile: the stamp that waits counts it too.
  EXPECT_EQ(Dialogue("DOWNLOAD PROGRAM 123\r"), "N1\r\n" + kEot);
  Step(400);
  std::filesystem::remove(lock);
  Step(1000);
  EXPECT_EQ(JobQueue().rfind(kQueueHead + "123=c:\\x\\tape\\123.tap, 6,1101050809", 0), 0u) << JobQueue();
  EXPECT_NE(LogBytes().find("P_Port:001 (Disabled) Job Stamped Late.. Burny/123\r\n"), std::string::npos) << LogBytes();
  EXPECT_EQ(server_->pendingStampCount(), 0u);
}

// A stamp whose file the drive reported an error for once it was in place
// (the close of its temporary file, the flush of its folder) is written:
// the download is counted once, the log and standard error say the file was
// written and what the drive reported after it, and the stamp is not tried
// again.
TEST_F(ServingTest, AStampTheDriveDidNotConfirmCountsTheDownloadOnce) {
  const std::string job = "123=c:\\x\\tape\\HANGERS.TAP, 0,100101120000\r\n";
  WriteTape("x/tape/HANGERS.TAP", "N1\r\n");
  Start();
  testing::StandardErrorCapture stderrText;
  std::string stampNow;
  size_t logFrom = 0;
  size_t toldFrom = 0;
  const int runs = testing::ForEachFailureAfterRename(
      [&] {
        WriteJobQueue(kQueueHead + job);
        logFrom = LogBytes().size();
        toldFrom = stderrText.Text().size();
        const LocalDateTime t = clock_.Local();
        stampNow = FormatC("%02d%02d%02d%02d%02d%02d", t.year % 100, t.month, t.day, t.hour, t.minute, t.second);
      },
      [&] {
        EXPECT_EQ(Dialogue("DOWNLOAD PROGRAM 123\r"), "N1\r\n" + kEot);
        // Past every try the server would make of a stamp that failed.
        Step(3000);
      },
      [&](const std::string& run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(JobQueue(), kQueueHead + "123=c:\\x\\tape\\HANGERS.TAP, 1," + stampNow + "\r\n");
        EXPECT_EQ(server_->pendingStampCount(), 0u);
        const std::string log = LogBytes().substr(logFrom);
        EXPECT_NE(log.find("**** Update Written (c:\\vendrake\\system\\jobqueue.dat), Drive Reported an Error After It"),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("Update Failed"), std::string::npos) << log;
        EXPECT_EQ(log.find("Job Not Stamped"), std::string::npos) << log;
        const std::string told = stderrText.Text().substr(toldFrom);
        EXPECT_NE(told.find("Job Stamped.. Burny/123 (c:\\vendrake\\system\\jobqueue.dat was written, but the drive "
                            "reported an error after it: "),
                  std::string::npos)
            << told;
      });
  EXPECT_EQ(runs, 4);
}

// A stamp still kept when the server ends is named on standard error and
// in the log.
TEST_F(ServingTest, AStampStillKeptAtTheEndIsNamed) {
  WriteJobQueue(kQueueHead + "123=c:\\x\\tape\\123.tap, 4,100101120000\r\n");
  WriteTape("x/tape/123.tap", "N1\r\n");
  Start();
  std::filesystem::create_directory(DriveC() / "vendrake" / "system" / ".jobqueue.dat.lock");
  testing::StandardErrorCapture stderrText;
  EXPECT_EQ(Dialogue("DOWNLOAD PROGRAM 123\r"), "N1\r\n" + kEot);
  server_->FlushPendingStamps();
  const std::string end = "P_Port:001 (Disabled) Job Not Stamped, Program Ends.. Burny/123";
  EXPECT_NE(stderrText.Text().find(end + "\n"), std::string::npos) << stderrText.Text();
  EXPECT_NE(LogBytes().find(end + "\r\n"), std::string::npos) << LogBytes();
  EXPECT_EQ(server_->pendingStampCount(), 0u);
}

// A download that starts while a post holds the job queue file's lock
// keeps its stamp until the lock is let go; by then the post may have
// removed the job, given its number to another tape, or put a new tape in
// place of the one sent and queued it anew. Under the lock the stamp
// reads the job again and stamps it only while it names the very file that
// was sent (in whatever spelling); otherwise the queue stays as the post
// left it and the log says why. The same holds for a stamp still waiting
// when the server ends.
TEST_F(ServingTest, AStampWaitingForTheLockStampsOnlyTheJobThatWasSent) {
  const std::string sent = "123=c:\\x\\tape\\123.tap, 4,100101120000\r\n";
  const std::filesystem::path queueFile = DriveC() / "vendrake" / "system" / "jobqueue.dat";
  const std::filesystem::path tape = DriveC() / "x" / "tape" / "123.tap";
  struct Case {
    const char* name;
    const char* jobAfter;   // the job's line as the post leaves it ("" for none)
    bool newTape;           // the post puts a new file in place of the tape
    const char* stamped;    // the job's line once the lock is free; nullptr: as the post left it
    const char* logged;
  } cases[] = {
      {"removed", "", false, nullptr, "Job Not Stamped, Job Removed.. Burny/123"},
      {"given to another tape", "123=c:\\x\\tape\\other.tap, 0,110105080905", false, nullptr,
       "Job Not Stamped, Job Names Another Tape.. Burny/123"},
      {"its tape replaced and queued anew", "123=c:\\x\\tape\\123.tap, 0,110105080905", true, nullptr,
       "Job Not Stamped, Job Names Another Tape.. Burny/123"},
      {"left alone", "123=c:\\x\\tape\\123.tap, 4,100101120000", false,
       "123=c:\\x\\tape\\123.tap, 5,STAMP", "Sent Program 123"},
      {"its tape spelled another way", "123=C:\\X\\Tape\\.\\\\123.TAP, 7,100101120000", false,
       "123=C:\\X\\Tape\\.\\\\123.TAP, 8,STAMP", "Sent Program 123"},
  };
  Start();
  for (const bool atTheEnd : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (atTheEnd ? ", written as the server ends" : ""));
      const std::string other = "9=c:\\x\\tape\\9.tap, 0,100101120000\r\n";
      WriteJobQueue(kQueueHead + sent + other);
      WriteTape("x/tape/123.tap", "N1\r\n");
      const size_t logBefore = LogBytes().size();
      FileLock post;
      ASSERT_TRUE(post.Acquire(queueFile));
      const LocalDateTime t = clock_.Local();
      char stampNow[16];
      std::snprintf(stampNow, sizeof stampNow, "%02d%02d%02d%02d%02d%02d", t.year % 100, t.month, t.day, t.hour,
                    t.minute, t.second);
      EXPECT_EQ(Dialogue("DOWNLOAD PROGRAM 123\r"), "N1\r\n" + kEot);
      EXPECT_EQ(server_->pendingStampCount(), 1u);
      // The post's change, made under its lock.
      if (c.newTape) {
        ASSERT_TRUE(WriteFileAtomically(tape, "N2\r\n"));
      }
      const std::string postLeft = kQueueHead + (*c.jobAfter ? std::string(c.jobAfter) + "\r\n" : "") + other;
      WriteJobQueue(postLeft);
      post.Release();
      if (atTheEnd) {
        server_->FlushPendingStamps();
      } else {
        Step(1000);
      }
      EXPECT_EQ(server_->pendingStampCount(), 0u);
      std::string expected = postLeft;
      if (c.stamped) {
        std::string line = c.stamped;
        line.replace(line.find("STAMP"), 5, stampNow);
        expected = kQueueHead + line + "\r\n" + other;
      }
      EXPECT_EQ(JobQueue(), expected);
      const std::string log = LogBytes().substr(logBefore);
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
  }
}

// Out of descriptors, a machine is refused with its reason in the log, and
// a tape that did open is stamped once descriptors are free again.
TEST_F(ServingTest, ShortOfDescriptorsTheRefusalAndTheStampReachTheLog) {
  WriteJobQueue(kQueueHead + "123=c:\\x\\tape\\123.tap, 4,100101120000\r\n");
  WriteTape("x/tape/123.tap", "N1\r\n");
  Start();
  // Once with descriptors to spare: the sanitizers' checks of each call
  // have their answers before they could not get them.
  EXPECT_EQ(Dialogue("DOWNLOAD PROGRAM 123\r"), "N1\r\n" + kEot);
  {
    DescriptorSqueeze squeeze(0);
    EXPECT_EQ(Dialogue("DOWNLOAD PROGRAM 123\r"), kEot);
  }
  std::string log = LogBytes();
  EXPECT_NE(log.find("Point 1 Error 67\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("P_Port:001 (Burny) File Error Opening Job.. Burny/123\r\n"), std::string::npos) << log;
  {
    // Room for the walk to the tape and the tape alone (the drive's folder
    // and each folder on the way are held until the tape is open): it is
    // sent, and its stamp waits.
    DescriptorSqueeze squeeze(4);
    EXPECT_EQ(Dialogue("DOWNLOAD PROGRAM 123\r"), "N1\r\n" + kEot);
    Step(50);
  }
  Step(500);
  EXPECT_NE(JobQueue().find("123=c:\\x\\tape\\123.tap, 6,"), std::string::npos) << JobQueue();
}

TEST_F(ServingTest, OneQueueListingAtATime) {
  WriteJobQueue(kQueueHead + "A=x, 0,\r\nB=y, 0,\r\n[Lynx]\r\nC=z, 0,\r\n");
  Start();
  PortRecord& first = server_->port(1);
  PortRecord& second = server_->port(2);
  first.MachineType = kMachineBurny;
  second.MachineType = kMachineLynx;
  for (int16_t n : {1, 2}) {
    server_->port(n).TransferMode = kModeDirectory;
    server_->port(n).Phase.Reset(40);
    server_->AddActivePort(n);
  }
  ASSERT_TRUE(server_->GetNextQueueListEntry(1));
  EXPECT_EQ(server_->state().DirList, (std::vector<std::string>{"A", "B"}));
  EXPECT_FALSE(server_->GetNextQueueListEntry(2));
  EXPECT_TRUE(server_->GetNextQueueListEntry(1));  // the same port counts once
  EXPECT_EQ(server_->state().ListingUsers, 1);
  server_->DeactivatePort(1);
  EXPECT_EQ(server_->state().ListingUsers, 0);
  ASSERT_TRUE(server_->GetNextQueueListEntry(2));
  EXPECT_EQ(server_->state().DirList, (std::vector<std::string>{"C"}));
  // A second release of the listing by the port itself changes nothing.
  server_->ReleaseQueueListing(2);
  server_->ReleaseQueueListing(2);
  EXPECT_EQ(server_->state().ListingUsers, 0);
}

}  // namespace
}  // namespace korv::dnctest
