// A TCP cell through a night, compressed: a Burny, a Farley, a Messer and
// an ESAB520 machine on the network download tapes of up to 1 MB in turn,
// and the Burny machine sends programs up between them, while
// the status window's rows and fields are kept as the program keeps them.
// The heap in use, sampled after every cycle of transfers, must not climb:
// a server that keeps something of each transfer grows here by what it
// keeps times the transfers, where a leak checker sees nothing, as
// everything is freed at the end.
//
// The suite's run is a few cycles; KORV_DNC_SOAK_MINUTES gives a longer
// one by hand (dnc_tcp_soak_test).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ratio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dnc/protocols/esab.h"
#include "dnc/protocols/farley.h"
#include "dnc/tests/protocols/control_rig.h"
#include "dnc/tests/protocols/control_texts.h"
#include "platform/testing/heap_in_use.h"

namespace korv::dnctest {
namespace {

// A tape of about `bytes` bytes, of cutting lines that differ by `seed`.
std::string TapeOfSize(size_t bytes, int seed) {
  std::string tape;
  tape.reserve(bytes + 64);
  for (int i = 0; tape.size() < bytes; ++i) {
    tape += "N" + std::to_string(i) + " G01 X" + std::to_string((i * 7 + seed) % 1000) + ".5 Y" +
            std::to_string((i * 13 + seed) % 1000) + ".25\r\n";
  }
  return tape;
}

// The sizes the machines' tapes take in turn, a cycle of two transfers:
// 1 MB for the Burny, which in the cycle's second transfer sends a program
// up instead; less for the Messer, and less again for the controls that
// answer every line or packet (Farley, ESAB), whose tapes cost a turn of
// the server each.
constexpr size_t kBurnySizes[] = {1000000, 0};
constexpr size_t kMesserSizes[] = {300000, 60000};
constexpr size_t kAnsweredSizes[] = {16000, 4000};
constexpr size_t kTapeCount = std::size(kBurnySizes);
constexpr size_t kUploadBytes = 30000;

// The most the heap may grow per transfer: a cell of four TCP machines
// makes about 25 transfers a minute, so this is under 0.1 MB a minute.
constexpr double kKeptPerTransfer = 2048;
// The cycles of the suite's run after the first, and the most it runs
// while the heap's growth is over the limit.
constexpr size_t kCycles = 4;
constexpr size_t kMostCycles = 12;

enum class Kind { kBurny, kFarley, kMesser, kEsab };

struct Soaker : TcpMachine {
  Kind kind = Kind::kBurny;
  std::string queue, typeName;
  int16_t port = 0;
  int transfer = 0;
  // The transfer in progress: what the machine expects.
  bool busy = false;
  bool upload = false;
  std::string expected;
  std::string tape;  // what arrived of the tape
  size_t seen = 0;   // what of `received` was looked at
  bool quietEnd = false;
};

class TcpSoakTest : public ProtocolRig {
 protected:
  void SetUp() override {
    const Kind kinds[] = {Kind::kBurny, Kind::kFarley, Kind::kMesser, Kind::kEsab};
    const char* types[] = {"Burny", "Farley", "Messer", "ESAB520"};
    const char* queues[] = {"Burny", "Farley", "Messer", "ESAB"};
    std::string settings = "[JobQueue]\r\nTransactionLogging=-1\r\nUpLoadDirectory=UPL\r\nOpMode=Multi\r\n[Multi]\r\n"
                           "SwitchType=WIFI\r\n";
    std::string jobs = "[System]\r\nFileVersion=1\r\n";
    for (int k = 0; k < 4; ++k) {
      Soaker& m = machines_[k];
      m.kind = kinds[k];
      m.typeName = types[k];
      m.queue = queues[k];
      m.port = static_cast<int16_t>(k + 1);
      ASSERT_TRUE(m.Listen(loop_));
      settings += "Port" + std::to_string(k + 1) + "=" + types[k] + "," + queues[k] + "," + m.Entry() + "\r\n";
      jobs += std::string("[") + queues[k] + "]\r\n";
      for (size_t t = 0; t < kTapeCount; ++t) {
        const std::string job = std::to_string(40 + t);
        jobs += job + "=c:\\x\\tape\\" + types[k] + job + ".tap, 0,\r\n";
        WriteTape(std::string("x/tape/") + types[k] + job + ".tap", TapeOf(m, t));
      }
    }
    WriteSettings(settings);
    WriteJobQueue(jobs);
    ASSERT_TRUE(Load());
    server_->Start();
    ASSERT_TRUE(StepUntil([&] {
      for (const Soaker& m : machines_) {
        if (!m.connected()) return false;
      }
      return true;
    }));
  }

