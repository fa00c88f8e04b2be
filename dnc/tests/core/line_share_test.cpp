// A serial machine among busy network machines in one server: a
// multiplexer line at 38,400 baud on a pseudo-terminal whose channel 2
// carries a Burny machine, and sixteen Burny machines on TCP that
// the server connects to, each downloading a long tape. The serial machine
// must be sent its tape at no less than nine tenths of what its line
// carries, however many other ports are busy.
//
// A pseudo-terminal carries bytes as fast as they are written, whatever its
// baud rate, so the machine reads all that comes and the test measures
// what the server hands the line: the bytes a second, framing included,
// from the machine's request to the end of its tape. The server runs on
// the system's clock, its machines in the same thread; the figure needed
// is a small part of what one thread serves (the other ports get as many
// turns as this one), so a loaded machine still reaches it.
#include <gtest/gtest.h>

#include <chrono>

#include "dnc/tests/core/dnc_fixture.h"
#include "dnc/tests/core/tcp_machine.h"

namespace korv::dnctest {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kNetworkMachines = 16;
// 38,400 baud, 8 data bits, no parity, one stop bit: ten bits a byte.
constexpr double kLineBytesPerSecond = 38400.0 / 10;
constexpr double kShareKept = 0.9;
// The serial machine's tape takes about a second and a half of its line;
// the network machines' tapes are long enough to go on all that time.
constexpr int kSerialLines = 140;
constexpr int kNetworkLines = 4000;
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

  // The serial machine asks for its tape and takes all of it; the bytes a
  // second its line was handed.
  double SerialRate() {
    serial_.clear();
    const Clock::time_point asked = Clock::now();
    WritePeer(master_, "#02DOWNLOAD PROGRAM S\r");
    EXPECT_TRUE(PumpUntil([&] { return serial_.find(kEot) != std::string::npos; }));
    const double seconds = std::chrono::duration<double>(Clock::now() - asked).count();
    std::string expected;
    for (const std::string& line : Lines(Tape("S", kSerialLines))) expected += "#02" + line;
    // Only its own port's lines travel on the serial line.
    EXPECT_EQ(serial_, expected + "#02" + kEot);
    return static_cast<double>(serial_.size()) / seconds;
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
  const double alone = SerialRate();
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
  const double beside = SerialRate();
  for (int k = 0; k < kNetworkMachines; ++k) {
    const std::string& got = network_[k].received;
    EXPECT_EQ(got.find(kEot), std::string::npos) << "a network machine was done before the serial one";
    EXPECT_EQ(got, Tape("T" + std::to_string(k), kNetworkLines).substr(0, got.size())) << "machine " << k;
  }
  EXPECT_GE(beside, kShareKept * kLineBytesPerSecond)
      << "bytes a second handed to the serial line: " << beside << " beside sixteen downloads, " << alone << " alone";
}

}  // namespace
}  // namespace korv::dnctest
