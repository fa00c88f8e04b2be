// A serial machine among busy network machines in one server: a
// multiplexer line at 38,400 baud on a pseudo-terminal whose channel 2
// carries a Burny machine, and sixteen Burny machines on TCP that
// the server connects to, each downloading a long tape. The serial machine
// keeps its share of the server's turns however many other ports are busy:
// it is not left waiting until the network machines' output is out.
//
// The server and its machines run in one thread on the system's clock, so
// a loaded machine slows all of them alike. The test therefore measures no
// rate: it compares the serial line's progress with the downloads' progress
// over the same span. The scheduler gives each active port a turn in
// round-robin, a line at a time, so while the serial machine's tape goes
// out whole each network machine gets about as much of its own; a serial
// port served only once the others have nothing to send sees its tape go
// out after theirs. The wait for the tape only tells served from starved.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "dnc/tests/core/dnc_fixture.h"
#include "dnc/tests/core/tcp_machine.h"

namespace korv::dnctest {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kNetworkMachines = 16;
// The serial machine's tape is short beside the network machines' tapes,
// which go on all the time it takes when the serial port is served fairly.
constexpr int kSerialLines = 140;
constexpr int kNetworkLines = 4000;
// Over the span of the serial tape, the bytes the busiest network machine
// received may be at most this many times those of the serial line. A fair
// round-robin gives about one; a starved serial line sees the network
// machines' whole tapes (some 28 times its own) go out first.
constexpr double kMostAheadOfSerial = 4.0;
// A wait not met after a minute is a starved port: served at all, even on
// a machine at a load of 75, the tapes take seconds.
constexpr int kLimitMs = 60000;
const char kEot = '\x04';

std::string Tape(const std::string& name, int lines) {
  std::string tape;
  for (int i = 0; i < lines; ++i) {
    std::string line = "N" + std::to_string(i) + " G01 X" + std::to_string(100 + i % 300) + ".25 Y40.5 ; " + name;
    line.resize(38, ' ');
    tape += line + "\r\n";
  }
  return tape;
}

class LineShareTest : public DncFixture {
 protected:
  void SetUp() override {
    master_ = MakePty(1);
    ASSERT_GE(master_, 0);
    std::string settings =
        "[JobQueue]\r\nTransactionLogging=-1\r\nOpMode=Multi\r\n[Comms]\r\nCommPort=1\r\nSettings=38400,N,8,1\r\n"
        "Handshaking=0\r\n[Multi]\r\nControlChar=35\r\nSwitchType=ALINE900\r\nPort2=Burny\r\n";
    std::string queue = "[System]\r\nFileVersion=1\r\n[Burny]\r\nS=c:\\x\\tape\\S.tap, 0,\r\n";
    WriteTape("x/tape/S.tap", Tape("S", kSerialLines));
    for (int k = 0; k < kNetworkMachines; ++k) {
      ASSERT_TRUE(network_[k].Listen(loop_));
      const std::string job = "T" + std::to_string(k);
      settings += "Port" + std::to_string(3 + k) + "=Burny,," + network_[k].Entry() + "\r\n";
      queue += job + "=c:\\x\\tape\\" + job + ".tap, 0,\r\n";
      WriteTape("x/tape/" + job + ".tap", Tape(job, kNetworkLines));
    }
    WriteSettings(settings);
    WriteJobQueue(queue);
    ASSERT_TRUE(Load());
    ASSERT_TRUE(server_->OpenSerialLine(0));
    server_->Start();
    ASSERT_TRUE(PumpUntil([&] {
      for (const TcpMachine& m : network_) {
        if (!m.connected()) return false;
      }
      return true;
    }));
  }

  // Runs the server and its machines until `done`, on the system's clock.
  bool PumpUntil(const std::function<bool()>& done) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(kLimitMs);
    while (!done()) {
      if (Clock::now() > end) return false;
      loop_.RunOnce(1);
      serial_ += DrainPeer(master_);
    }
    return true;
  }

  // The serial machine asks for its tape and takes all of it; whether it
  // came whole within the wait.
  bool SerialDownload() {
    serial_.clear();
    WritePeer(master_, "#02DOWNLOAD PROGRAM S\r");
    const bool whole = PumpUntil([&] { return serial_.find(kEot) != std::string::npos; });
    std::string expected;
    for (const std::string& line : Lines(Tape("S", kSerialLines))) expected += "#02" + line;
    // Only its own port's lines travel on the serial line.
    EXPECT_EQ(serial_, expected + "#02" + kEot);
    return whole;
  }

  static std::vector<std::string> Lines(const std::string& tape) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < tape.size();) {
      const size_t end = tape.find("\r\n", at) + 2;
      lines.push_back(tape.substr(at, end - at));
      at = end;
    }
    return lines;
  }

  // The system's clock: the machines are real peers.
  TestClock running_{kFixtureStart, TestClock::Pace::kRunning};
  int master_ = -1;
  std::string serial_;
  TcpMachine network_[kNetworkMachines];
};

TEST_F(LineShareTest, ASerialMachineKeepsItsLineBesideSixteenDownloads) {
  ASSERT_TRUE(SerialDownload());
  ASSERT_TRUE(PumpUntil([&] { return server_->state().ActiveCount == 0; }));
  for (int k = 0; k < kNetworkMachines; ++k) {
    ASSERT_TRUE(network_[k].socket->SendData("DOWNLOAD PROGRAM T" + std::to_string(k) + "\r").ok());
  }
  ASSERT_TRUE(PumpUntil([&] {
    for (const TcpMachine& m : network_) {
      if (m.received.empty()) return false;
    }
    return true;
  }));
  size_t before[kNetworkMachines];
  for (int k = 0; k < kNetworkMachines; ++k) before[k] = network_[k].received.size();
  ASSERT_TRUE(SerialDownload()) << "the serial machine's tape did not come whole within a minute";
  size_t most = 0;
  for (int k = 0; k < kNetworkMachines; ++k) {
    const std::string& got = network_[k].received;
    EXPECT_EQ(got.find(kEot), std::string::npos) << "a network machine was done before the serial one";
    EXPECT_EQ(got, Tape("T" + std::to_string(k), kNetworkLines).substr(0, got.size())) << "machine " << k;
    most = std::max(most, got.size() - before[k]);
  }
  // The serial line moved its tape while the downloads were still running,
  // not after them.
  EXPECT_LE(static_cast<double>(most), kMostAheadOfSerial * static_cast<double>(serial_.size()))
      << "over the serial tape's " << serial_.size() << " bytes the busiest network machine received " << most;
}

}  // namespace
}  // namespace korv::dnctest