  std::string TapeOf(const Soaker& m, size_t t) const {
    const size_t bytes =
        m.kind == Kind::kBurny ? kBurnySizes[t] : m.kind == Kind::kMesser ? kMesserSizes[t] : kAnsweredSizes[t];
    return TapeOfSize(bytes, (m.port - 1) * 10 + static_cast<int>(t));
  }

  bool PortIdle(const Soaker& m) const { return server_->state().Ports[static_cast<size_t>(m.port)].TransferMode == kModeInactive; }

  void Send(Soaker& m, const std::string& bytes) { ASSERT_TRUE(m.socket->SendData(bytes).ok()); }

  // Machine m starts its next transfer.
  void Start(Soaker& m) {
    const size_t t = static_cast<size_t>(m.transfer) % kTapeCount;
    const std::string job = std::to_string(40 + t);
    m.busy = true;
    m.tape.clear();
    m.seen = 0;
    m.received.clear();
    m.quietEnd = false;
    m.upload = m.kind == Kind::kBurny && kBurnySizes[t] == 0;
    m.expected = m.upload ? TapeOfSize(kUploadBytes, m.transfer) : TapeOf(m, t);
    const std::string name = "U" + std::to_string(m.port) + "X" + std::to_string(m.transfer % 5);
    switch (m.kind) {
      case Kind::kBurny:
        if (m.upload) {
          Send(m, "UPLOAD PROGRAM:" + name + "\r" + m.expected + "EOF:\r\n" + kDc4);
        } else {
          Send(m, "DOWNLOAD PROGRAM:" + job + "\r");
        }
        break;
      case Kind::kFarley: Send(m, "ABSE" + job + FarleyCheckChar("ABSE" + job) + "\r"); break;
      case Kind::kMesser: Send(m, "\r\n\r\n"); break;
      case Kind::kEsab: Send(m, "FH " + job + "\r"); break;
    }
  }

  // Takes what machine m received as its control does and answers it;
  // true when its transfer is over on its side.
  void Answer(Soaker& m) {
    if (!m.busy) return;
    switch (m.kind) {
      case Kind::kBurny:
        if (m.upload) {
          m.busy = !PortIdle(m);
        } else if (m.received.size() >= m.expected.size()) {
          EXPECT_TRUE(m.received == m.expected) << "Burny tape " << m.transfer;
          m.received.clear();
          Send(m, kDc4);
          m.busy = false;
        }
        break;
      case Kind::kFarley: AnswerFarley(m); break;
      case Kind::kMesser: AnswerMesser(m); break;
      case Kind::kEsab: AnswerEsab(m); break;
    }
  }

  void AnswerFarley(Soaker& m) {
    size_t end;
    while ((end = m.received.find('\r')) != std::string::npos) {
      const std::string message = m.received.substr(0, end);
      m.received.erase(0, end + 1);
      if (message.compare(0, 4, "AADA") == 0) {
        m.tape += message.substr(4, message.size() - 5) + "\r\n";
        Send(m, kFarleyAck);
      } else if (message.compare(0, 4, "AAEF") == 0) {
        Send(m, kFarleyAck);
        EXPECT_TRUE(m.tape == m.expected) << "Farley tape " << m.transfer;
        m.busy = false;
      }
    }
  }

  void AnswerMesser(Soaker& m) {
    if (!m.quietEnd) {
      if (m.received.size() >= kMesserPrompt.size() && m.received.find(kMesserPrompt) == 0) {
        m.received.erase(0, kMesserPrompt.size());
        const size_t t = static_cast<size_t>(m.transfer) % kTapeCount;
        Send(m, std::to_string(40 + t) + "\r");
        m.quietEnd = true;
        m.seen = 0;
      }
      return;
    }
    // Only what came since the last look is searched: the tape is long.
    const size_t from = m.seen > kMesserLoaded.size() ? m.seen - kMesserLoaded.size() : 0;
    const size_t loaded = m.received.find(kMesserLoaded, from);
    m.seen = m.received.size();
    if (loaded == std::string::npos) return;
    // The name's echo and line end, the tape, its count, "loaded".
    const size_t tapeStart = m.received.find("\r\n") + 2;
    EXPECT_TRUE(m.received.compare(tapeStart, m.expected.size(), m.expected) == 0) << "Messer tape " << m.transfer;
    m.received.clear();
    Send(m, "F");
    m.busy = false;
  }

