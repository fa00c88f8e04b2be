// The operator's Send in single mode: the job queue browser picks a job
// that then goes out on port 1 as a Manual machine.
#include "dnc/tests/program/yarlow_fixture.h"
#include "platform/forms/app.h"

namespace korv::yarlowtest {
namespace {

using ManualSendTest = YarlowFixture;

TEST_F(ManualSendTest, BrowserPicksAJobAndCancelSendsNothing) {
  MakePty(1);
  UseSettings("single.ini");
  testing::WriteFileBytes(DriveC() / "vendrake" / "system" / "jobqueue.dat",
                          "[System]\r\nFileVersion=1\r\n[Burny]\r\nPART1=x\r\nPART2=y\r\n");
  ASSERT_TRUE(StartProgram());
  FrmJobQSend& browser = program_->jobQSend;

  // Cancel: port 1 stays idle.
  driver_->ScriptForm("frmJobQSend", [this, &browser](Form& f) {
    EXPECT_EQ(f.Caption(), "Pick Tape File to Send");
    ASSERT_EQ(browser.lstQueues.ListCount(), 1);  // no [QueueNames]: the one queue "Burny"
    EXPECT_EQ(browser.lstQueues.List(0), "Burny");
    ASSERT_EQ(browser.lstJobs.ListCount(), 2);
    EXPECT_FALSE(browser.cmdSend.Enabled());
    driver_->Choose(browser.lstJobs, 1);
    EXPECT_TRUE(browser.cmdSend.Enabled());
    driver_->Press(browser.cmdUpdate);  // a refresh needs a new click
    EXPECT_FALSE(browser.cmdSend.Enabled());
    driver_->Choose(browser.lstJobs, 1);
    driver_->Press(browser.cmdClose);
  });
  driver_->Press(main().cmdSend);
  EXPECT_EQ(server().state().ActiveCount, 0);

  driver_->ScriptForm("frmJobQSend", [this, &browser](Form&) {
    EXPECT_EQ(browser.lstJobs.ListIndex(), 1);  // the browser kept its lists and selection
    driver_->Choose(browser.lstJobs, 0);
    driver_->Press(browser.cmdSend);
  });
  driver_->Press(main().cmdSend);
  const PortRecord& p = server().port(1);
  EXPECT_EQ(server().state().ActiveCount, 1);
  EXPECT_EQ(p.MachineType, kMachineManual);
  EXPECT_EQ(p.TransferMode, kModeTransmitting);
  EXPECT_EQ(p.ProgramName, "PART1");
  EXPECT_EQ(p.Timeout, 60);
  EXPECT_EQ(server().state().DefaultQueues[kMachineManual], "Burny");
  for (const std::string& f : driver_->Failures()) ADD_FAILURE() << f;
}

}  // namespace
}  // namespace korv::yarlowtest
