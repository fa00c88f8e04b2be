// A night shift at a shop, replayed on the server's stepped clock: a Burny
// machine on the single line its settings name, sending at the line's pace
// with line noise between its transfers, and two Burny machines on TCP
// served by a second server on the same installation, each downloading and
// uploading in turn while the serial one does, with quiet minutes between;
// the serial server is restarted half-way through. Every upload is stored
// byte for byte, every download is the queued tape and nothing else, and
// every run of dropped characters is logged once.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "dnc/core/machine_types.h"
#include "dnc/tests/protocols/control_chars.h"
#include "dnc/tests/protocols/control_rig.h"

namespace korv::dnctest {
namespace {

constexpr int kShiftRounds = 24;
constexpr int kTcpMachines = 2;

std::string SerialLines(int round) {
  std::string lines;
  for (int i = 0; i < 20 + round * 7; ++i) lines += "N" + std::to_string(i) + " G01 X" + std::to_string(round) + "\r\n";
  return lines;
}

std::string TcpTape(int k) {
  std::string tape;
  for (int i = 0; i < 200 + 150 * k; ++i) tape += "N" + std::to_string(i) + " G02 Y" + std::to_string(k) + "\r\n";
  return tape;
}

std::string TcpLines(int k, int round) {
  std::string lines;
  for (int i = 0; i < 50 + (round * 31 + k * 17) % 400; ++i) lines += "L" + std::to_string(i) + " X" + std::to_string(k) + "\r\n";
  return lines;
}

class NightShiftTest : public ProtocolRig {
 protected:
  void StartTcpServer() {
    std::string settings = "[JobQueue]\r\nTransactionLogging=-1\r\nUpLoadDirectory=UPL\r\nOpMode=Multi\r\n[Multi]\r\nSwitchType=WIFI\r\n";
    for (int k = 0; k < kTcpMachines; ++k) {
      ASSERT_TRUE(machines_[k].Listen(loop_));
      settings += "Port" + std::to_string(k + 5) + "=Burny,," + machines_[k].Entry() + "\r\n";
    }
    WriteSettings(settings);
    tcpServer_ = std::make_unique<DncServer>(loop_, tcpHost_);
    RegisterDialogues(*tcpServer_);
    ASSERT_TRUE(tcpServer_->LoadDncConfiguration());
    tcpServer_->InitialisePorts();
    tcpServer_->Start();
    ASSERT_TRUE(StepUntil([&] {
      return std::all_of(std::begin(machines_), std::end(machines_), [](const TcpMachine& m) { return m.connected(); });
    }));
  }

  // The serial server, loaded again from its own settings.
  void RestartSerialServer() {
    WriteSettings(serialSettings_);
    server_.reset();
    ASSERT_TRUE(Load());
    ASSERT_TRUE(OpenLinkLines(Link::kPaced));
    batch_ = std::make_unique<BatchPostBox>(server_->state());
    server_->Start();
  }

  // Lines of the log that hold `text`.
  long LogCount(const std::string& text) const {
    std::istringstream in(LogBytes());
    long count = 0;
    for (std::string line; std::getline(in, line);) count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
  }

