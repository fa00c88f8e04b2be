/*
 * Exercises the server core where ports, lines and timers meet: numbers out of range, handshaking,
 * modem signals, line errors, going off line, manual transfers and the automatic check. Some tests
 * feed a port directly with AppendPortInput and then call Tick; others open a line on a
 * pseudo-terminal from MakePty, whose master end plays the machine, and let Step run the time. A
 * port becomes active with its first input or through AddActivePort and stays so until it is
 * released, which several tests wait for through ActiveCount.
 */
#include <gtest/gtest.h>

#include "dnc/tests/core/dnc_fixture.h"
#include "platform/comm/comm_control.h"

namespace korv::dnctest {
namespace {

using CoreEdgeTest = DncFixture;

TEST_F(CoreEdgeTest, NumbersOutsideTheTablesAreNeverUsedAsIndexes) {
  ASSERT_TRUE(Load());
  // The values lie just below the first port, just above the last port 255, and at the lowest end
  // of int16_t.
  for (int16_t n : {int16_t{0}, int16_t{-1}, int16_t{256}, int16_t{-32768}}) {
    server_->DispatchPortProtocol(n);
    server_->ReportPortTimeout(n);
    server_->AddActivePort(n);
    server_->AppendPortInput(n, "x");
    EXPECT_FALSE(server_->SendPortOutput(n));
    EXPECT_FALSE(server_->PortTimedOut(n));
  }
  EXPECT_EQ(server_->state().ActiveCount, 0);
  // Here the port number is valid, but its machine type and phase lie outside the tables; dispatch
  // and timeout report must pass over them as well.
  server_->port(3).MachineType = 99;
  server_->port(3).Phase.Reset(40);
  server_->DispatchPortProtocol(3);
  server_->ReportPortTimeout(3);
  EXPECT_EQ(server_->GetMachineTypeText(99, 1), "");
  EXPECT_EQ(server_->GetMachineTypeText(6, 7), "");
  EXPECT_EQ(server_->GetMachineTypeText(6, 1), "!R");
  // The argument is a place in the list of active ports, counted from 1. The list is empty here,
  // so both 0 and 1 lie outside it.
  server_->DeactivatePort(0);
  server_->DeactivatePort(1);
}

TEST_F(CoreEdgeTest, TncAndBurny4LinesRunWithoutXonXoff) {
  MakePty(1);
  MakePty(2);
  WriteSettings("[JobQueue]\r\nOpMode=Twin\r\n[Comms]\r\nCommPort=1\r\nHandshaking=3\r\n[TwinComm]\r\nCommPort=2\r\n"
                "Handshaking=1\r\nPort1=TNC410\r\nPort2=Burny\r\n");
  ASSERT_TRUE(Load());
  ASSERT_TRUE(server_->OpenSerialLine(0));
  ASSERT_TRUE(server_->OpenSerialLine(1));
  // The setting 3 combines RTS with XON/XOFF. For the TNC 410 only the XON/XOFF half is taken
  // away, while the Burny on the other line keeps XON/XOFF.
  EXPECT_EQ(server_->serialLine(0)->Handshaking(), kCommRTS);  // RTS kept
  EXPECT_EQ(server_->serialLine(1)->Handshaking(), kCommXOnXOff);
  EXPECT_EQ(server_->state().Handshaking[0], 3);  // the setting itself is unchanged
}

TEST_F(CoreEdgeTest, SingleLineDropsXonXoffFromRecognitionToRelease) {
  MakePty(1);
  WriteSettings("[Comms]\r\nCommPort=1\r\nHandshaking=1\r\n");
  ASSERT_TRUE(Load());
  ASSERT_TRUE(server_->OpenSerialLine(0));
  // The bells and the heading are what the Burny 4 is recognised by. The bytes go in directly, and
  // the machine type is set by the Tick that follows.
  server_->AppendPortInput(1, std::string(10, '\x07') + "\r\n---- REQUESTING DOWNLOAD OF PROGRAM- 12\r");
  server_->Tick();
  EXPECT_EQ(server_->port(1).MachineType, kMachineBurny4);
  EXPECT_EQ(server_->serialLine(0)->Handshaking(), kCommNone);
  // Puts the port straight into its last phase, so that one Tick releases it without a whole
  // transfer. The release must bring back the handshaking of the settings.
  server_->port(1).Phase.Reset(kPhaseRelease);
  server_->Tick();
  EXPECT_EQ(server_->state().ActiveCount, 0);
  EXPECT_EQ(server_->serialLine(0)->Handshaking(), kCommXOnXOff);
}

// A line whose modem signals and driver error counters the test sets.
class SignalLine : public CommControl {
 public:
  using CommControl::CommControl;
  // Static, because the server makes the line object through the factory and the test never holds
  // it. The values therefore outlive a test, and each test has to reset those it relies on before
  // it opens the line.
  static inline ModemLines lines;
  static inline LineErrorCounts counts;

