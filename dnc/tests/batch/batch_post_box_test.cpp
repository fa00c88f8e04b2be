// The batch post box against a fixture installation: the test plays the
// batch processor on the two post box folders.
#include "dnc/batch/batch_post_box.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "platform/clock/clock.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"
#include "platform/testing/write_fault_sweep.h"

namespace korv {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

// Each test plays both sides: it submits and polls through box_.Run, and stands in for the batch
// processor by writing response files. Time moves through clock_, so check intervals and timeouts
// pass without waiting.
class BatchPostBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(input_);
    std::filesystem::create_directories(output_);
    state_.SettingsFile = (dir_.windowsDir() / "jobqueue32.ini").string();
    // The blanks around the value are deliberate: the tests that submit under these settings show
    // that " true " still switches the post box on. No folders are named here, so the box falls
    // back to batch\input and batch\output under c:\vendrake, the two folders made above.
    Settings("[JobQueue]\r\nBatchProcessor= true \r\n");
  }
  // Writes the settings and runs kBatchInit again, because a changed file takes effect through
  // that operation. SettingsFile must be set before the first call.
  void Settings(const std::string& ini) {
    WriteFileBytes(state_.SettingsFile, ini);
    box_.Run(kBatchInit, 0);
  }
  // Hands out the live entry rather than a copy, so a test sees what the box writes into Busy,
  // Result and the file names. The index is the port number itself.
  BatchRequest& Request(int16_t port) { return state_.BatchRequests[static_cast<size_t>(port)]; }
  void Respond(const std::string& name, const std::string& text) { WriteFileBytes(output_ / name, text); }

  // The order of the members matters: input_ and output_ are built from dir_, and box_ is given
  // state_, so dir_ and state_ have to be constructed before them.
  testing::ScratchInstall dir_;
  std::filesystem::path input_ = dir_.path() / "c" / "vendrake" / "batch" / "input";
  std::filesystem::path output_ = dir_.path() / "c" / "vendrake" / "batch" / "output";
  DncHostState state_;
  TestClock clock_{LocalDateTime{2011, 1, 5, 8, 0, 0, 0}};
  BatchPostBox box_{state_};
};

// The quantity "########" means that none was given, so no Quantity line is written, while "4"
// adds Quantity=4. A drive letter gets its colon on the way into the file, and a process or
// request number without a name is written as Unknown with the number.
TEST_F(BatchPostBoxTest, RequestFilesAndTheirLines) {
  struct Case {
    const char* name;
    int16_t process, request;
    const char* drive;
    const char* contract;
    const char* job;
    const char* quantity;
    const char* lines;
  } cases[] = {
      {"test", 1, 1, "", "", "", "########", "Process=ZuzoRozer\r\nRequest=Test\r\n"},
      {"drives", 1, 2, "C", "K", "J", "########", "Process=ZuzoRozer\r\nRequest=ListDrives\r\n"},
      {"contracts", 1, 3, "C", "K", "J", "########", "Process=ZuzoRozer\r\nRequest=ListContracts\r\nDrive=C:\r\n"},
      {"jobs", 1, 4, "D", "K1", "J", "########",
       "Process=ZuzoRozer\r\nRequest=ListJobs\r\nDrive=D:\r\nContract=K1\r\n"},
      {"load without quantity", 1, 5, "C", "K1", "17", "########",
       "Process=ZuzoRozer\r\nRequest=Load\r\nDrive=C:\r\nContract=K1\r\nJob=17\r\n"},
      {"load with quantity", 1, 5, "C", "K1", "17", "4",
       "Process=ZuzoRozer\r\nRequest=Load\r\nDrive=C:\r\nContract=K1\r\nJob=17\r\nQuantity=4\r\n"},
      {"unknown", 7, 9, "C", "K", "J", "########", "Process=Unknown:7\r\nRequest=Unknown:9\r\n"},
  };
  // The cases all use port 3 without a cancel in between, so each submit meets the request that
  // the one before left waiting.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BatchRequest& r = Request(3);
    r.Process = c.process;
    r.Request = c.request;
    r.Drive = c.drive;
    r.Contract = c.contract;
    r.Job = c.job;
    r.Quantity = c.quantity;
    EXPECT_EQ(box_.Run(kBatchSubmit, 3), 0);
    EXPECT_EQ(ReadFileBytes(input_ / "PORT03.req"), c.lines);
    // The temporary name must be gone when the submit returns, so that the processor finds one
    // finished file and no leftover.
    EXPECT_FALSE(std::filesystem::exists(input_ / "PORT03.tmp"));
    EXPECT_EQ(r.Busy, kTrue);
  }
  // A new submit replaced the waiting one each time.
  EXPECT_EQ(box_.pending(), 1);
  EXPECT_EQ(Request(3).RequestFile, "c:\\vendrake\\batch\\input\\PORT03.req");
  EXPECT_EQ(Request(3).ResponseFile, "c:\\vendrake\\batch\\output\\PORT03.rsp");
  EXPECT_EQ(Request(3).OutputFile, "c:\\vendrake\\batch\\output\\PORT03.tap");
}

