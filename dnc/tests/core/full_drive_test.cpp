// The data drive fills up for a while under the real serving loop: eight
// machines on TCP download their tapes and two more upload theirs, again
// and again, while every write of the process meets a full drive for forty
// seconds (the first log line then is cut short in the middle). Afterwards
// every download's stamp is in the job queue, every upload was stored whole
// or refused with the older upload kept, and no log line is glued to
// another.
#include <gtest/gtest.h>

#include <iostream>
#include <regex>

#include "dnc/tests/core/dnc_fixture.h"
#include "dnc/tests/core/tcp_machine.h"
#include "platform/fs/write_faults.h"
#include "platform/testing/stderr_capture.h"
#include "platform/testing/write_fault_sweep.h"

namespace korv::dnctest {
namespace {

constexpr int kDownloaders = 8;
constexpr int kUploaders = 2;
constexpr int kDriveTestMachines = kDownloaders + kUploaders;
constexpr std::int64_t kFullFromMs = 20000;
constexpr std::int64_t kFullUntilMs = 60000;
constexpr std::int64_t kRequestsUntilMs = 80000;
// Free bytes when the drive starts to fill: less than a log line.
constexpr size_t kLastFreeBytes = 30;

const std::string kTransferEnd(1, '\x04');

class FullDriveTest : public DncFixture {
 protected:
  struct Machine {
    TcpMachine line;
    int16_t port = 0;
    bool uploader = false;
    bool busy = false;
    bool seenActive = false;
    // How often its port was made active before its request.
    int activationsBefore = 0;
    int idleTurns = 0;
    std::int64_t nextMs = 0;
    bool duringFull = false;
    int attempt = 0;
    std::string upload;  // what the upload under way sends as its lines
    std::string stored;  // the upload file as it must be now
  };

  std::filesystem::path UploadFolder() const { return DriveC() / "vendrake" / "user" / "prod" / "UPL" / "tape"; }
  std::string Tape(int k) const {
    std::string tape;
    for (int i = 0; i < 40; ++i) tape += "N" + std::to_string(i) + " G01 X" + std::to_string(k) + "." + std::to_string(i) + "\r\n";
    return tape;
  }
  std::string UploadLines(int k, int attempt) const {
    std::string lines;
    for (int i = 0; i < 60; ++i) lines += "U" + std::to_string(k) + " A" + std::to_string(attempt) + " L" + std::to_string(i) + "\r";
    return lines;
  }
  bool PortIdle(int16_t port) {
    const PortRecord& p = server_->port(port);
    return p.Phase == kPhaseIdle && p.TransferMode == kModeInactive;
  }
  bool Full(std::int64_t ms) const { return ms >= kFullFromMs && ms < kFullUntilMs; }

