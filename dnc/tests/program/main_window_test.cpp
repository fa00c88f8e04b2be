// The main window of a running server: the blinking title, the tray icon
// and its menu, ON/OFF line, the status window and closing.
#include <csignal>
#include <cstring>

#include "dnc/program/frm_dnc_status.h"
#include "dnc/tests/program/yarlow_fixture.h"
#include "platform/forms/app.h"
#include "platform/forms/tray_icon.h"
#include "platform/fs/file_lock.h"
#include "platform/testing/heap_in_use.h"
#include "platform/testing/stderr_capture.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv::yarlowtest {
namespace {

class MainWindowTest : public YarlowFixture {
 protected:
  void SetUp() override {
    MakePty(1);
    UseSettings("single.ini");
    ASSERT_TRUE(StartProgram());
  }
};

TEST_F(MainWindowTest, IdleTitleBlinksEachSecondAndIsWrittenOnlyWhenItChanges) {
  EXPECT_EQ(main().Caption(), "DNC Server - Inactive - 08:09");
  int writes = main().titleWrites();
  driver_->StepClock(400);  // still second 10: the scheduler ticks, the title stays
  EXPECT_EQ(main().titleWrites(), writes);
  driver_->StepClock(700);  // second 11
  EXPECT_EQ(main().Caption(), "DNC Server - Inactive - 08 09");
  EXPECT_EQ(main().titleWrites(), writes + 1);
  driver_->StepClock(1000);  // second 12
  EXPECT_EQ(main().Caption(), "DNC Server - Inactive - 08:09");
  EXPECT_EQ(main().titleWrites(), writes + 2);
}

// The scheduler reports the ports at every tick; a text box whose text
// stays is not written again, so it is not repainted and a selection the
// operator made in it stays.
TEST_F(MainWindowTest, TheTicksOfAnIdleServerLeaveTheTextBoxesAlone) {
  struct Box {
    TextBox& box;
    int start, length;
  } boxes[] = {{main().txtMachineName, 5, 6}, {main().txtActivePorts, 10, 6}};
  for (Box& b : boxes) {
    ASSERT_GE(static_cast<int>(b.box.Text().size()), b.start + b.length) << b.box.Text();
    b.box.SetSelStart(b.start);
    b.box.SetSelLength(b.length);
  }
  driver_->StepClock(1000);  // two ticks of the idle scheduler; no box changes
  for (const Box& b : boxes) {
    EXPECT_EQ(b.box.SelStart(), b.start) << b.box.Text();
    EXPECT_EQ(b.box.SelLength(), b.length) << b.box.Text();
  }
}

// The server reports every line it sends; the label shows the latest one
// at most once in 50 ms, and never lags further behind.
TEST_F(MainWindowTest, TheLastOutputLabelFollowsTheLinesSentAtAFewDozenUpdatesASecond) {
  auto line = [](int k) { return "N" + std::to_string(k) + " G01 X1000.125 Y" + std::to_string(k) + ".5\r\n"; };
  int changes = 0;
  std::string shown = main().lblOutput.Caption();
  auto look = [&] {
    if (main().lblOutput.Caption() == shown) return;
    shown = main().lblOutput.Caption();
    ++changes;
  };
  // 300 lines, one a millisecond.
  for (int k = 0; k < 300; ++k) {
    main().ShowOutput(line(k));
    look();
    driver_->StepClock(1);
    look();
  }
  EXPECT_LE(changes, 7);
  driver_->StepClock(50);
  EXPECT_EQ(main().lblOutput.Caption(), line(299));

  // After a quiet interval a line shows at once, and a burst behind it
  // within the interval.
  main().ShowOutput(line(300));
  EXPECT_EQ(main().lblOutput.Caption(), line(300));
  main().ShowOutput(line(301));
  main().ShowOutput("");
  EXPECT_EQ(main().lblOutput.Caption(), line(300));
  driver_->StepClock(50);
  EXPECT_EQ(main().lblOutput.Caption(), "");
}

TEST_F(MainWindowTest, MinimisingHidesAndTheTrayIconBringsTheWindowBack) {
  main().SetWindowState(kStateMinimized);
  driver_->Pump();
  EXPECT_FALSE(main().Visible());
  driver_->ClickTray(main().tray(), kTrayLeftUp);
  EXPECT_TRUE(main().Visible());
  EXPECT_EQ(main().WindowState(), kStateNormal);
  EXPECT_EQ(main().tray().Tip(), main().Caption());

  main().SetWindowState(kStateMinimized);
  driver_->Pump();
  EXPECT_FALSE(main().Visible());
  driver_->ClickTray(main().tray(), kTrayLeftDoubleClick);
  EXPECT_TRUE(main().Visible());

  main().SetWindowState(kStateMinimized);
  driver_->Pump();
  driver_->ScriptPopupChoice(main().stOpen);
  driver_->ClickTray(main().tray(), kTrayRightUp);
  EXPECT_TRUE(main().Visible());
  EXPECT_TRUE(driver_->Failures().empty());
}

TEST_F(MainWindowTest, ActivePortShowsInTitleSummaryAndTrayIcon) {
  server().port(1).MachineType = kMachineBurny;
  server().port(1).TransferMode = kModeTransmitting;
  server().AddActivePort(1);
  EXPECT_EQ(main().txtActivePorts.Text(), "Number of Active Ports:  1");
  EXPECT_EQ(main().tray().IconName(), "icoActive");
  EXPECT_EQ(main().txtMachineName.Text(), "Burny");
  EXPECT_NE(main().Caption().find("DNC Server - "), std::string::npos);
  EXPECT_EQ(main().Caption().find("Inactive"), std::string::npos);
  EXPECT_EQ(main().txtCommsMode.Text(), main().Caption().substr(std::string("DNC Server - ").size()));
}

TEST_F(MainWindowTest, ClosingWhileAPortIsActiveAsksAndNoKeepsServing) {
  server().port(1).MachineType = kMachineBurny;
  server().AddActivePort(1);
  ScriptMessageBoxAnswer(kAnswerNo);
  driver_->Close(main());
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(ShownMessageBoxes()[0].text, "Server Currently Active - Are You Sure?");
  EXPECT_EQ(ShownMessageBoxes()[0].caption, "Closing DNC Server");
  EXPECT_FALSE(Ended());
  EXPECT_TRUE(main().Loaded());
  EXPECT_TRUE(server().SerialLineOpen(0));

  // Off line is refused while the port is active.
  driver_->Press(main().cmdOnOffLine);
  EXPECT_EQ(main().cmdOnOffLine.Caption(), "ON Li&ne");

  ScriptMessageBoxAnswer(kAnswerYes);
  driver_->Close(main());
  EXPECT_TRUE(Ended());
  EXPECT_FALSE(server().SerialLineOpen(0));
  EXPECT_FALSE(main().tray().Shown());
  EXPECT_EQ(LogBytes().find("PROGRAM ENDS"), std::string::npos);  // the close box logs no end
}

TEST_F(MainWindowTest, OffLineEnablesTheSettingsButtonsAndCloseEndsTheProgram) {
  driver_->Press(main().cmdOnOffLine);
  EXPECT_EQ(main().cmdOnOffLine.Caption(), "OFF Li&ne");
  EXPECT_FALSE(server().SerialLineOpen(0));
  EXPECT_EQ(main().txtSettings0.Text(), "Port NOT Opened COM1:9600,N,8,1");
  EXPECT_TRUE(main().cmdClose.Enabled());
  EXPECT_TRUE(main().cmdOptions.Enabled());
  EXPECT_TRUE(main().cmdMode.Enabled());
  EXPECT_FALSE(main().cmdCheck.Enabled());
  EXPECT_FALSE(main().cmdSend.Enabled());

  driver_->Press(main().cmdOnOffLine);
  EXPECT_EQ(main().cmdOnOffLine.Caption(), "ON Li&ne");
  EXPECT_TRUE(server().SerialLineOpen(0));
  EXPECT_TRUE(main().cmdSend.Enabled());
  EXPECT_FALSE(main().cmdClose.Enabled());

  driver_->Press(main().cmdOnOffLine);
  driver_->Press(main().cmdClose);
  EXPECT_TRUE(Ended());
  EXPECT_NE(LogBytes().find("**** PROGRAM ENDS ****************"), std::string::npos);
  EXPECT_TRUE(driver_->Failures().empty());
}

}  // namespace
}  // namespace korv::yarlowtest