// An extension has exactly three characters: "request" is cut to "req" and "rq" is filled up with
// a blank. The blank stays in the file name, as in "PORT52.rs ".
TEST_F(BatchPostBoxTest, ExtensionsAndFileNumbers) {
  EXPECT_EQ(BatchExtension("request"), "req");
  EXPECT_EQ(BatchExtension("rq"), "rq ");
  Settings("[JobQueue]\r\nBatchProcessor=TRUE\r\n[BatchProcessor]\r\nRequestExt=request\r\nResponseExt=rs\r\n"
           "InputPostBox=c:\\in\r\nOutputPostBox=c:\\out\r\n");
  std::filesystem::create_directories(dir_.path() / "c" / "in");
  // With two multiplexers the ports of the second line are numbered in files from 51 on. With 24
  // ports on the first line, port 26 is the second port of the second line and becomes 50 + (26 -
  // 24) = 52.
  state_.OperatingMode = kOpDualMulti;
  state_.PortCount[0] = 24;
  Request(26).Request = 1;
  box_.Run(kBatchSubmit, 26);
  EXPECT_EQ(Request(26).RequestFile, "c:\\in\\PORT52.req");
  EXPECT_EQ(Request(26).ResponseFile, "c:\\out\\PORT52.rs ");
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "c" / "in" / "PORT52.req"));
  EXPECT_EQ(BatchFileNumber(3, 24), "03");
  EXPECT_EQ(BatchFileNumber(12, 24), "12");
  EXPECT_EQ(BatchFileNumber(25, 24), "51");
}

TEST_F(BatchPostBoxTest, ThePollFindsTheResultAfterEachCheckInterval) {
  Request(3).Request = 1;
  box_.Run(kBatchSubmit, 3);
  // Two things are tested at once: the blanks after OK are dropped, and the first Result line wins
  // over the second.
  Respond("PORT03.rsp", "Status=1\r\nResult=OK   \r\nResult=second\r\n");
  // Within the check interval: no look, the result is emptied.
  Request(3).Result = "old";
  EXPECT_EQ(box_.Run(kBatchPoll, 3), 0);
  EXPECT_EQ(Request(3).Result, "");
  EXPECT_EQ(Request(3).Busy, kTrue);
  clock_.Advance(2000);
  // The return value alone does not tell that a result came. A look that finds nothing also
  // returns kTrue, as the poll further down shows; Busy going to 0 marks the end of the request.
  EXPECT_EQ(box_.Run(kBatchPoll, 3), kTrue);
  EXPECT_EQ(Request(3).Result, "OK");
  EXPECT_EQ(Request(3).Busy, 0);
  EXPECT_EQ(box_.pending(), 0);
  EXPECT_FALSE(std::filesystem::exists(output_ / "PORT03.rsp"));

  // A response without a result line is deleted and the request waits on.
  box_.Run(kBatchSubmit, 3);
  Respond("PORT03.rsp", "Status=1\r\n");
  clock_.Advance(2000);
  EXPECT_EQ(box_.Run(kBatchPoll, 3), kTrue);
  EXPECT_EQ(Request(3).Busy, kTrue);
  EXPECT_FALSE(std::filesystem::exists(output_ / "PORT03.rsp"));
}

