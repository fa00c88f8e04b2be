#include "fuzz/targets/dnc_dialogue_feed.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <system_error>

#include "dnc/batch/batch_post_box.h"
#include "dnc/core/dnc_server.h"
#include "dnc/core/dnc_text.h"
#include "dnc/protocols/machine_dialogues.h"
#include "fuzz/targets/fuzz_check.h"
#include "platform/clock/clock.h"
#include "platform/events/poll_loop.h"
#include "platform/testing/pty_pair.h"

namespace korv::fuzz {
namespace {

constexpr int16_t kMachinePort = 2;  // the secondary line of twin mode
constexpr int kStepMs = 100;
// Once the machine has said everything, the server's time moves on a
// second at a time (the clock still stops at every timer on the way).
constexpr int kSettleStepMs = 1000;
constexpr int kSettleLimitMs = 60000;
// The most waiting one input may ask for; later markers wait no longer.
constexpr int kWaitLimitMs = 120000;
constexpr unsigned char kWaitMarker = 0xFF;
constexpr LocalDateTime kStart{2011, 1, 5, 8, 9, 10, 0};

// What the server's job queue holds: a tape for the program names the
// dialogue tests ask for, in every queue the dialogues serve from.
const char kJobs[] =
    "[System]\r\nFileVersion=1\r\n"
    "[Burny]\r\n1234=c:\\x\\tape\\t.tap, 0,\r\n00001234=c:\\x\\tape\\t.tap, 0,\r\n"
    "[Lynx]\r\n00000042=c:\\x\\tape\\t.tap, 0,\r\n"
    "[Farley]\r\n1234=c:\\x\\tape\\t.tap, 0,\r\n"
    "[Messer]\r\nAC=c:\\x\\tape\\t.tap, 0,\r\n"
    "[Terminal]\r\n1234=c:\\x\\tape\\t.tap, 0,\r\n"
    "[ESAB]\r\n42=c:\\x\\tape\\t.tap, 0,\r\n7=c:\\x\\tape\\t.tap, 0,\r\n"
    "[TNC]\r\n%5=c:\\x\\tape\\t.tap, 0,\r\n1234=c:\\x\\tape\\t.tap, 0,\r\n"
    "[RTU/BTR]\r\n1234=c:\\x\\tape\\t.tap, 0,\r\n"
    "[Kalt]\r\n1234=c:\\x\\tape\\t.tap, 0,\r\n";

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  FuzzCheck(static_cast<bool>(out), "an installation file is written");
}

testing::PtyPair OpenPty() {
  testing::PtyPair pair = testing::OpenPtyPair();
  FuzzCheck(pair.master >= 0, "a pseudo-terminal opens");
  return pair;
}

// One installation per setup, made once a process: its Windows directory,
// drive C and the two pseudo-terminals its serial lines open.
class Installation {
 public:
  explicit Installation(const DncFeedSetup& setup) : setup_(setup) {
    std::random_device random;
    root_ = std::filesystem::temp_directory_path() / ("korv-fuzz-dnc-" + std::to_string(random()));
    const testing::PtyPair com1 = OpenPty();
    const testing::PtyPair com2 = OpenPty();
    masters_[0] = com1.master;
    masters_[1] = com2.master;
    WriteBytes(root_ / "drives.map", "C:=" + DriveC().string() + "\r\nCOM1=" + com1.device + "\r\nCOM2=" + com2.device + "\r\n");
    WriteBytes(root_ / "dedever32.ini", "[system]\r\nNestRootDir=\\vendrake\r\nNestHomeDrive=c:\r\n");
    const std::string line = "Settings=9600,N,8,1\r\nHandshaking=1\r\n";
    WriteBytes(root_ / "jobqueue32.ini", "[JobQueue]\r\nTransactionLogging=-1\r\n" + setup.jobQueueSettings +
                                             "OpMode=Twin\r\n[Comms]\r\nCommPort=1\r\n" + line +
                                             "[TwinComm]\r\nCommPort=2\r\n" + line + "Port2=" + setup.machineType +
                                             "\r\n" + setup.settings);
  }
  ~Installation() {
    close(masters_[0]);
    close(masters_[1]);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path DriveC() const { return root_ / "c"; }

  // Drive C as before any dialogue: what one input uploads, stamps or
  // points at is gone for the next.
  void ResetDriveC() const {
    std::error_code ignored;
    std::filesystem::remove_all(DriveC(), ignored);
    for (const char* folder : {"vendrake/system", "vendrake/user/prod/UPL/tape", "vendrake/user/prod/P1/tape",
                               "batch/in", "batch/out", "ptr", "vorn", "ws/a"}) {
      std::filesystem::create_directories(DriveC() / folder);
    }
    WriteBytes(DriveC() / "vendrake/system/jobqueue.dat", kJobs);
    WriteBytes(DriveC() / "x/tape/t.tap", "N1\r\nN2\r\n");
    WriteBytes(DriveC() / "ws/a/a.nc", "G99\r\n");
  }

  // Every line of the transaction log is of a readable length, however
  // long the names the machine sent, no port took a phase change its table
  // does not allow, none was found in a state its phase does not allow, and
  // no claim on a line broke what its state holds.
  void CheckLog() const {
    std::ifstream log(DriveC() / "vendrake" / "YARLOW.LOG", std::ios::binary);
    // Date, time and port prefix, then the message with each control
    // character written as four.
    constexpr size_t kLongestLine = 64 + 4 * kLogMessageLength;
    std::string line;
    while (std::getline(log, line)) {
      FuzzCheck(line.size() <= kLongestLine, "log lines are cut to length");
      FuzzCheck(line.find(kPhaseFaultMark) == std::string::npos, "every phase change is one the table allows");
      FuzzCheck(line.find(kBrokenPortMark) == std::string::npos, "every port holds what its phase asks of it");
      FuzzCheck(line.find(kClaimFaultMark) == std::string::npos, "every claim on a line holds what its state asks of it");
    }
  }

  // What the server sent is taken off the lines, so that they never fill.
  void Drain() const {
    char buffer[4096];
    for (int master : masters_) {
      while (read(master, buffer, sizeof buffer) > 0) {
      }
    }
  }

 private:
  DncFeedSetup setup_;
  std::filesystem::path root_;
  int masters_[2] = {-1, -1};
};

Installation& InstallationFor(const DncFeedSetup& setup) {
  static std::map<std::string, std::unique_ptr<Installation>> installations;
  const std::string key = setup.machineType + '\n' + setup.settings + '\n' + setup.jobQueueSettings;
  std::unique_ptr<Installation>& installation = installations[key];
  if (!installation) installation = std::make_unique<Installation>(setup);
  return *installation;
}

class FeedRun {
 public:
  explicit FeedRun(const Installation& installation) : installation_(installation) {
    server_ = std::make_unique<DncServer>(loop_, host_);
    RegisterMachineDialogues(*server_);
    FuzzCheck(server_->LoadDncConfiguration(), "the settings load");
    server_->InitialisePorts();
    std::string error;
    const bool open = server_->OpenSerialLine(0, &error) && server_->OpenSerialLine(1, &error);
    if (!open) std::fprintf(stderr, "%s\n", error.c_str());
    FuzzCheck(open, "both lines open");
    batch_ = std::make_unique<BatchPostBox>(server_->state());
    batch_->Run(kBatchInit, 0);
    server_->SetBatchProcessor([this](int16_t op, int16_t n) { return batch_->Run(op, n); });
    server_->Start();
  }
  ~FeedRun() {
    server_.reset();
    installation_.Drain();
  }
  FeedRun(const FeedRun&) = delete;
  FeedRun& operator=(const FeedRun&) = delete;