namespace korv::yarlowtest {
namespace {

// A server with one job whose tape the operator's Send puts on port 1.
class EndSignalTest : public YarlowFixture {
 protected:
  void StartWithAJob() {
    UseSettings("single.ini");
    testing::WriteFileBytes(queueFile_, "[System]\r\nFileVersion=1\r\n[Burny]\r\n"
                                        "PART1=c:\\vendrake\\user\\prod\\P1\\tape\\part1.tap, 0,110105080000\r\n");
    testing::WriteFileBytes(DriveC() / "vendrake" / "user" / "prod" / "P1" / "tape" / "part1.tap", "N1 M30\r\n");
    ASSERT_TRUE(StartProgram());
  }
  // Sends the job while another program holds the job queue file: its
  // stamp waits.
  void SendWhileTheQueueIsBusy(int machine, FileLock& other) {
    ASSERT_EQ(other.TryAcquire(queueFile_), LockState::kAcquired);
    server().StartManualSend("PART1", "Burny");
    std::string sent;
    for (int i = 0; i < 40 && sent.find("M30") == std::string::npos; ++i) {
      driver_->StepClock(50);
      sent += ReadAvailable(machine);
    }
    EXPECT_NE(sent.find("N1 M30\r\n"), std::string::npos) << sent;
    EXPECT_EQ(server().pendingStampCount(), 1u);
  }
  std::filesystem::path queueFile_ = DriveC() / "vendrake" / "system" / "jobqueue.dat";
  const std::string programEnds_ = "DNC SERVER 3.07: **** PROGRAM ENDS ****************\r\n";
};

// Each signal that asks the server to end ends it as Close does: the stamp
// still waiting is written, and "PROGRAM ENDS" is the last line logged.
TEST_F(EndSignalTest, TermIntAndHupEachEndTheServerAsCloseDoes) {
  const int machine = MakePty(1);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    Restart();
    StartWithAJob();
    FileLock other;
    SendWhileTheQueueIsBusy(machine, other);
    other.Release();
    ASSERT_EQ(raise(signal), 0);
    driver_->Pump();
    EXPECT_TRUE(Ended());
    EXPECT_NE(testing::ReadFileBytes(queueFile_).find("PART1=c:\\vendrake\\user\\prod\\P1\\tape\\part1.tap, 1,1101050809"),
              std::string::npos)
        << testing::ReadFileBytes(queueFile_);
    const std::string log = LogBytes();
    EXPECT_EQ(log.rfind(programEnds_), log.size() - programEnds_.size()) << log;
  }
}

// A stamp the end cannot write either is named on standard error and in
// the log, before the last line.
TEST_F(EndSignalTest, AStampTheEndCannotWriteIsNamed) {
  const int machine = MakePty(1);
  StartWithAJob();
  FileLock other;
  SendWhileTheQueueIsBusy(machine, other);
  testing::StandardErrorCapture stderrText;
  ASSERT_EQ(raise(SIGTERM), 0);
  driver_->Pump();
  EXPECT_TRUE(Ended());
  // Logged for the port, which is idle again by then.
  const std::string named = "P_Port:001 (Disabled) Job Not Stamped, Program Ends.. Burny/PART1";
  EXPECT_NE(stderrText.Text().find(named + "\n"), std::string::npos) << stderrText.Text();
  const std::string log = LogBytes();
  EXPECT_NE(log.find(named + "\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.rfind(programEnds_), log.size() - programEnds_.size()) << log;
}

// A multiplexer site streaming long tapes all night, its status window
// open: each port's row names the program it sends or receives, so every
// transfer gives its row a text never shown again, drawn again and again
// while the transfer lasts as the other rows change. What the window keeps
// of the texts it drew stays bounded: over rounds of a thousand transfers
// that bound (a few megabytes) spreads thinner per transfer with every
// round, where a picture kept of every row's text adds as much in each.
TEST_F(YarlowFixture, TheStatusWindowOfALongNightKeepsTheProgramsMemoryBounded) {
  MakePty(1);
  MakePty(2);
  UseSettings("aline900dual.ini");
  ASSERT_TRUE(StartProgram());
  driver_->Press(main().cmdStatus);
  ASSERT_TRUE(program_->status.Visible());
  int k = 0;
  auto transfers = [&](int count) {
    for (int i = 0; i < count; ++i, ++k) {
      const int16_t port = static_cast<int16_t>(2 + k % 5);
      server().ShowPortActivity(port, (k % 2 == 0 ? "Tx #JOB" : "Rx #UPL") + std::to_string(k));
      // The window is painted as a screen paints it.
      UpdateWindow(program_->status.Window());
    }
  };
  transfers(100);
  constexpr double kKeptPerTransfer = 2048;
  const testing::HeapGrowth growth = testing::HeapGrowthPerOperation(0, 1000, kKeptPerTransfer, [&] { transfers(1); });
  EXPECT_LT(growth.perOperation, kKeptPerTransfer) << growth.Describe();
}

}  // namespace
}  // namespace korv::yarlowtest