// Anything can be dropped in the output folder under a response's name: a
// pipe is not opened (the server would wait in its open for good), and a
// response is read only as far as one can be long.
TEST_F(BatchPostBoxTest, OnlyARegularResponseIsReadAndOnlyAsFarAsOneCanBeLong) {
  ASSERT_EQ(mkfifo((output_ / "PORT03.rsp").c_str(), 0600), 0);
  Request(3).Request = 1;
  box_.Run(kBatchSubmit, 3);
  clock_.Advance(2000);
  EXPECT_EQ(box_.Run(kBatchPoll, 3), kTrue);
  EXPECT_EQ(Request(3).Busy, kTrue);
  // The name has to be free before the next responses are written: opening a pipe without a reader
  // for writing would block the test itself.
  std::filesystem::remove(output_ / "PORT03.rsp");
  struct Case {
    std::string response;
    // A megabyte ahead of the Result line puts it beyond what is read, while 1000 characters leave
    // it within reach. The first case has no line break at its end and must still count as a line.
    const char* result;  // nullptr: none found, the request waits on
  } cases[] = {
      {"Result=last line without an end", "last line without an end"},
      {std::string(1 << 20, 'x') + "\r\nResult=too far\r\n", nullptr},
      {std::string(1000, 'x') + "\r\nResult=near\r\n", "near"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.response.size());
    // The submit also clears up after the "too far" case, whose request is still waiting when the
    // next case begins.
    box_.Run(kBatchSubmit, 3);
    Respond("PORT03.rsp", c.response);
    clock_.Advance(2000);
    EXPECT_EQ(box_.Run(kBatchPoll, 3), kTrue);
    EXPECT_EQ(Request(3).Busy, c.result ? 0 : kTrue);
    if (c.result) {
      EXPECT_EQ(Request(3).Result, c.result);
    }
    EXPECT_FALSE(std::filesystem::exists(output_ / "PORT03.rsp"));
  }
}

TEST_F(BatchPostBoxTest, PendingRequestsShareOneDeadline) {
  for (int16_t port : {1, 2, 3}) {
    Request(port).Request = 1;
    box_.Run(kBatchSubmit, port);
  }
  // The clock stands still during the three submits, so the deadline is 30 seconds after each of
  // them.
  EXPECT_EQ(box_.deadline() - box_.Now(), 30);
  clock_.Advance(29000);
  EXPECT_EQ(box_.Run(kBatchPoll, 1), kTrue);
  EXPECT_EQ(Request(1).Busy, kTrue);
  clock_.Advance(2000);
  // 31 seconds have passed, one more than allowed. The poll ends the request of its own port
  // alone: ports 1 and 3 stay pending, hence the count of 2 below, although the shared deadline
  // has passed for them too.
  EXPECT_EQ(box_.Run(kBatchPoll, 2), 0);
  EXPECT_EQ(Request(2).Result, "PROCESS TIMEOUT ");
  EXPECT_EQ(Request(2).Busy, 0);
  EXPECT_FALSE(std::filesystem::exists(input_ / "PORT02.req"));
  EXPECT_EQ(box_.pending(), 2);
  // A cancel withdraws the request and its files.
  box_.Run(kBatchCancel, 3);
  EXPECT_EQ(Request(3).Busy, 0);
  EXPECT_FALSE(std::filesystem::exists(input_ / "PORT03.req"));
  EXPECT_EQ(box_.pending(), 1);
  // An unknown operation changes nothing.
  EXPECT_EQ(box_.Run(9, 1), -3);
  EXPECT_EQ(Request(1).Busy, kTrue);
  EXPECT_EQ(box_.pending(), 1);
}

