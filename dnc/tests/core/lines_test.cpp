#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "dnc/tests/core/dnc_fixture.h"
#include "dnc/tests/core/tcp_machine.h"
#include "platform/comm/comm_control.h"
#include "platform/comm/tcp_socket.h"
#include "platform/profile/profile.h"

namespace korv::dnctest {
namespace {

// A multiplexer line on COM1 ('#' selects, two digits, 24 ports, the host
// on port 1); the test plays the switch on the pty's other end.
class MultiplexerTest : public DncFixture {
 protected:
  void SetUp() override {
    master_ = MakePty(1);
    WriteSettings(
        "[JobQueue]\r\nTransactionLogging=-1\r\nOpMode=Multi\r\n[Comms]\r\nCommPort=1\r\nSettings=9600,N,8,1\r\n"
        "[Multi]\r\nControlChar=35\r\nSwitchType=ALINE900\r\nPort2=Burny\r\nPort3=Burny\r\nPort4=TNC246\r\n"
        "Port12=Burny\r\n");
    ASSERT_TRUE(Load());
    std::string error;
    ASSERT_TRUE(server_->OpenSerialLine(0, &error)) << error;
  }
  // Feeds the switch's bytes and lets the server read them (no tick runs).
  void SwitchSends(const std::string& bytes) {
    WritePeer(master_, bytes);
    // The pty hands the bytes over within a few turns of the loop.
    for (int i = 0; i < 10; ++i) loop_.RunOnce(5);
  }
  std::string Sent(int16_t port, const std::string& text) {
    server_->port(port).OutputText = text;
    EXPECT_TRUE(server_->SendPortOutput(port));
    return ReadPeer(master_, 1);
  }
  int master_ = -1;
};

TEST_F(MultiplexerTest, SelectionsRouteTheTextToItsPorts) {
  DncHostState& s = server_->state();
  s.MuxPort[0] = 2;
  SwitchSends("AB#03CD##E");
  EXPECT_EQ(server_->port(2).InputText, "AB");
  EXPECT_EQ(server_->port(3).InputText, "CD#E");
  EXPECT_EQ(server_->port(3).TransferMode, kModeUnknown);  // text made the idle port active
  EXPECT_EQ(s.ActiveCount, 2);
  // A selection cut between two reads.
  SwitchSends("#1");
  EXPECT_EQ(server_->port(1).InputText, "#1");  // still waiting in the host port's buffer
  SwitchSends("2XY");
  EXPECT_EQ(server_->port(12).InputText, "XY");
  // The host port and ports beyond the line take nothing.
  SwitchSends("#01lost#30lost too#02ok");
  EXPECT_EQ(server_->port(2).InputText, "ABok");
}

TEST_F(MultiplexerTest, OutputCarriesTheSelectionAndDoublesTheControlCharacter) {
  EXPECT_EQ(Sent(3, "X#Y"), "#03X##Y");
  server_->state().PortDigits[0] = 1;
  EXPECT_EQ(Sent(12, "Z"), "#2Z");
  EXPECT_EQ(host_.output, "Z");
}

TEST_F(MultiplexerTest, TncCharactersBelow32TravelEscapedBothWays) {
  EXPECT_EQ(Sent(4, "N1\r\n"), "#04N1\x1BM\x1BJ");
  // Received: ESC J is LF; an ESC that ends one read pairs with the next.
  SwitchSends("#04A\x1BJ\x1B");
  EXPECT_EQ(server_->port(4).InputText, "A\n");
  EXPECT_EQ(server_->port(4).EscapePending, kTrue);
  SwitchSends("MB");
  EXPECT_EQ(server_->port(4).InputText, "A\n\rB");
  // A Burny port's ESC is data.
  SwitchSends("#02\x1BJ");
  EXPECT_EQ(server_->port(2).InputText, "\x1BJ");
}

TEST_F(MultiplexerTest, AnEscapedSelectionCharacterIsNotDoubled) {
  server_->state().ControlChar[0] = "\x01";
  // SOH escaped once (ESC A); the selection itself stays raw.
  EXPECT_EQ(Sent(4, std::string("\x01") + "1"), std::string("\x01") + "04\x1B" + "A1");
  EXPECT_EQ(Sent(3, std::string("\x01")), std::string("\x01") + "03\x01\x01");
}

TEST_F(MultiplexerTest, InputRestartsThePortsTimeoutClock) {
  Step(1500);
  SwitchSends("#03x");
  EXPECT_EQ(server_->port(3).TimerStartMs, clock_.SteadyMs());
}

// A single-mode server on a pty: a Burny-shaped machine asks for a job and
// gets its tape, line by line with CR LF, then EOT.
class SinglePtyTest : public DncFixture {
 protected:
  void SetUp() override {
    master_ = MakePty(1);
    WriteSettings("[JobQueue]\r\nTransactionLogging=-1\r\n[Comms]\r\nCommPort=1\r\nSettings=9600,N,8,1\r\n");
    WriteJobQueue("[System]\r\nFileVersion=1\r\n[Burny]\r\n123=c:\\x\\tape\\123.tap, 4,100101120000\r\n");
    WriteTape("x/tape/123.tap", "* header\r\nN1 G00\r\nN2 M30\r\n");
    ASSERT_TRUE(Load());
    ASSERT_TRUE(server_->OpenSerialLine(0));
    server_->Start();
  }
  int master_ = -1;
};

// The machine hangs up its line in the middle of a download: the log says
// at once, in one line for the port, that the hang-up cut the transfer, the
// port is free, and once the line is back (the operator takes the server
// off line and on again) the next job goes through.
TEST_F(SinglePtyTest, AHangUpDuringADownloadIsLoggedAtOnceAndFreesThePort) {
  std::string lines;
  for (int i = 0; i < 3000; ++i) lines += "N" + std::to_string(i) + " G01 X100 Y200\r\n";
  WriteTape("x/tape/123.tap", lines);
  WritePeer(master_, "DOWNLOAD PROGRAM 123\r");
  ASSERT_GT(ReadPeer(master_, 100).size(), 0u);
  ASSERT_EQ(server_->port(1).TransferMode, kModeTransmitting);
  close(master_);
  masters_.erase(std::find(masters_.begin(), masters_.end(), master_));
  // Far less than the dialogue's own 10 s time-out.
  ASSERT_TRUE(StepUntil([&] { return server_->state().ActiveCount == 0; }, 500));
  // Nor does a time-out of the transfer come after it.
  Step(20000);
  const std::string log = LogBytes();
  const std::string cut = "P_Port:001 (Burny) Line Hung Up, Index: 0, Transfer Failed.. 123\r\n";
  ASSERT_NE(log.find(cut), std::string::npos) << log;
  EXPECT_EQ(log.find("Hung Up"), log.rfind("Hung Up")) << log;
  EXPECT_EQ(log.find("Timeout"), std::string::npos) << log;
  EXPECT_EQ(server_->port(1).FileNumber, kNoFile);
  EXPECT_EQ(log.find("Sent Program 123"), std::string::npos);

  master_ = MakePty(1);
  ASSERT_TRUE(server_->SetOnLine(false));
  ASSERT_TRUE(server_->SetOnLine(true));
  WriteTape("x/tape/123.tap", "N1 G00\r\n");
  WritePeer(master_, "DOWNLOAD PROGRAM 123\r");
  EXPECT_EQ(ReadPeer(master_, 9), "N1 G00\r\n\x04");
}

TEST_F(SinglePtyTest, ARequestComesInAndTheTapeGoesOut) {
  WritePeer(master_, "DOWNLOAD PROGRAM 123\r");
  std::string got = ReadPeer(master_, 17);
  EXPECT_EQ(got, "N1 G00\r\nN2 M30\r\n\x04");
  ASSERT_TRUE(StepUntil([&] { return server_->state().ActiveCount == 0; }));
  EXPECT_EQ(testing::ReadFileBytes(DriveC() / "vendrake" / "system" / "jobqueue.dat"),
            "[System]\r\nFileVersion=1\r\n[Burny]\r\n123=c:\\x\\tape\\123.tap, 5,110105080910\r\n");
  std::string log = LogBytes();
  EXPECT_NE(log.find("P_Port:001 (Burny) Sent Program 123\r\n"), std::string::npos) << log;
  EXPECT_EQ(server_->port(1).MachineType, kMachineDisabled);
}

// The server connects out to a machine listening on TCP.
class TcpMachineTest : public DncFixture {
 protected:
  void SetUp() override {
    listener_ = std::make_unique<SocketControl>(loop_);
    listener_->SetBindAddress(MachineHost());
    listener_->SetOnConnectionRequest([this](long id) {
      machine_ = std::make_unique<SocketControl>(loop_);
      machine_->SetOnDataArrival([this](long) { received_ += machine_->GetData(); });
      machine_->Accept(id);
    });
    ASSERT_TRUE(listener_->Listen().ok());
    std::string lines;
    for (int i = 0; i < 2000; ++i) lines += "N" + std::to_string(i) + " G01 X100 Y200\r\n";
    WriteTape("x/tape/7.tap", lines);
    WriteJobQueue("[System]\r\nFileVersion=1\r\n[Burny]\r\n7=c:\\x\\tape\\7.tap, 0,\r\n");
    WriteSettings("[JobQueue]\r\nTransactionLogging=-1\r\nOpMode=Multi\r\n[Multi]\r\nSwitchType=WIFI\r\nPort5=Burny,," + MachineHost() + "," +
                  std::to_string(listener_->LocalPort()) + "\r\n");
    ASSERT_TRUE(Load());
    server_->Start();
    ASSERT_TRUE(StepUntil([&] { return machine_ && machine_->State() == kSckConnected; }));
  }
  std::unique_ptr<SocketControl> listener_, machine_;
  std::string received_;
};

TEST_F(TcpMachineTest, DataGoesToThePortOfItsConnectionAndACloseFreesThePort) {
  machine_->SendData("DOWNLOAD PROGRAM 7\r");
  ASSERT_TRUE(StepUntil([&] { return received_.size() > 100; }, 20000, 1));
  EXPECT_EQ(received_.substr(0, 20), "N0 G01 X100 Y200\r\nN1");
  EXPECT_EQ(server_->port(5).TransferMode, kModeTransmitting);
  machine_->Close();
  // At once: far less than the dialogue's own 10 s time-out.
  ASSERT_TRUE(StepUntil([&] { return server_->state().ActiveCount == 0; }, 500, 1));
  EXPECT_EQ(server_->port(5).FileNumber, kNoFile);
  // The drop is in the log once, by its cause, for the port whose transfer
  // it cut; no time-out of that transfer follows.
  Step(20000);
  const std::string log = LogBytes();
  const std::string cut = "P_Port:005 (Burny) WiFi Error Index=1 " + MachineHost() +
                          " Connection closed by the machine, Transfer Failed.. 7\r\n";
  ASSERT_NE(log.find(cut), std::string::npos) << log;
  EXPECT_EQ(log.find("WiFi Error"), log.rfind("WiFi Error")) << log;
  EXPECT_EQ(log.find("Timeout"), std::string::npos) << log;
  EXPECT_EQ(log.find("Sent Program 7"), std::string::npos);
  EXPECT_TRUE(host_.boxes.boxes.empty());
  EXPECT_EQ(host_.address, MachineHost());

  // Connected again (as the server does after its automatic check), the
  // free port serves the machine's next request.
  machine_.reset();
  received_.clear();
  server_->UnloadSockets();
  ASSERT_TRUE(server_->LoadDncConfiguration());
  ASSERT_TRUE(StepUntil([&] { return machine_ && machine_->State() == kSckConnected; }));
  WriteTape("x/tape/7.tap", "N1 G00\r\n");
  machine_->SendData("DOWNLOAD PROGRAM 7\r");
  EXPECT_TRUE(StepUntil([&] { return received_ == "N1 G00\r\n\x04"; }, 2000, 1)) << received_;
}

}  // namespace
}  // namespace korv::dnctest