 protected:
  std::optional<ModemLines> QueryModemLines() override { return lines; }
  std::optional<LineErrorCounts> QueryErrorCounts() override { return counts; }
};

class SignalHost : public RecordingHost {
 public:
  void ShowLineSignal(int line, LineSignal signal, bool up) override {
    signals.push_back(std::to_string(line) + (signal == LineSignal::kCD ? "CD" : signal == LineSignal::kCTS ? "CTS" : "DSR") +
                      (up ? "+" : "-"));
  }
  std::vector<std::string> signals;
};

TEST_F(CoreEdgeTest, LineSignalsAndRingAreShownAndLogged) {
  MakePty(1);
  WriteSettings("[JobQueue]\r\nTransactionLogging=-1\r\n[Comms]\r\nCommPort=1\r\n");
  SignalHost host;
  DncServer server(loop_, host);
  ASSERT_TRUE(server.LoadDncConfiguration());
  // Must come before OpenSerialLine, which is where the line object is needed.
  server.SetSerialElementFactory([](EventLoop& loop) { return std::make_unique<SignalLine>(loop); });
  SignalLine::lines = {};
  ASSERT_TRUE(server.OpenSerialLine(0));
  SignalLine::lines.cd = true;
  SignalLine::lines.cts = true;
  Step(200, 100);
  SignalLine::lines.cd = false;
  SignalLine::lines.ring = true;
  Step(200, 100);
  // Each change is reported once, although the signals are read repeatedly. The ring is no such
  // signal: it shows up in the status line and in the log instead.
  EXPECT_EQ(host.signals, (std::vector<std::string>{"0CTS+", "0CD+", "0CD-"}));
  EXPECT_EQ(host.status.back(), "The Phone is Ringing");
  EXPECT_NE(LogBytes().find("DNC SERVER 3.07: The Phone is Ringing, Index: 0\r\n"), std::string::npos) << LogBytes();
}

// Overruns of the receiver and of the driver's buffer are line errors
// like framing and parity errors: in the status line and in the log, in
// their place among the traced characters.
TEST_F(CoreEdgeTest, OverrunAndReceiveOverflowAreReportedInTheTrace) {
  int master = MakePty(1);
  WriteSettings("[JobQueue]\r\nTransactionLogging=-1\r\n[Comms]\r\nCommPort=1\r\n");
  SignalHost host;
  DncServer server(loop_, host);
  ASSERT_TRUE(server.LoadDncConfiguration());
  server.state().DebugEnabled = kTrue;
  server.SetSerialElementFactory([](EventLoop& loop) { return std::make_unique<SignalLine>(loop); });
  SignalLine::lines = {};
  SignalLine::counts = {};
  ASSERT_TRUE(server.OpenSerialLine(0));
  WritePeer(master, "AB");
  // Lets the first characters reach the trace before the error counter rises; without this step
  // the order checked at the end would not be settled.
  Step(50, 10);
  SignalLine::counts.overrun = 1;
  Step(100, 100);
  EXPECT_EQ(host.status.back(), "Overrun Error");
  WritePeer(master, "CD");
  Step(50, 10);
  SignalLine::counts.bufferOverrun = 3;
  Step(100, 100);
  EXPECT_EQ(host.status.back(), "Receive Buffer Overflow");
  const std::string log = LogBytes();
  const size_t ab = log.find("RX: AB\r\n");
  const size_t overrun = log.find("DNC SERVER 3.07: Overrun Error, Index: 0\r\n");
  const size_t cd = log.find("RX: CD\r\n");
  const size_t overflow = log.find("DNC SERVER 3.07: Receive Buffer Overflow, Index: 0\r\n");
  // Checking the last position is enough: npos is the largest value, so the rising order below
  // cannot hold if one of the earlier texts is missing.
  ASSERT_NE(overflow, std::string::npos) << log;
  EXPECT_TRUE(ab < overrun && overrun < cd && cd < overflow) << log;
}

TEST_F(CoreEdgeTest, GoingOffLineIsRefusedWhilePortsAreActive) {
  MakePty(1);
  WriteSettings("[Comms]\r\nCommPort=1\r\n");
  ASSERT_TRUE(Load());
  ASSERT_TRUE(server_->SetOnLine(true));
  EXPECT_TRUE(server_->SerialLineOpen(0));
  // A single character makes port 1 active, which is all that is needed to have the request
  // refused with a beep.
  server_->AppendPortInput(1, "x");
  EXPECT_FALSE(server_->SetOnLine(false));
  EXPECT_EQ(host_.boxes.beeps, 1);
  EXPECT_TRUE(server_->SerialLineOpen(0));
  server_->DeactivatePort(1);
  EXPECT_TRUE(server_->SetOnLine(false));
  EXPECT_FALSE(server_->SerialLineOpen(0));
}

TEST_F(CoreEdgeTest, ManualSendAndReceiveUsePort1) {
  int master = MakePty(1);
  WriteSettings("[JobQueue]\r\nTransactionLogging=-1\r\nUpLoadDirectory=UPL\r\n[Comms]\r\nCommPort=1\r\n");
  WriteJobQueue("[System]\r\nFileVersion=1\r\n[Q1]\r\n42=c:\\x\\tape\\42.tap, 0,\r\n");
  WriteTape("x/tape/42.tap", "N1\r\n");
  ASSERT_TRUE(Load());
  server_->RegisterDialogue(kMachineManual, &ServeTestBurnyPort);  // any dialogue that sends lines
  ASSERT_TRUE(server_->OpenSerialLine(0));
  server_->state().EndOfLine = "\r\n";
  server_->StartManualSend("42", "Q1");
  EXPECT_EQ(server_->port(1).Timeout, 60);
  // Five bytes: the tape's four, N1 with its line end, and the closing EOT.
  EXPECT_EQ(ReadPeer(master, 5), "N1\r\n\x04");
  ASSERT_TRUE(StepUntil([&] { return server_->state().ActiveCount == 0; }));
  // The number after the path counts up from 0 to 1 once the job has been sent.
  EXPECT_NE(testing::ReadFileBytes(DriveC() / "vendrake" / "system" / "jobqueue.dat").find("42=c:\\x\\tape\\42.tap, 1,"),
            std::string::npos);
  // By path: the tape's own name, kept as typed.
  server_->StartManualSend("c:\\x\\tape\\42.tap", "");
  EXPECT_EQ(ReadPeer(master, 5), "N1\r\n\x04");
  ASSERT_TRUE(StepUntil([&] { return server_->state().ActiveCount == 0; }));

  const std::string target = "c:\\x\\got.txt";
  server_->StartManualReceive(target);
  // Receiving waits 300 where sending waits 60.
  EXPECT_EQ(server_->port(1).Timeout, 300);
  WritePeer(master, "A1\rA2\r");
  Step(200);
  // The received text carries no end mark, so the receive has to be finished by hand. The
  // machine's bare CR line ends are stored as CR LF.
  server_->FinishManualReceive();
  ASSERT_TRUE(StepUntil([&] { return server_->state().ActiveCount == 0; }));
  EXPECT_EQ(testing::ReadFileBytes(DriveC() / "x" / "got.txt"), "A1\r\nA2\r\n");
}

TEST_F(CoreEdgeTest, TheAutomaticCheckRunsAfterItsInterval) {
  WriteSettings(testing::ReadFileBytes(testing::TestDataPath("dnc/aline525h.ini")));
  ASSERT_TRUE(Load());
  std::vector<bool> runs;
  server_->SetSystemCheck([&](bool automatic) { runs.push_back(automatic); });
  server_->Start();
  // The file sets an interval of 3, counted in minutes: nothing may run after 179 seconds, and one
  // run must have happened after 181.
  Step(3 * 60000 - 1000, 500);
  EXPECT_TRUE(runs.empty());
  Step(2000, 500);
  EXPECT_EQ(runs, std::vector<bool>{true});
}

TEST_F(CoreEdgeTest, AWifiReloadAfterTheCheckWaitsUntilNoPortIsActive) {
  const std::string wifi = testing::ReadFileBytes(testing::TestDataPath("dnc/wifi.ini"));
  WriteSettings(wifi + "[SystemCheck]\r\nAutoCheckInterval=1\r\n");
  ASSERT_TRUE(Load());
  // The check's loop-back test keeps port 3 active for a while.
  server_->SetSystemCheck([&](bool) {
    server_->port(3).TransferMode = kModeReceiving;
    server_->port(3).Phase = kPhaseRecognised;
    server_->AddActivePort(3);
  });
  server_->Start();
  // A reload would take the new queue name of port 3.
  WriteSettings(wifi + "[SystemCheck]\r\nAutoCheckInterval=1\r\n" + "[Farley]\r\nJobQName=NEWQ\r\n");
  // One second past the interval of one minute, so the check has run and left port 3 active. The
  // reload has to wait, which shows in the old queue name.
  Step(61000, 500);
  ASSERT_EQ(server_->state().ActiveCount, 1);
  EXPECT_NE(server_->state().DefaultQueues[kMachineFarley], "NEWQ");
  // The 1 is the place in the active list, not the port number: port 3 is the one entry there.
  // With the list empty, the waiting reload takes place in the next step.
  server_->DeactivatePort(1);
  Step(1000, 500);
  EXPECT_EQ(server_->state().DefaultQueues[kMachineFarley], "NEWQ");
}

}  // namespace
}  // namespace korv::dnctest