  // One turn of a machine: a new request when it is free and its pause is
  // over, or the end of the one under way.
  void Turn(Machine& m, int k, std::int64_t now) {
    if (!m.busy) {
      if (now < m.nextMs || now >= kRequestsUntilMs) return;
      m.busy = true;
      m.seenActive = false;
      m.activationsBefore = host_.activationsOf[m.port];
      m.idleTurns = 0;
      m.duringFull = Full(now);
      m.line.received.clear();
      if (m.uploader) {
        m.upload = UploadLines(k, ++m.attempt);
        ASSERT_TRUE(m.line.socket->SendData("UPLOAD PROGRAM U" + std::to_string(k) + "\r" + m.upload + "EOF\r").ok());
      } else {
        ASSERT_TRUE(m.line.socket->SendData("DOWNLOAD PROGRAM J" + std::to_string(k) + "\r").ok());
      }
      return;
    }
    if (!PortIdle(m.port)) {
      m.seenActive = true;
      m.idleTurns = 0;
      return;
    }
    // A transfer may start and end between two turns.
    m.seenActive = m.seenActive || host_.activationsOf[m.port] > m.activationsBefore;
    // What the server sent last reaches the machine within a turn or two.
    if (!m.seenActive || ++m.idleTurns < 3) return;
    m.busy = false;
    m.nextMs = now + 300;
    m.duringFull = m.duringFull || Full(now);
    if (!m.uploader) {
      EXPECT_EQ(m.line.received, Tape(k) + kTransferEnd) << "machine " << k;
      ++downloads_[k];
      if (m.duringFull) ++downloadsWhileFull_;
      return;
    }
    const std::filesystem::path file = UploadFolder() / ("U" + std::to_string(k) + ".udl");
    const std::string now_ = std::filesystem::exists(file) ? testing::ReadFileBytes(file) : "";
    if (m.line.received.empty()) {
      std::string whole = m.upload;
      for (size_t at = 0; (at = whole.find('\r', at)) != std::string::npos; at += 2) whole.insert(at + 1, "\n");
      EXPECT_EQ(now_, whole) << "machine " << k << " attempt " << m.attempt << ": stored, but not whole";
      m.stored = whole;
      ++(m.duringFull ? storedWhileFull_ : stored_);
    } else {
      EXPECT_EQ(m.line.received, kTransferEnd) << "machine " << k;
      EXPECT_EQ(now_, m.stored) << "machine " << k << " attempt " << m.attempt << ": refused, but the older upload is gone";
      ++(m.duringFull ? refusedWhileFull_ : refused_);
    }
  }