namespace korv::dnctest {
namespace {

// A dialogue step that has nothing to say goes on to its next phase over
// TCP as it does on a serial line.
TEST_F(TcpMachineTest, AnEmptySendCountsAsSent) {
  machine_->SendData("DOWNLOAD PROGRAM 7\r");
  ASSERT_TRUE(StepUntil([&] { return !received_.empty(); }, 2000, 1));
  PortRecord& p = server_->port(5);
  p.OutputText.clear();
  p.NextPhase = kPhaseRelease;
  p.Phase.Reset(kPhaseSendThenNext);
  EXPECT_TRUE(server_->SendPortOutput(5));
  EXPECT_TRUE(StepUntil([&] { return server_->state().ActiveCount == 0; }, 200, 1));
  EXPECT_EQ(LogBytes().find("WiFi State"), std::string::npos) << LogBytes();
}

}  // namespace
}  // namespace korv::dnctest

namespace korv::dnctest {
namespace {

// A machine on TCP that is not listening when the server starts, and one
// that restarts: the server connects again by itself.
class AbsentMachineTest : public DncFixture {
 protected:
  void SetUp() override {
    // A port of the machine's address that nothing listens on: taken and let go. It is
    // below the range the system hands out to connections and to listeners
    // of port 0, so while the machine is away no other test's socket, nor
    // the server's own connection, can come to hold it.
    for (int tries = 0; tries < 200 && remotePort_ == 0; ++tries) {
      const int port = 20000 + static_cast<int>((static_cast<unsigned>(getpid()) * 7919u + tries * 97u) % 12000u);
      SocketControl probe(loop_);
      probe.SetBindAddress(MachineHost());
      if (probe.SetLocalPort(port).ok() && probe.Listen().ok()) remotePort_ = port;
      probe.Close();
    }
    ASSERT_NE(remotePort_, 0) << "no free port below the system's range";
    WriteTape("x/tape/7.tap", "N1 G00\r\nN2 M30\r\n");
    WriteJobQueue("[System]\r\nFileVersion=1\r\n[Burny]\r\n7=c:\\x\\tape\\7.tap, 0,\r\n");
    WriteSettings("[JobQueue]\r\nTransactionLogging=-1\r\nOpMode=Multi\r\n[Multi]\r\nSwitchType=WIFI\r\nPort5=Burny,," + MachineHost() + "," +
                  std::to_string(remotePort_) + "\r\n" + ExtraSettings());
    ASSERT_TRUE(Load());
    server_->Start();
  }
  // Settings after the machine's port entry in [Multi].
  virtual std::string ExtraSettings() const { return ""; }
  // The machine goes on line.
  void SwitchOn() {
    machine_ = std::make_unique<TcpMachine>();
    ASSERT_TRUE(machine_->Listen(loop_, remotePort_));
  }
  void SwitchOff() { machine_.reset(); }
  bool Connected() const { return machine_ && machine_->connected(); }
  // Steps the loop's clock until `done`, or until `loopMs` passed on it.
  // The clock stands while an attempt of the server's to connect is under
  // way: the network answers in real time, as late as a loaded computer
  // makes it, and the loop time tells only when the server asked.
  bool Run(const std::function<bool()>& done, int loopMs) {
    const std::int64_t end = loop_.NowMs() + loopMs;
    const auto realEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (loop_.NowMs() > end || std::chrono::steady_clock::now() > realEnd) return false;
      const SocketControl* socket = server_->socketOf(5);
      if (socket && socket->State() == kSckConnecting) {
        loop_.RunOnce(1);
      } else {
        loop_.RunOnce(0);
        loop_.AdvanceClock(10);
      }
    }
    return true;
  }
  void Wait(int ms) { Run([] { return false; }, ms); }
  std::string Download() {
    machine_->received.clear();
    machine_->socket->SendData("DOWNLOAD PROGRAM 7\r");
    StepUntil([&] { return machine_->received.find('\x04') != std::string::npos; }, 2000, 1);
    return machine_->received;
  }
  size_t Logged(const std::string& text) const {
    const std::string log = LogBytes();
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }
  int remotePort_ = 0;
  std::unique_ptr<TcpMachine> machine_;
};

TEST_F(AbsentMachineTest, AMachineSwitchedOnLaterOrRestartedIsConnectedAgain) {
  const std::string refused = "DNC SERVER 3.07: WiFi Error Index=1 " + MachineHost() + " Connection refused\r\n";
  // Away: an attempt at start-up and one per reconnect interval; the first
  // failure is logged, the others only counted.
  Wait(2 * kReconnectMs + 2000);
  EXPECT_EQ(Logged(refused), 1u) << LogBytes();
  EXPECT_EQ(Logged("WiFi"), 1u) << LogBytes();

  // Switched on: connected within one interval, logged with the attempts
  // that failed, and served as ever.
  SwitchOn();
  ASSERT_TRUE(Run([&] { return Connected(); }, kReconnectMs + 100));
  EXPECT_EQ(Logged("DNC SERVER 3.07: WiFi Connected Again Index=1 " + MachineHost() + " after 3 failed tries\r\n"), 1u)
      << LogBytes();
  EXPECT_EQ(Download(), "N1 G00\r\nN2 M30\r\n\x04");

  // Restarted: the connection drops, the attempts while it is away fail
  // once per interval, and it is connected and served again, from a port
  // of the system's choosing: another socket has taken the server's end of
  // the last connection meanwhile.
  const int lastServerPort = machine_->socket->RemotePort();
  const std::string lastServerHost = machine_->socket->RemoteHostIP();
  SwitchOff();
  const std::string dropped = "DNC SERVER 3.07: WiFi Error Index=1 " + MachineHost() + " Connection closed by the machine\r\n";
  ASSERT_TRUE(StepUntil([&] { return Logged(dropped) == 1; }));
  // The system shares its ports among the connections of every program:
  // another program's connection may have taken that port meanwhile, or
  // hold it for a minute after it closed, and then it is held all the same.
  // Otherwise the holder takes it once the system has let the server's
  // socket go.
  SocketControl holder(loop_);
  holder.SetBindAddress(lastServerHost);
  ASSERT_TRUE(holder.SetLocalPort(lastServerPort).ok());
  SocketError held = holder.Listen();
  for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
       held.number == kSckAddressInUse && std::chrono::steady_clock::now() < end; held = holder.Listen()) {
    loop_.RunOnce(1);
  }
  ASSERT_TRUE(held.ok() || held.number == kSckAddressInUse) << held.description;
  Wait(kReconnectMs + 2000);
  // The drop is logged; the attempts after it, refused, are not.
  EXPECT_EQ(Logged(refused), 1u) << LogBytes();
  EXPECT_EQ(Logged(dropped), 1u);
  SwitchOn();
  ASSERT_TRUE(Run([&] { return Connected(); }, kReconnectMs + 100));
  const std::string again = "DNC SERVER 3.07: WiFi Connected Again Index=1 " + MachineHost() + " after ";
  EXPECT_EQ(Logged(again), 2u) << LogBytes();
  EXPECT_EQ(Logged(again + "1 failed try\r\n") + Logged(again + "2 failed tries\r\n"), 1u) << LogBytes();
  EXPECT_EQ(Download(), "N1 G00\r\nN2 M30\r\n\x04");
  // Connects and closes are told only when debugging.
  EXPECT_EQ(Logged("Winsock1"), 0u) << LogBytes();
  EXPECT_EQ(Logged("Sent Program 7"), 2u);
  EXPECT_EQ(Logged("WiFi State"), 0u);
  EXPECT_EQ(Logged("Address in use"), 0u) << LogBytes();
}

