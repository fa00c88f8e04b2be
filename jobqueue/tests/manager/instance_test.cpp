// The real program started on a fixture installation runs its start-up and
// stays; a second copy refuses to start with its message and ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "jobqueue/tests/manager/manager_fixture.h"
#include "platform/forms/instances.h"
#include "platform/process/process.h"
#include "platform/testing/test_files.h"
#include "platform/testing/started_program.h"

namespace korv {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

class InstanceTest : public testing::ManagerFixture {
 protected:
  void SetUp() override {
    initForms_ = false;
    ManagerFixture::SetUp();
  }
  void TearDown() override {
    if (first_) testing::EndStartedProgram(*first_, SIGKILL);
    ManagerFixture::TearDown();
  }
  std::optional<ChildProcess> first_;
};

TEST_F(InstanceTest, SecondCopyIsRefused) {
  Settings("[JobQueue]\r\nTransactionLogging=-1\r\n[QueueNames]\r\nBurny=1\r\n");
  Queue("[System]\r\nFileVersion=1\r\n\r\n[Burny]\r\n");
  first_ = StartProgram(testing::BinDir() / "ibrant", {});
  ASSERT_TRUE(first_.has_value());
  // The caption shows before the start-up has logged its first line, and
  // the log file can be there a moment before the line is in it.
  auto up = [&] {
    return FindWindowByTitle("Job Queue Manager - 3.01") && std::filesystem::exists(logFile_) &&
           LogText().find("PROGRAM STARTS") != std::string::npos;
  };
  const std::string why = testing::WaitForProgramTo(first_->pid, up);
  ASSERT_TRUE(FindWindowByTitle("Job Queue Manager - 3.01")) << why;
  EXPECT_NE(LogText().find("(JQM) **** PROGRAM STARTS ********"), std::string::npos);
  static char name[] = "ibrant";
  static char* argv[] = {name, nullptr};
  InitForms(1, argv, "ibrant");

  ScriptMessageBoxAnswer(kAnswerOk);
  unsigned beeps = BeepCount();
  Start();
  auto boxes = ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Job Queue Manager is already an active task. Please switch to this task.");
  EXPECT_EQ(boxes[0].type, static_cast<unsigned>(kMsgCritical));
  EXPECT_EQ(BeepCount(), beeps + 1);
  EXPECT_TRUE(Ended());
  EXPECT_FALSE(form_->Visible());
}

// Stopped as a PC shutting down stops it (SIGTERM), by Ctrl+C (SIGINT) or
// by its session going (SIGHUP), the program ends as Close ends it: the
// current job is saved to its settings, its end line is the last line it
// logs, and it exits normally.
TEST_F(InstanceTest, EachTerminationSignalEndsTheProgramAsCloseDoes) {
  Queue("[System]\r\nFileVersion=1\r\n\r\n[Burny]\r\n");
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    Settings("[JobQueue]\r\nTransactionLogging=-1\r\n[QueueNames]\r\nBurny=1\r\n");
    WriteFileBytes(logFile_, "");
    first_ = StartProgram(testing::BinDir() / "ibrant", {});
    ASSERT_TRUE(first_.has_value());
    const std::string why = testing::WaitForProgramTo(
        first_->pid, [&] { return LogText().find("PROGRAM STARTS") != std::string::npos; });
    ASSERT_NE(LogText().find("(JQM) **** PROGRAM STARTS ********"), std::string::npos) << why;
    ASSERT_EQ(kill(first_->pid, signal), 0);
    std::string hung;
    const WaitResult ended = testing::WaitForStartedProgramToEnd(*first_, hung);
    if (ended.status != WaitStatus::kTimedOut) first_.reset();  // reaped: nothing left to kill
    EXPECT_EQ(ended.status, WaitStatus::kExited) << ended.signal << hung;
    EXPECT_EQ(ended.exitCode, 0);
    const std::string log = LogText();
    const std::string last = "(JQM) **** PROGRAM ENDS **********\r\n";
    EXPECT_TRUE(log.size() >= last.size() && log.compare(log.size() - last.size(), last.size(), last) == 0) << log;
    // The current job's keys, which the settings did not hold, are written.
    const std::string settings = SettingsText();
    for (const char* key : {"CurrentJobName=", "CurrentDrive=", "CurrentDirectory=", "CurrentFile=",
                            "CurrentAVLName=", "CurrentDirType=0"}) {
      EXPECT_NE(settings.find(std::string("\r\n") + key), std::string::npos) << key << "\n" << settings;
    }
  }
}

TEST_F(InstanceTest, ConversionWaitsWhileTheDncServerRuns) {
  // The DNC server starts on a version-1 file; the file is then of an
  // older version, as if restored from a backup.
  Settings("[QueueNames]\r\nBurny=1\r\n");
  Queue("[System]\r\nFileVersion=1\r\n");
  WriteFileBytes(win_ / "jobqueue32.ini", ReadFileBytes(testing::TestDataPath("dnc/wifi.ini")));
  first_ = StartProgram(testing::BinDir() / "yarlow", {});
  ASSERT_TRUE(first_.has_value());
  const std::string why = testing::WaitForProgramTo(first_->pid, [] { return FindWindowByTitle("Orvane DNC Server"); });
  ASSERT_TRUE(why.empty()) << "the DNC server's window did not come: " << why;
  const std::string older = "[Burny]\r\nJ1=c:\\vendrake\\user\\prod\\job7\\tape\\a.tap, 0\r\n";
  Queue(older);
  static char name[] = "ibrant";
  static char* argv[] = {name, nullptr};
  InitForms(1, argv, "ibrant");

  ScriptMessageBoxAnswer(kAnswerRetry);
  ScriptMessageBoxAnswer(kAnswerCancel);
  Start();
  auto boxes = ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const ShownMessageBox& box : boxes) {
    EXPECT_EQ(box.text, "JobQueue Conversion is required, and DNC Server is running. Please Close DNC Server and Try Again.");
    EXPECT_EQ(box.type, static_cast<unsigned>(kMsgRetryCancel | kMsgCritical));
  }
  EXPECT_TRUE(Ended());
  EXPECT_EQ(QueueText(), older);
}

}  // namespace
}  // namespace korv
