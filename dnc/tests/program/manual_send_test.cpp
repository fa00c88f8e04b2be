// The operator's Send in single mode: the job queue browser picks a job
// that then goes out on port 1 as a Manual machine.
#include <unistd.h>

#include <filesystem>

#include "dnc/tests/program/yarlow_fixture.h"
#include "platform/forms/app.h"
#include "platform/win/test_hooks.h"

namespace korv::yarlowtest {
namespace {

using ManualSendTest = YarlowFixture;

TEST_F(ManualSendTest, BrowserPicksAJobAndCancelSendsNothing) {
  int machine = MakePty(1);
  UseSettings("single.ini");
  testing::WriteFileBytes(DriveC() / "vendrake" / "system" / "jobqueue.dat",
                          "[System]\r\nFileVersion=1\r\n[Burny]\r\n"
                          "PART1=c:\\vendrake\\user\\prod\\P1\\tape\\part1.tap, 0,110105080000\r\nPART2=y\r\n");
  testing::WriteFileBytes(DriveC() / "vendrake" / "user" / "prod" / "P1" / "tape" / "part1.tap",
                          "%\r\nN1 G01 X5\r\nN2 M30\r\n");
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
  // The machine on the line gets the tape.
  std::string sent;
  for (int i = 0; i < 40 && sent.find("M30") == std::string::npos; ++i) {
    driver_->StepClock(50);
    sent += ReadAvailable(machine);
  }
  EXPECT_NE(sent.find("N1 G01 X5\r\nN2 M30\r\n"), std::string::npos) << sent;
  for (const std::string& f : driver_->Failures()) ADD_FAILURE() << f;
}

}  // namespace
}  // namespace korv::yarlowtest

