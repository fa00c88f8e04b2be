// The system check through the Check button and the scheduler: the paths of
// [SystemCheck], and loop-back ports on two multiplexed lines, one plugged
// (the test echoes what the server sends) and one silent.
#include "dnc/check/system_check.h"
#include "dnc/tests/program/yarlow_fixture.h"
#include "platform/forms/app.h"

namespace korv::yarlowtest {
namespace {

// Port3 belongs to the primary line and Port2 to the secondary. In the server's common numbering,
// with 24 ports on an ALINE900 line, they are 3 and 24 + 2 = 26, the indexes the tests use for
// LoopbackStatus.
constexpr const char* kDualLoopback =
    "[JobQueue]\r\nTransactionLogging=-1\r\nOpMode=DualMulti\r\n"
    "[Comms]\r\nCommPort=1\r\nSettings=9600,N,8,1\r\n[TwinComm]\r\nCommPort=2\r\nSettings=9600,N,8,1\r\n"
    "[Multi]\r\nControlChar=35\r\nSwitchType=ALINE900\r\nPort3=Loopback\r\nPort5=Burny\r\n"
    "[DualMulti]\r\nControlChar=35\r\nSwitchType=ALINE900\r\nPort2=Loopback\r\n";
// The first path exists in the test's installation and the second does not. The text ends inside
// [SystemCheck], so a test can append further keys of that section.
constexpr const char* kPaths = "[SystemCheck]\r\nCheckPath1=c:\\vendrake\\system\r\nCheckPath2=c:\\data\r\n";

class SystemCheckTest : public YarlowFixture {
 protected:
  // Makes both devices before the start, which opens both lines.
  void StartWith(const std::string& settings) {
    primary_ = MakePty(1);
    secondary_ = MakePty(2);
    WriteSettings(settings);
    ASSERT_TRUE(StartProgram());
  }
  FrmSysChk& results() { return program_->sysChk; }
  // What MakePty gave for COM1; StepEchoing takes it to echo on that line alone.
  int primary_ = -1;
  int secondary_ = -1;
};

TEST_F(SystemCheckTest, ManualCheckReportsPathsAndEachLoopbackPort) {
  StartWith(std::string(kDualLoopback) + kPaths);
  driver_->Press(main().cmdCheck);
  ASSERT_TRUE(results().Visible());
  EXPECT_EQ(results().Caption(), "System Check Results");
  // Both buttons stay disabled while the check runs, so it can neither be dismissed nor started
  // twice.
  EXPECT_FALSE(results().cmdOK.Enabled());
  EXPECT_FALSE(main().cmdCheck.Enabled());
  EXPECT_EQ(server().state().LoopbackStatus[3], kLoopbackNotStarted);
  // Both loop-back ports count as active from the moment the check begins, though neither test has
  // started.
  EXPECT_EQ(server().state().ActiveCount, 2);

  // Only the primary line is echoed, so port 3 gets its text back while the secondary's port hears
  // nothing and fails within these 3 seconds.
  StepEchoing(primary_, 3000);
  EXPECT_EQ(results().txtResults.Text(),
            "Testing System Path(s) and File(s)...\r\n\r\n"
            "    C:\\VENDRAKE\\SYSTEM ...Found.\r\n"
            "    C:\\DATA ...NOT FOUND.\r\n"
            "\r\nTesting Loopback Port(s) and System Timer...\r\n\r\n"
            "    Primary Port:03 Loopback Test Passed.\r\n"
            "    Secondary Port:02 Loopback Test FAILED.\r\n"
            "    System Timer Passed.\r\n");
  EXPECT_EQ(server().state().LoopbackStatus[3], kLoopbackPassed);
  EXPECT_EQ(server().state().LoopbackStatus[26], kLoopbackFailed);
  EXPECT_EQ(server().state().ActiveCount, 0);
  std::string log = LogBytes();
  // The log keeps the path as the settings spell it; the results window shows it in capitals.
  EXPECT_NE(log.find("**** Manual System Check, c:\\data Not Found. ( 2)"), std::string::npos) << log;
  EXPECT_NE(log.find("**** Loopback Test Failed. Received: "), std::string::npos) << log;
  EXPECT_EQ(log.find("CheckPath"), std::string::npos);

  ASSERT_TRUE(results().cmdOK.Enabled());
  driver_->Press(results().cmdOK);
  EXPECT_FALSE(results().Loaded());
  EXPECT_TRUE(main().cmdCheck.Enabled());
  for (const std::string& f : driver_->Failures()) ADD_FAILURE() << f;
}

TEST_F(SystemCheckTest, WithAPortActiveTheLoopbackTestsAreOmitted) {
  StartWith(kDualLoopback);
  // An active port disables the Check button, and the check refuses to run while that button is
  // disabled.
  server().port(5).TransferMode = kModeTransmitting;
  server().AddActivePort(5);
  EXPECT_FALSE(main().cmdCheck.Enabled());
  // The check runs only while the Check button is enabled.
  EXPECT_FALSE(program_->check.Run(true));
  // Enabling the button by hand gets past that refusal. Loading the results window then runs the
  // check, which finds the port still active and leaves out the loop-back tests.
  main().cmdCheck.SetEnabled(true);
  results().Load();
  EXPECT_EQ(results().txtResults.Text(),
            "Testing System Path(s) and File(s)...\r\n\r\n"
            "    None Specified.\r\n"
            "\r\nTesting Loopback Port(s) and System Timer...\r\n\r\n"
            "    No Loopback Ports, Loopback and Timer Tests Omitted.\r\n");
  // No time has to be stepped: with nothing to wait for, the check is over when Load returns.
  EXPECT_TRUE(results().cmdOK.Enabled());
  EXPECT_EQ(server().state().LoopbackStatus[3], kLoopbackNotStarted);
  EXPECT_EQ(LogBytes().find("System Check"), std::string::npos);
}

TEST_F(SystemCheckTest, TheSchedulerRunsTheAutomaticCheckAndLogsOnlyFailures) {
  // The interval key is appended to kPaths and so falls in [SystemCheck].
  StartWith(std::string(kDualLoopback) + kPaths + "AutoCheckInterval=1\r\n");
  // An interval of 1 is one minute: nothing may be logged at 59 s. The next 4 s reach 63 s, which
  // leaves about 3 s after the minute for the loop-back tests to end, as long as the manual check
  // gets.
  StepEchoing(primary_, 59000);
  EXPECT_EQ(LogBytes().find("System Check"), std::string::npos);
  StepEchoing(primary_, 4000);
  std::string log = LogBytes();
  EXPECT_NE(log.find("**** Auto System Check, c:\\data Not Found. ( 2)"), std::string::npos) << log;
  EXPECT_EQ(log.find("vendrake\\system Not Found"), std::string::npos) << log;
  EXPECT_EQ(server().state().LoopbackStatus[3], kLoopbackPassed);
  EXPECT_EQ(server().state().LoopbackStatus[26], kLoopbackFailed);
  EXPECT_TRUE(main().cmdCheck.Enabled());
  // The automatic check leaves no results window open; its findings are in the log and in
  // LoopbackStatus.
  EXPECT_FALSE(results().Loaded());
}

}  // namespace
}  // namespace korv::yarlowtest