// A machine that closes its connection and is there when the server asks
// again at once: the log says the connection dropped and that it is
// connected again, with no count of failed tries, since none failed.
TEST_F(AbsentMachineTest, AMachineConnectedAgainAtTheFirstTryIsLoggedWithoutACount) {
  SwitchOn();
  ASSERT_TRUE(Run([&] { return Connected(); }, kReconnectMs + 100));
  const size_t from = LogBytes().size();
  machine_->socket->Close();
  ASSERT_TRUE(Run([&] { return Connected(); }, kReconnectMs + 100));
  EXPECT_EQ(LogBytes().substr(from).find("failed tr"), std::string::npos) << LogBytes();
  EXPECT_EQ(Logged("DNC SERVER 3.07: WiFi Error Index=1 " + MachineHost() + " Connection closed by the machine\r\n"), 1u)
      << LogBytes();
  EXPECT_EQ(Logged("DNC SERVER 3.07: WiFi Connected Again Index=1 " + MachineHost() + "\r\n"), 1u) << LogBytes();
  EXPECT_EQ(Download(), "N1 G00\r\nN2 M30\r\n\x04");
}

// The automatic system check loads the machines' connections again every
// minute: a machine that stays away meanwhile is logged once, not once per
// check or attempt, and the connections of the machines that are there are
// logged only when debugging is on.
class AutomaticCheckTest : public AbsentMachineTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(present_.Listen(loop_));
    AbsentMachineTest::SetUp();
  }
  std::string ExtraSettings() const override {
    return "Port6=Burny,," + present_.Entry() +
           "\r\n[SystemCheck]\r\nAutoCheckInterval=1\r\n";
  }
  TcpMachine present_;
};

