// A night shift at a shop, replayed on the server's stepped clock: a Burny
// machine on the single line its settings name, sending at the line's pace
// with line noise between its transfers, and two Burny machines on TCP
// served by a second server on the same installation, each downloading and
// uploading in turn while the serial one does, with quiet minutes between;
// the serial server is restarted half-way through; and a line whose
// settings name no type, shared by a Burny and an ESAB 500 control. Every
// upload is stored byte for byte, every download is the queued tape and
// nothing else, and every run of dropped characters is logged once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "dnc/core/dnc_text.h"
#include "dnc/core/machine_types.h"
#include "dnc/protocols/esab.h"
#include "dnc/tests/protocols/control_chars.h"
#include "dnc/tests/protocols/control_rig.h"
#include "dnc/tests/protocols/control_texts.h"
#include "platform/text/c_locale.h"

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

// A control on the serial line: how it uploads `lines` under a name, and
// downloads its queued job.
struct SerialControl {
  std::function<ControlScript(const std::string& name, const std::string& lines)> upload;
  ControlScript download;
  // The job it downloads, as the log names it.
  std::string job;
};

SerialControl BurnyControl() {
  return {[](const std::string& name, const std::string& lines) {
            return ControlScript{Send("UPLOAD PROGRAM:" + name + "\r" + lines + "EOF:\r\n"), Wait(200), Send(kDc4)};
          },
          {Send("DOWNLOAD PROGRAM:1234\r"), ExpectAfterEcho(kRigTape), Silent(200), Send(kDc4)},
          "1234"};
}

// An ESAB 500 sends its program's lines one packet each.
SerialControl EsabControl() {
  return {[](const std::string& name, const std::string& lines) {
            ControlScript script{Send("TH " + name + "\r"), Expect("...Sending file: " + name + "&TH " + PadLeft(name, 9, ' ') + "\r")};
            for (size_t at = 0, end; (end = lines.find("\r\n", at)) != std::string::npos; at = end + 2) {
              const std::string data = lines.substr(at, end - at) + "!";
              script.push_back(Send(FormatC("%02X", static_cast<unsigned>(data.size())) + data + EsabPacketChecksum(data) + "\r"));
              script.push_back(Expect(">\r"));
            }
            for (const ControlStep& step : {Send("]\r"), Expect(">\r"), Send(">\r"), Expect("UDL>\r")}) script.push_back(step);
            return script;
          },
          {Send("FH 42\r"), Expect("&LP " + kEsabId42 + "\r"), Send(">\r"), Expect("...Loading file: 42&FH " + kEsabId42 + "\r"),
           Send(">\r"), Expect(kEsabTapePacket), Send(">\r"), Expect("]\r"), Send(">\r"), Expect("UDL>\r")},
          "42"};
}

// The serial line of a shift: its controls (taking turns), the pieces of
// its noise and the shortest pause after the noise.
struct ShiftLine {
  std::vector<SerialControl> controls;
  std::vector<std::string> noise;
  int shortestPauseMs;
};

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

  // Runs the shift's rounds on the serial line `line` and, with `tcp`, on the
  // TCP machines beside it.
  void RunShift(const ShiftLine& line, bool tcp);

  TcpMachine machines_[kTcpMachines];
  // Downloads of each job on the serial line so far.
  std::map<std::string, long> downloads_;
  RecordingHost tcpHost_;
  std::unique_ptr<DncServer> tcpServer_;
  std::string serialSettings_;
};

void NightShiftTest::RunShift(const ShiftLine& line, bool tcp) {
  std::mt19937 random(4711);
  for (int round = 0; round < kShiftRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (round == kShiftRounds / 2) RestartSerialServer();
    // The TCP machines start their transfers.
    const bool tcpDownload = round % 2 == 0;
    for (int k = 0; tcp && k < kTcpMachines; ++k) {
      machines_[k].received.clear();
      const std::string request = tcpDownload ? "DOWNLOAD PROGRAM:J" + std::to_string(k) + "\r"
                                              : "UPLOAD PROGRAM:T" + std::to_string(k) + "U" + std::to_string(round) + "\r" +
                                                    TcpLines(k, round) + "EOF:\r\n" + kDc4;
      ASSERT_TRUE(machines_[k].socket->SendData(request).ok());
    }
    // The serial line's noise, a pause, and one of its machines' transfer.
    std::string noise;
    for (size_t n = 1 + random() % 5; n > 0; --n) noise += line.noise[random() % line.noise.size()];
    const size_t logFrom = PortLog().size();
    RunScript({Send(noise), Wait(line.shortestPauseMs + static_cast<int>(random() % 5000))});
    TakeReceived();
    const SerialControl& control = line.controls[static_cast<size_t>(round) % line.controls.size()];
    const std::string name = "S" + std::to_string(round);
    if (round % 3 != 1) {
      RunScript(control.upload(name, SerialLines(round)));
    } else {
      RunScript(control.download);
    }
    ASSERT_TRUE(Await([&] { return server_->state().ActiveCount == 0; }, 60000)) << EscapeControlChars(noise);
    TakeReceived();
    if (round % 3 != 1) {
      const std::filesystem::path stored = UploadPath(name);
      EXPECT_TRUE(std::filesystem::exists(stored) && testing::ReadFileBytes(stored) == SerialLines(round))
          << EscapeControlChars(noise) << "\n" << LogBytes();
      EXPECT_EQ(LogCount("Received Program " + name), 1);
    } else {
      EXPECT_EQ(LogCount("Sent Program " + control.job), ++downloads_[control.job]) << EscapeControlChars(noise);
    }
    // No character of the noise is told twice.
    EXPECT_LE(DiscardedCharacters(logFrom), noise.size()) << EscapeControlChars(noise);
    // The TCP machines' transfers.
    for (int k = 0; tcp && k < kTcpMachines; ++k) {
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
    if (tcp) {
      ASSERT_TRUE(StepUntil([&] { return tcpServer_->state().ActiveCount == 0; }, 60000));
    }
    // A quiet spell: the shift goes on for many minutes.
    if (round % 6 == 5) Advance(120000);
    if (HasFatalFailure()) return;
  }
}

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
  RunShift({{BurnyControl()}, BurnyLineNoise(*server_), 200}, true);
  EXPECT_EQ(LogCount("Sent Program 1234"), kShiftRounds / 3);
  EXPECT_EQ(LogCount("Sent Program J0"), kShiftRounds / 2);
}

// A line whose settings name no type, shared by a Burny and an ESAB 500
// control taking turns, with noise between their transfers: a stray
// dialogue gives the line to the request that comes after the line was
// quiet, whatever type either is.
TEST_F(NightShiftTest, ALineNamingNoTypeSharedByTwoTypesLosesNothing) {
  extraJobs_ = "[ESAB]\r\n42=c:\\x\\tape\\t.tap, 0,\r\n";
  StartServer(Link::kPaced, "Burny");
  serialSettings_ = testing::ReadFileBytes(dir_.windowsDir() / "jobqueue32.ini");
  const std::vector<std::string> noise =
      LineNoise(*server_, {kMachineBurny, kMachineEsab500}, {"UPLO", "DOWNLOAD PRO", "TH", "FH"});
  RunShift({{BurnyControl(), EsabControl()}, noise, static_cast<int>(kQuietBeforeRequestMs) + 100}, false);
  EXPECT_EQ(LogCount("Sent Program 1234") + LogCount("Sent Program 42"), kShiftRounds / 3);
}

}  // namespace
}  // namespace korv::dnctest