  std::vector<Machine> machines_ = std::vector<Machine>(kDriveTestMachines);
  std::vector<int> downloads_ = std::vector<int>(kDriveTestMachines);
  int downloadsWhileFull_ = 0, stored_ = 0, storedWhileFull_ = 0, refused_ = 0, refusedWhileFull_ = 0;
};

// Lines whose head is not "date or ten blanks, time, prefix": glued to the
// line before, or cut.
int GluedLines(const std::string& log) {
  static const std::regex head(R"(^(\d{4}-\d{2}-\d{2}| {10}) \d{2}:\d{2}:\d{2} (DNC SERVER 3\.07: |P_Port:\d{3} \(\w+\) ))");
  static const std::regex twoHeads(R"(\d{2}:\d{2}:\d{2} (DNC SERVER|P_Port).*\d{2}:\d{2}:\d{2} (DNC SERVER|P_Port))");
  int glued = 0;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find("\r\n", start);
    if (end == std::string::npos) {
      ++glued;  // a last line without its end
      break;
    }
    const std::string line = log.substr(start, end - start);
    if (!std::regex_search(line, head) || std::regex_search(line, twoHeads)) ++glued;
    start = end + 2;
  }
  return glued;
}

TEST_F(FullDriveTest, NothingIsLostWhileTheDriveIsFull) {
  // The check finds what a cut line leaves: the next line glued to its head.
  ASSERT_EQ(GluedLines("2011-2011-01-05 08:09:30 P_Port:001 (Burny) Sent Program J1\r\n"), 1);
  std::string settings = "[JobQueue]\r\nTransactionLogging=-1\r\nUpLoadDirectory=UPL\r\nOpMode=Multi\r\n[Multi]\r\nSwitchType=WIFI\r\n";
  std::string queue = "[System]\r\nFileVersion=1\r\n[Burny]\r\n";
  for (int k = 0; k < kDriveTestMachines; ++k) {
    Machine& m = machines_[static_cast<size_t>(k)];
    m.port = static_cast<int16_t>(k + 1);
    m.uploader = k >= kDownloaders;
    m.nextMs = 1000 + 137 * k;
    ASSERT_TRUE(m.line.Listen(loop_));
    settings += "Port" + std::to_string(k + 1) + "=Burny,," + m.line.Entry() + "\r\n";
    if (!m.uploader) {
      WriteTape("x/tape/J" + std::to_string(k) + ".tap", Tape(k));
      queue += "J" + std::to_string(k) + "=c:\\x\\tape\\J" + std::to_string(k) + ".tap, 0,100101120000\r\n";
    }
  }
  WriteSettings(settings);
  WriteJobQueue(queue);
  ASSERT_TRUE(Load());
  server_->Start();
  ASSERT_TRUE(StepUntil([&] {
    for (const Machine& m : machines_) {
      if (!m.line.connected()) return false;
    }
    return true;
  }));

  testing::StandardErrorCapture stderrText;
  WriteFaultPlan plan;
  long keptStamps = 0;
  {
    ScopedWriteFaultPlan installed(plan);
    const std::int64_t start = loop_.NowMs();
    for (std::int64_t now = 0; now < kRequestsUntilMs + 30000; now = loop_.NowMs() - start) {
      if (now >= kFullFromMs && now < kFullUntilMs) {
        // The drive fills: first the last few bytes, then nothing.
        if (!plan.freeBytes) plan.freeBytes = kLastFreeBytes;
      } else {
        plan.freeBytes.reset();
      }
      for (int k = 0; k < kDriveTestMachines; ++k) Turn(machines_[static_cast<size_t>(k)], k, now);
      if (HasFailure()) break;
      bool done = now >= kRequestsUntilMs && server_->pendingStampCount() == 0;
      for (const Machine& m : machines_) done = done && !m.busy;
      if (done) break;
      loop_.RunOnce(0);
      loop_.AdvanceClock(kBusyIntervalMs);
    }
    Step(kHeldLogRetryMs + 100);
  }
  // Every download counted in its job: the stamps the full drive refused
  // were kept and written once it had room.
  const std::string jobs = testing::ReadFileBytes(DriveC() / "vendrake" / "system" / "jobqueue.dat");
  int downloads = 0;
  for (int k = 0; k < kDownloaders; ++k) {
    downloads += downloads_[k];
    EXPECT_NE(jobs.find("J" + std::to_string(k) + "=c:\\x\\tape\\J" + std::to_string(k) + ".tap, " +
                        std::to_string(downloads_[k]) + ","),
              std::string::npos)
        << "machine " << k << " got " << downloads_[k] << " tapes\n" << jobs;
  }
  EXPECT_EQ(server_->pendingStampCount(), 0u);
  const std::string log = LogBytes();
  auto count = [&log](const std::string& text) {
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  };
  keptStamps = count("Job Not Stamped, Kept to Try Again.. ");
  EXPECT_GT(keptStamps, 0);
  EXPECT_EQ(count("Job Stamped Late.. "), keptStamps);
  EXPECT_GT(downloadsWhileFull_, 0);
  EXPECT_GT(refusedWhileFull_, 0);
  EXPECT_GT(stored_, 0);
  EXPECT_EQ(count("Upload File Error.. "), refused_ + refusedWhileFull_);
  const int glued = GluedLines(log);
  EXPECT_EQ(glued, 0) << log;
  EXPECT_EQ(testing::AtomicTempFilesIn(UploadFolder()), std::vector<std::filesystem::path>{});
  EXPECT_EQ(testing::AtomicTempFilesIn(DriveC() / "vendrake" / "system"), std::vector<std::filesystem::path>{});
  const std::string told = stderrText.Text();
  int toldLines = 0;
  for (char c : told) toldLines += c == '\n';
  std::cout << "full drive for " << (kFullUntilMs - kFullFromMs) / 1000 << " s: " << downloads << " downloads ("
            << downloadsWhileFull_ << " while full), " << keptStamps << " stamps kept and written later, uploads "
            << stored_ + storedWhileFull_ << " stored whole (" << storedWhileFull_ << " while full) and "
            << refused_ + refusedWhileFull_ << " refused (" << refusedWhileFull_ << " while full), " << glued
            << " glued log lines, " << toldLines << " lines on standard error\n"
            << told;
}

}  // namespace
}  // namespace korv::dnctest