  TcpMachine machines_[kTcpMachines];
  RecordingHost tcpHost_;
  std::unique_ptr<DncServer> tcpServer_;
  std::string serialSettings_;
};

TEST_F(NightShiftTest, EveryTransferOfTheShiftIsServed) {
  std::string jobs = "[System]\r\nFileVersion=1\r\n[Burny]\r\n1234=c:\\x\\tape\\t.tap, 0,\r\n";
  for (int k = 0; k < kTcpMachines; ++k) {
    WriteTape("x/tape/j" + std::to_string(k) + ".tap", TcpTape(k));
    jobs += "J" + std::to_string(k) + "=c:\\x\\tape\\j" + std::to_string(k) + ".tap, 0,\r\n";
  }
  StartServer(Link::kPaced, "Burny", "[Single]\r\nPriority1=Burny\r\n");
  serialSettings_ = testing::ReadFileBytes(dir_.windowsDir() / "jobqueue32.ini");
  WriteJobQueue(jobs);
  StartTcpServer();

  const std::vector<std::string> pieces = BurnyLineNoise(*server_);
  std::mt19937 random(4711);
  for (int round = 0; round < kShiftRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (round == kShiftRounds / 2) RestartSerialServer();
    // The TCP machines start their transfers.
    const bool tcpDownload = round % 2 == 0;
    for (int k = 0; k < kTcpMachines; ++k) {
      machines_[k].received.clear();
      const std::string request = tcpDownload ? "DOWNLOAD PROGRAM:J" + std::to_string(k) + "\r"
                                              : "UPLOAD PROGRAM:T" + std::to_string(k) + "U" + std::to_string(round) + "\r" +
                                                    TcpLines(k, round) + "EOF:\r\n" + kDc4;
      ASSERT_TRUE(machines_[k].socket->SendData(request).ok());
    }
    // The serial line's noise, a pause, and its machine's transfer.
    std::string noise;
    for (size_t n = 1 + random() % 5; n > 0; --n) noise += pieces[random() % pieces.size()];
    const size_t logFrom = PortLog().size();
    RunScript({Send(noise), Wait(200 + static_cast<int>(random() % 5000))});
    TakeReceived();
    const std::string name = "S" + std::to_string(round);
    if (round % 3 != 1) {
      RunScript({Send("UPLOAD PROGRAM:" + name + "\r" + SerialLines(round) + "EOF:\r\n"), Wait(200), Send(kDc4)});
    } else {
      RunScript({Send("DOWNLOAD PROGRAM:1234\r"), Expect(kRigTape), Silent(200), Send(kDc4)});
    }
    ASSERT_TRUE(Await([&] { return server_->state().ActiveCount == 0; }, 60000)) << EscapeControlChars(noise);
    TakeReceived();
    if (round % 3 != 1) {
      const std::filesystem::path stored = UploadPath(name);
      EXPECT_TRUE(std::filesystem::exists(stored) && testing::ReadFileBytes(stored) == SerialLines(round))
          << EscapeControlChars(noise);
      EXPECT_EQ(LogCount("Received Program " + name), 1);
    }
    // No character of the noise is told twice.
    EXPECT_LE(DiscardedCharacters(logFrom), noise.size()) << EscapeControlChars(noise);
    // The TCP machines' transfers.
    for (int k = 0; k < kTcpMachines; ++k) {
      SCOPED_TRACE("TCP machine " + std::to_string(k));
      TcpMachine& m = machines_[k];
      if (tcpDownload) {
        const std::string tape = TcpTape(k);
        ASSERT_TRUE(StepUntil([&] { return m.received.size() >= tape.size(); }, 60000));
        EXPECT_EQ(m.received, tape);
        ASSERT_TRUE(m.socket->SendData(kDc4).ok());
      } else {
        const std::string upload = "T" + std::to_string(k) + "U" + std::to_string(round);
        const std::filesystem::path stored = UploadPath(upload);
        ASSERT_TRUE(StepUntil([&] { return std::filesystem::exists(stored); }, 60000)) << upload;
        EXPECT_EQ(testing::ReadFileBytes(stored), TcpLines(k, round));
        EXPECT_EQ(LogCount("Received Program " + upload), 1);
        EXPECT_EQ(m.received, "");
      }
    }
    ASSERT_TRUE(StepUntil([&] { return tcpServer_->state().ActiveCount == 0; }, 60000));
    // A quiet spell: the shift goes on for many minutes.
    if (round % 6 == 5) Advance(120000);
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(LogCount("Sent Program 1234"), kShiftRounds / 3);
  EXPECT_EQ(LogCount("Sent Program J0"), kShiftRounds / 2);
}

}  // namespace
}  // namespace korv::dnctest