TEST_F(AutomaticCheckTest, MachinesAwayOrThereAreLoggedByChangeNotByCheck) {
  const std::string connect = "DNC SERVER 3.07: Winsock1_Connect " + MachineHost() + ", Index=2\r\n";
  struct Case {
    const char* debug;
    bool connectsLogged;
  } cases[] = {{"False", false}, {"True", true}, {"False", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("DebugEnabled=") + c.debug);
    WritePrivateProfileString("JobQueue", "DebugEnabled", c.debug, dir_.windowsDir() / "jobqueue32.ini");
    // The next check reads the setting; two more follow.
    Wait(61000);
    const size_t from = LogBytes().size();
    const size_t connects = Logged(connect);
    Wait(121000);
    EXPECT_EQ(LogBytes().find("WiFi", from), std::string::npos) << LogBytes().substr(from);
    if (c.connectsLogged) {
      EXPECT_GE(Logged(connect) - connects, 2u) << LogBytes().substr(from);
    } else {
      EXPECT_EQ(Logged(connect), connects) << LogBytes().substr(from);
    }
    EXPECT_TRUE(present_.connected());
  }
  EXPECT_EQ(Logged("WiFi Error Index=1 " + MachineHost() + " Connection refused"), 1u) << LogBytes();
  // Switched on, the machine's connection is logged once, after the
  // attempts of every check and interval that failed.
  SwitchOn();
  ASSERT_TRUE(Run([&] { return Connected(); }, kReconnectMs + 100));
  EXPECT_EQ(Logged("WiFi Connected Again Index=1 " + MachineHost() + " after "), 1u) << LogBytes();
  EXPECT_EQ(Logged("WiFi"), 2u) << LogBytes();
}

}  // namespace
}  // namespace korv::dnctest
