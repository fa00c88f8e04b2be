// Eight Burny controls on TCP, as a shop's site runs them under full load:
// each downloads its tape and uploads a program in turn, as fast as it can,
// closes each transfer with DC4 and sends its next request right after it,
// in the same write or a moment later. The server reads several machines'
// input between two of its walks, as a busy one does. Every request is
// served and every upload stored.
#include <gtest/gtest.h>

#include <algorithm>

#include "dnc/tests/protocols/control_chars.h"
#include "dnc/tests/protocols/control_rig.h"

namespace korv::dnctest {
namespace {

constexpr int kMachines = 8;
// Transfers each machine makes: downloads and uploads in turn.
constexpr int kTransfers = 12;

std::string TapeOf(int k) {
  std::string tape;
  for (int i = 0; i < 40 + 30 * k; ++i) tape += "N" + std::to_string(i) + " G01 X" + std::to_string(k) + "\r\n";
  return tape;
}

// 5 to 300 lines, as the shop's uploads hold, and one upload of each
// machine's longer than the server takes of a port's input in a turn
// (16,384 characters), about 16.4 KB.
std::string UploadLines(int k, int transfer) {
  std::string lines;
  const int count = transfer == 3 ? 1480 + 3 * k : 5 + (k * 37 + transfer * 53) % 296;
  for (int i = 0; i < count; ++i) lines += "N" + std::to_string(i) + " X" + std::to_string(k) + "." + std::to_string(transfer) + "\r\n";
  return lines;
}

std::string UploadName(int k, int transfer) { return "M" + std::to_string(k) + "U" + std::to_string(transfer); }

class SiteLoadTest : public ProtocolRig {
 protected:
  struct Machine : TcpMachine {
    int transfer = 0;
    bool awaitingTape = false;
    // The next request, and the passes before it goes.
    std::string next;
    int nextInPasses = 0;
  };

  void SetUp() override {
    std::string settings = "[JobQueue]\r\nTransactionLogging=-1\r\nUpLoadDirectory=UPL\r\nOpMode=Multi\r\n[Multi]\r\n"
                           "SwitchType=WIFI\r\n";
    std::string jobs = "[System]\r\nFileVersion=1\r\n[Burny]\r\n";
    for (int k = 0; k < kMachines; ++k) {
      ASSERT_TRUE(machines_[k].Listen(loop_));
      settings += "Port" + std::to_string(k + 1) + "=Burny,," + machines_[k].Entry() + "\r\n";
      jobs += "J" + std::to_string(k) + "=c:\\x\\tape\\j" + std::to_string(k) + ".tap, 0,\r\n";
      WriteTape("x/tape/j" + std::to_string(k) + ".tap", TapeOf(k));
    }
    WriteSettings(settings);
    WriteJobQueue(jobs);
    ASSERT_TRUE(Load());
    server_->Start();
    ASSERT_TRUE(StepUntil([&] {
      for (const Machine& m : machines_) {
        if (!m.connected()) return false;
      }
      return true;
    }));
  }

  // The request of machine k's transfer `transfer`: its download, or its
  // upload sent whole with its DC4.
  static std::string Request(int k, int transfer) {
    if (transfer % 2 == 0) return "DOWNLOAD PROGRAM:J" + std::to_string(k) + "\r";
    return "UPLOAD PROGRAM:" + UploadName(k, transfer) + "\r" + UploadLines(k, transfer) + "EOF:\r\n" + kDc4;
  }

  // Machine k is done with its transfer: its next request goes in the same
  // write as `closing`, or one or two passes after it.
  void Next(int k, const std::string& closing) {
    Machine& m = machines_[k];
    ++m.transfer;
    const int later = (k + m.transfer) % 3;
    std::string request = m.transfer < kTransfers ? Request(k, m.transfer) : std::string();
    m.awaitingTape = !request.empty() && m.transfer % 2 == 0;
    if (later == 0 || request.empty()) {
      if (!(closing + request).empty()) {
        ASSERT_TRUE(m.socket->SendData(closing + request).ok());
      }
    } else {
      if (!closing.empty()) {
        ASSERT_TRUE(m.socket->SendData(closing).ok());
      }
      m.next = request;
      m.nextInPasses = later;
    }
  }

  // One pass of the machines.
  void MachinesPass() {
    for (int k = 0; k < kMachines; ++k) {
      Machine& m = machines_[k];
      if (!m.next.empty() && --m.nextInPasses <= 0) {
        ASSERT_TRUE(m.socket->SendData(m.next).ok());
        m.next.clear();
      }
      if (m.awaitingTape && m.received.size() >= TapeOf(k).size()) {
        EXPECT_TRUE(m.received == TapeOf(k)) << "machine " << k << " transfer " << m.transfer;
        m.received.clear();
        Next(k, kDc4);
      } else if (!m.awaitingTape && m.transfer % 2 == 1 && m.transfer < kTransfers && m.next.empty()) {
        // An upload gets no answer: the next request follows it.
        Next(k, "");
      }
    }
  }

  bool AllDone() const {
    for (const Machine& m : machines_) {
      if (m.transfer < kTransfers || !m.next.empty()) return false;
    }
    return server_->state().ActiveCount == 0;
  }

  Machine machines_[kMachines];
};

TEST_F(SiteLoadTest, EveryRequestIsServedAndEveryUploadStored) {
  for (int k = 0; k < kMachines; ++k) ASSERT_TRUE(machines_[k].socket->SendData(Request(k, 0)).ok());
  for (Machine& m : machines_) m.awaitingTape = true;
  bool done = false;
  for (int ms = 0; ms < 120000 && !done; ++ms) {
    // A busy server: several reads of the machines' input between two of
    // its walks.
    for (int i = 0; i < 3; ++i) loop_.RunOnce(0);
    loop_.AdvanceClock(1);
    MachinesPass();
    done = AllDone();
  }
  std::string stuck;
  for (int k = 0; k < kMachines; ++k) {
    if (machines_[k].transfer < kTransfers) {
      stuck += " machine " + std::to_string(k) + " at transfer " + std::to_string(machines_[k].transfer);
    }
  }
  EXPECT_TRUE(done) << stuck << "\n" << LogBytes();
  for (int k = 0; k < kMachines; ++k) {
    for (int transfer = 1; transfer < kTransfers; transfer += 2) {
      SCOPED_TRACE(UploadName(k, transfer));
      const std::filesystem::path stored = UploadPath(UploadName(k, transfer));
      ASSERT_TRUE(std::filesystem::exists(stored));
      EXPECT_TRUE(testing::ReadFileBytes(stored) == UploadLines(k, transfer));
    }
  }
  const std::vector<std::string> log = PortLog();
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& line) { return line.find("Sent Program") == 0; }),
            kMachines * kTransfers / 2);
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& line) { return line.find("Received Program") == 0; }),
            kMachines * kTransfers / 2);
  EXPECT_EQ(log.size(), static_cast<size_t>(kMachines * kTransfers * 3 / 2)) << LogBytes();
}

}  // namespace
}  // namespace korv::dnctest