TEST_F(BatchPostBoxTest, ARequestSubmittedBeforeMidnightTimesOutAfterIt) {
  // Five seconds before midnight, so that the submit falls on one day and both polls on the next,
  // where the time of day is smaller than at the submit.
  clock_.SetLocal({2011, 1, 5, 23, 59, 55, 0});
  Request(4).Request = 1;
  box_.Run(kBatchSubmit, 4);
  clock_.Advance(8000);  // 00:00:03 of the next day, deadline not yet reached
  EXPECT_EQ(box_.Run(kBatchPoll, 4), kTrue);
  EXPECT_EQ(Request(4).Busy, kTrue);
  clock_.Advance(3000);
  EXPECT_EQ(box_.Run(kBatchPoll, 4), 0);
  EXPECT_EQ(Request(4).Result, "PROCESS TIMEOUT ");
}

// The second case matters for the format of the file: a line break inside Job would put another
// Process line into the request, so nothing may be written at all.
TEST_F(BatchPostBoxTest, ASubmitThatCannotBeWrittenWritesNothingAndTimesOut) {
  struct Case {
    const char* name;
    std::string settings;
    std::string job;
  } cases[] = {
      {"post box disabled", "[JobQueue]\r\nBatchProcessor=False\r\n", "17"},
      {"line break in a field", "[JobQueue]\r\nBatchProcessor=True\r\n", "17\r\nProcess=Other"},
      {"missing folder", "[JobQueue]\r\nBatchProcessor=True\r\n[BatchProcessor]\r\nInputPostBox=c:\\none\r\n", "17"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings(c.settings);
    BatchRequest& r = Request(5);
    r.Request = 5;
    r.Job = c.job;
    box_.Run(kBatchSubmit, 5);
    // An empty folder also rules out a temporary file left behind by a submit that was given up.
    EXPECT_TRUE(std::filesystem::is_empty(input_));
    // The port is busy although nothing is pending. The caller sees the same course as with a
    // written request, and the next poll ends it with the timeout text without the clock having
    // moved.
    EXPECT_EQ(r.Busy, kTrue);
    EXPECT_EQ(box_.pending(), 0);
    EXPECT_EQ(box_.Run(kBatchPoll, 5), 0);
    EXPECT_EQ(r.Result, "PROCESS TIMEOUT ");
    EXPECT_EQ(r.Busy, 0);
  }
}

// The request is handed over whole: a write that fails at any step leaves
// no request and times out as an unwritten submit does; one cut short
// leaves no request or the whole one.
TEST_F(BatchPostBoxTest, ARequestIsWrittenWholeOrNotAtAll) {
  const std::string lines = "Process=ZuzoRozer\r\nRequest=Load\r\nDrive=C:\r\nContract=K1\r\nJob=17\r\n";
  const std::filesystem::path request = input_ / "PORT03.req";
  // The sweep works with three callbacks: writeOld restores the state without a request, writeNew
  // submits and says whether the request was handed over, and load judges what lies in the folder
  // afterwards.
  testing::SharedFileWriter writer;
  writer.name = "batch request";
  writer.folder = input_;
  writer.writeOld = [&] { std::filesystem::remove(request); };
  writer.writeNew = [&] {
    Settings("[JobQueue]\r\nBatchProcessor=True\r\n");
    BatchRequest& r = Request(3);
    r.Process = 1;
    r.Request = 5;
    r.Drive = "C";
    r.Contract = "K1";
    r.Job = "17";
    box_.Run(kBatchSubmit, 3);
    // A request that could not be written is not pending, so this count tells success from
    // failure. After a failure the port must still get its timeout at the next poll.
    if (box_.pending() == 1) return true;
    EXPECT_EQ(box_.Run(kBatchPoll, 3), 0);
    EXPECT_EQ(r.Result, "PROCESS TIMEOUT ");
    return false;
  };
  writer.load = [&] {
    // No file is the old state and the full text the new one; a file with part of the lines is
    // neither, which is what the sweep looks for.
    if (!std::filesystem::exists(request)) return testing::FoundVersion::kOld;
    return ReadFileBytes(request) == lines ? testing::FoundVersion::kNew : testing::FoundVersion::kNeither;
  };
  const testing::WriteFaultFigures figures = testing::SweepWriteFaults(writer);
  // Pinning the number of steps keeps the test from passing on zero faults when the sweep did not
  // reach the write at all.
  EXPECT_EQ(figures.steps, 6);
  EXPECT_EQ(figures.faults, 0);
}

}  // namespace
}  // namespace korv