namespace korv::yarlowtest {
namespace {

// Send and Receive by file through the job entry editor, with a simulated
// machine on the pty of COM1.
class ManualFileTest : public YarlowFixture {
 protected:
  void StartWith(int fileSelection) {
    machine_ = MakePty(1);
    std::string settings = testing::ReadFileBytes(testing::TestDataPath("dnc/single.ini"));
    settings.replace(settings.find("FileSelection=0"), 15, "FileSelection=" + std::to_string(fileSelection));
    WriteSettings(settings);
    testing::WriteFileBytes(DriveC() / "vendrake" / "user" / "prod" / "P1" / "tape" / "part1.tap",
                            "%\r\nN1 G00 X10\r\nN2 M30\r\n");
    ASSERT_TRUE(StartProgram());
  }
  FrmEdit& editor() { return program_->Editor(); }
  int machine_ = -1;
};

TEST_F(ManualFileTest, SendByFileRefusesAMissingTapeAndSendsAnExistingOne) {
  StartWith(1);
  driver_->ScriptForm("frmEdit", [this](Form& f) {
    FrmEdit& e = editor();
    EXPECT_EQ(f.Caption(), "Pick Tape File to Send");
    EXPECT_EQ(e.cmdOK.Caption(), "Send");
    EXPECT_FALSE(e.txtJobName.Visible());
    EXPECT_FALSE(e.txtNoTx.Visible());
    EXPECT_FALSE(e.Label1.Visible());
    EXPECT_EQ(e.drvList.Drive().substr(0, 2), "c:");
    driver_->SetText(e.cmbDirectory, "P1");
    driver_->SetText(e.cmbTapeFile, "missing.tap");
    ScriptMessageBoxAnswer(kAnswerOk);
    driver_->Press(e.cmdOK);
    EXPECT_TRUE(f.Visible());
    EXPECT_TRUE(e.cmbTapeFile.HasFocus());
    EXPECT_EQ(server().state().ActiveCount, 0);
    driver_->SetText(e.cmbTapeFile, "part1.tap");
    driver_->Press(e.cmdOK);
  });
  driver_->Press(main().cmdSend);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Invalid tape file name or tape not found"});
  const PortRecord& p = server().port(1);
  // The directory list offers the folders in lower case.
  EXPECT_EQ(p.ProgramName, "c:\\vendrake\\user\\prod\\p1\\tape\\part1.tap");
  EXPECT_EQ(p.MachineType, kMachineManual);
  EXPECT_EQ(p.Timeout, 60);
  EXPECT_EQ(server().state().DefaultQueues[kMachineManual], "");
  std::string sent;
  for (int i = 0; i < 40 && sent.find("M30") == std::string::npos; ++i) {
    driver_->StepClock(50);
    sent += ReadAvailable(machine_);
  }
  EXPECT_NE(sent.find("N1 G00 X10\r\nN2 M30\r\n"), std::string::npos) << sent;
  driver_->StepClock(1000);
  EXPECT_EQ(server().state().ActiveCount, 0);

  // The editor opens on the last transfer's directory and tape; Cancel
  // sends nothing.
  driver_->ScriptForm("frmEdit", [this](Form&) {
    EXPECT_EQ(editor().cmbDirectory.Text(), "p1");
    EXPECT_EQ(editor().cmbTapeFile.Text(), "part1.tap");
    driver_->Press(editor().cmdCancel);
  });
  driver_->Press(main().cmdSend);
  EXPECT_EQ(server().state().ActiveCount, 0);
  for (const std::string& f : driver_->Failures()) ADD_FAILURE() << f;
}

TEST_F(ManualFileTest, ReceiveStoresWhatArrivesUntilEof) {
  StartWith(0);
  // The editor was last left on an AVL directory.
  program_->EditorStore().currentDirType = kJobDirAvl;
  editor().optAVL.SetEnabled(true);
  editor().cmbTapeFile.AddItem("OLD");
  driver_->ScriptForm("frmEdit", [this](Form& f) {
    FrmEdit& e = editor();
    EXPECT_EQ(f.Caption(), "Enter Tape File to Receive");
    EXPECT_EQ(e.cmdOK.Caption(), "Receive");
    EXPECT_TRUE(e.optNormal.Value());
    EXPECT_FALSE(e.optAVL.Enabled());
    EXPECT_EQ(e.cmbTapeFile.ListCount(), 0);
    driver_->SetText(e.cmbDirectory, "UPL");
    driver_->SetText(e.cmbTapeFile, "in.tap");  // need not exist yet
    driver_->Press(e.cmdOK);
  });
  driver_->Press(main().cmdReceive);
  EXPECT_TRUE(editor().optAVL.Enabled());
  EXPECT_EQ(main().cmdReceive.Caption(), "EO&F");
  EXPECT_TRUE(main().cmdReceive.Enabled());
  EXPECT_FALSE(main().cmdSend.Enabled());
  EXPECT_EQ(server().port(1).Timeout, 300);

  WritePeer(machine_, "LINE 1\r\nLINE 2\r\n");
  driver_->StepClock(500);
  // The pty hands the lines over in its own time, which on a loaded machine
  // can be after the stepped clock's turns: wait, in real time, until the
  // upload being written holds them.
  const std::filesystem::path folder = DriveC() / "vendrake" / "user" / "prod" / "UPL" / "tape";
  const auto holdsBothLines = [&folder] {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      if (entry.is_regular_file(ec) && entry.file_size(ec) >= 16) return true;
    }
    return false;
  };
  for (int i = 0; i < 500 && !holdsBothLines(); ++i) {
    usleep(10000);
    driver_->Pump();
  }
  // EOF ends the receive at once, whatever the machine still sends.
  driver_->Press(main().cmdReceive);
  driver_->StepClock(200);
  EXPECT_EQ(main().cmdReceive.Caption(), "&Receive");
  EXPECT_TRUE(main().cmdSend.Enabled());
  WritePeer(machine_, "LATE\r\n");
  driver_->StepClock(500);
  EXPECT_EQ(testing::ReadFileBytes(DriveC() / "vendrake" / "user" / "prod" / "UPL" / "tape" / "in.tap"),
            "LINE 1\r\nLINE 2\r\n");
  for (const std::string& f : driver_->Failures()) ADD_FAILURE() << f;
}

}  // namespace
}  // namespace korv::yarlowtest