  void AnswerEsab(Soaker& m) {
    size_t end;
    while ((end = m.received.find('\r')) != std::string::npos) {
      const std::string message = m.received.substr(0, end);
      m.received.erase(0, end + 1);
      if (message == "UDL>") {
        m.busy = false;
        return;
      }
      Send(m, ">\r");
    }
  }

  // One round: every machine makes one transfer, the next starting once
  // its port is free again.
  void Round() {
    for (Soaker& m : machines_) m.busy = false;
    bool started[4] = {};
    for (int pass = 0; pass < 2000000; ++pass) {
      for (int i = 0; i < 3; ++i) loop_.RunOnce(0);
      loop_.AdvanceClock(1);
      bool done = true;
      for (int k = 0; k < 4; ++k) {
        Soaker& m = machines_[k];
        if (!started[k]) {
          if (PortIdle(m)) {
            Start(m);
            started[k] = true;
          }
          done = false;
          continue;
        }
        Answer(m);
        if (m.busy || !PortIdle(m)) done = false;
      }
      if (done) break;
    }
    for (Soaker& m : machines_) {
      EXPECT_FALSE(m.busy) << m.typeName << " transfer " << m.transfer;
      ++m.transfer;
      // What the machines keep is no part of the server's heap.
      for (std::string* text : {&m.expected, &m.tape, &m.received}) {
        text->clear();
        text->shrink_to_fit();
      }
    }
    // The program's window keeps the last status line only.
    host_.status.clear();
    host_.status.shrink_to_fit();
  }

  Soaker machines_[4];
};

TEST_F(TcpSoakTest, TheHeapStaysFlatOverManyTransfers) {
  // By hand, KORV_DNC_SOAK_MINUTES=60 runs rounds for an hour.
  const char* minutesAsked = std::getenv("KORV_DNC_SOAK_MINUTES");
  const double minutes = minutesAsked ? std::atof(minutesAsked) : 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double, std::ratio<60>>(minutes);
  // A cycle first, so that what the server builds once is there; then the
  // heap after every cycle.
  for (size_t r = 0; r < kTapeCount; ++r) Round();
  std::vector<double> samples{static_cast<double>(korv::testing::HeapBytesInUse())};
  auto cycle = [&] {
    for (size_t r = 0; r < kTapeCount; ++r) Round();
    samples.push_back(static_cast<double>(korv::testing::HeapBytesInUse()));
  };
  while (!HasFailure() && (samples.size() <= kCycles || std::chrono::steady_clock::now() < end)) cycle();
  if (HasFailure()) return;  // a transfer failed: the heap's figures say nothing
  // What the server keeps of every transfer raises the heap by that times
  // the transfers of every cycle. A buffer that reaches a new size once (a
  // read larger than any before it on a busy machine) raises it in one
  // cycle only: the cycles of the second half are taken by their median
  // (the lower of two). A busy machine brings such cycles more often, so
  // while the median is over the limit more cycles are run: one-off growths
  // are outvoted, and what is kept of every transfer stays over it.
  const double transfers = static_cast<double>(std::size(machines_) * kTapeCount);
  auto perCycle = [&] {
    std::vector<double> growth;
    for (size_t i = samples.size() / 2; i + 1 < samples.size(); ++i) growth.push_back(samples[i + 1] - samples[i]);
    std::sort(growth.begin(), growth.end());
    return growth[(growth.size() - 1) / 2];
  };
  while (!HasFailure() && perCycle() / transfers >= kKeptPerTransfer && samples.size() <= kMostCycles) cycle();
  std::string all;
  for (double sample : samples) all += " " + std::to_string(static_cast<long>(sample));
  EXPECT_LT(perCycle() / transfers, kKeptPerTransfer) << "heap after each cycle:" << all;
  if (minutesAsked) std::printf("%zu cycles, heap after each:%s\n", samples.size(), all.c_str());
}

}  // namespace
}  // namespace korv::dnctest