  void Arrive(const std::string& bytes) {
    if (!bytes.empty()) server_->AppendPortInput(kMachinePort, bytes);
    Step(kStepMs);
  }

  void Step(int ms, int stepMs = kStepMs) {
    for (int done = 0; done < ms; done += stepMs) {
      loop_.RunOnce(0);
      installation_.Drain();
      loop_.AdvanceClock(stepMs);
    }
    loop_.RunOnce(0);
    installation_.Drain();
  }

  void Settle() {
    for (int waited = 0; waited < kSettleLimitMs && !Idle(); waited += kSettleStepMs) {
      Step(kSettleStepMs, kSettleStepMs);
    }
  }

 private:
  bool Idle() { return server_->port(kMachinePort).TransferMode == kModeInactive; }

  const Installation& installation_;
  TestClock clock_{kStart};
  PollLoop loop_;
  DncServerHost host_;
  std::unique_ptr<DncServer> server_;
  std::unique_ptr<BatchPostBox> batch_;
};

}  // namespace

void FeedDncDialogue(const DncFeedSetup& setup, std::string_view bytes) {
  Installation& installation = InstallationFor(setup);
  installation.ResetDriveC();
  const char* previous = getenv("KORVALINE_WINDIR");
  const std::string kept = previous != nullptr ? previous : "";
  setenv("KORVALINE_WINDIR", installation.Root().c_str(), 1);
  {
    FeedRun run(installation);
    std::string chunk;
    int waitedMs = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte != kWaitMarker || i + 1 == bytes.size()) {
        chunk.push_back(bytes[i]);
        continue;
      }
      const auto tenths = static_cast<unsigned char>(bytes[++i]);
      if (tenths == 0) {
        chunk.push_back(bytes[i - 1]);
        continue;
      }
      run.Arrive(chunk);
      chunk.clear();
      const int wait = std::min(tenths * kStepMs, kWaitLimitMs - waitedMs);
      waitedMs += wait;
      run.Step(wait);
    }
    run.Arrive(chunk);
    run.Settle();
  }
  installation.CheckLog();
  if (previous != nullptr) {
    setenv("KORVALINE_WINDIR", kept.c_str(), 1);
  } else {
    unsetenv("KORVALINE_WINDIR");
  }
}

}  // namespace korv::fuzz
