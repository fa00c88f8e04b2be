// The DNC server program against machines that misbehave, each beside a
// machine that only wants its tape: one floods its line at full speed for
// half a minute, one uploads at full speed, one asks for the queue listing
// and then sends a byte a second, one asks for a tape with no line end,
// /dev/zero, a pipe and a file of the host. The server runs as it does at a
// site, as a program of its own; the machines listen on 127.0.0.1 and the
// server connects to them. Its memory is read from the system as it runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>

#include "dnc/core/port_phases.h"
#include "dnc/tests/core/bare_machine.h"
#include "platform/process/process.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"
#include "platform/testing/started_program.h"

namespace korv::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// How long the flood lasts at least, and the bounds the server keeps to
// meanwhile. It goes on until the healthy machine's downloads beside it are
// done, however long a busy machine makes them.
constexpr auto kFloodTime = std::chrono::seconds(30);
// Growth of the server's resident memory over its size before the peers
// began. The server keeps no more than 32 KB for a port's input; what is
// left is its own working memory and the allocator's.
constexpr long kMemoryGrowthBoundKb = 100 * 1024;
// The healthy machine's tape: 20 lines, two steps of its port each and a few
// more to start and end.
constexpr int kHealthyLines = 20;
// A download not whole after a minute is starved: served at all, even on a
// machine at a load of 30, it takes seconds. The wait only tells the two
// apart; that the healthy machine is served beside the flood, not after it,
// is told by the flood's own progress (below), not by a clock.
constexpr auto kStarvedAfter = std::chrono::seconds(60);
// The flood goes out in slices this size and is counted by them, so that
// the bytes the server has taken are known to a slice.
constexpr size_t kFloodSlice = 4096;
// The misbehaving requests the test makes, one beside each healthy download.
constexpr int kHostileSteps = 5;

const char kDc4 = '\x14';
const char kEot = '\x04';

long Ms(Clock::duration d) { return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()); }

std::string HealthyTape() {
  std::string tape;
  for (int i = 0; i < kHealthyLines; ++i) tape += "N" + std::to_string(i) + " G01 X" + std::to_string(100 + i) + " Y200\r\n";
  return tape;
}

// Resident memory of a process, in KB (0 when it cannot be read).
long ResidentKb(pid_t pid) {
  std::string status;
  try {
    status = testing::ReadFileBytes("/proc/" + std::to_string(pid) + "/status");
  } catch (...) {
    return 0;
  }
  size_t at = status.find("VmRSS:");
  return at == std::string::npos ? 0 : std::atol(status.c_str() + at + 6);
}

class DncPeersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::filesystem::path c = dir_.Drive('c');
    std::filesystem::create_directories(c / "vendrake" / "system");
    std::filesystem::create_directories(c / "vendrake" / "user" / "prod" / "UPL" / "tape");
    std::filesystem::create_directories(c / "x" / "tape");
    testing::WriteFileBytes(dir_.windowsDir() / "dedever32.ini",
                            "[system]\r\nNestRootDir=\\vendrake\r\nNestHomeDrive=c:\r\n");
    testing::WriteFileBytes(c / "x" / "tape" / "7.tap", HealthyTape());
    testing::WriteFileBytes(c / "x" / "tape" / "L1.tap", "N1\r\n");
    // 64 MB without a line end.
    {
      std::string noLineEnd(64 << 20, 'X');
      testing::WriteFileBytes(c / "x" / "tape" / "long.tap", noLineEnd);
    }
    ASSERT_EQ(mkfifo((c / "x" / "tape" / "PIPE.TAP").c_str(), 0600), 0);
    std::string esab = "[ESAB]\r\n";
    for (int i = 1; i <= 40; ++i) esab += std::to_string(10000 + i) + "=c:\\x\\tape\\L1.tap, 0,\r\n";
    testing::WriteFileBytes(c / "vendrake" / "system" / "jobqueue.dat",
                            "[System]\r\nFileVersion=1\r\n[Burny]\r\n7=c:\\x\\tape\\7.tap, 0,\r\n"
                            "LONG=c:\\x\\tape\\long.tap, 0,\r\nZERO=/dev/zero, 0,\r\n"
                            "PIPE=c:\\x\\tape\\PIPE.TAP, 0,\r\nPASSWD=/etc/passwd, 0,\r\n" +
                                esab + "[LIST]\r\nL1=c:\\x\\tape\\L1.tap, 0,\r\n");
    for (dnctest::BareMachine* m : {&healthy_, &flooder_, &uploader_, &asker_, &dripper_, &lister_}) ASSERT_TRUE(m->Listen());
    auto entry = [](int n, const char* type, const char* queue, const dnctest::BareMachine& m) {
      return "Port" + std::to_string(n) + "=" + type + "," + queue + ",127.0.0.1," + std::to_string(m.port()) + "\r\n";
    };
    testing::WriteFileBytes(dir_.windowsDir() / "jobqueue32.ini",
                            "[JobQueue]\r\nTransactionLogging=-1\r\nUpLoadDirectory=UPL\r\nOpMode=Multi\r\n"
                            "[Multi]\r\nSwitchType=WIFI\r\n" +
                                entry(3, "Burny", "", healthy_) + entry(4, "Burny", "", flooder_) +
                                entry(5, "Burny", "", uploader_) + entry(6, "Burny", "", asker_) +
                                entry(7, "ESAB500", "", dripper_) + entry(8, "ESAB500", "LIST", lister_));
  }
  void TearDown() override {
    testing::EndStartedProgram(server_, SIGTERM);
    // The server runs in a process of its own, where no test watches its
    // faults: its log tells them.
    EXPECT_EQ(Log().find(kPhaseFaultMark), std::string::npos) << Log();
    EXPECT_EQ(Log().find(kBrokenPortMark), std::string::npos) << Log();
  }

  // Starts the server program on the scratch installation. Freed memory is
  // given back as the program itself gives it back: the sanitizer's
  // quarantine would otherwise hold the last 256 MB freed.
  bool StartServer() {
    const char* saved = std::getenv("ASAN_OPTIONS");
    const std::string before = saved ? saved : "";
    setenv("ASAN_OPTIONS", (before + (before.empty() ? "" : ":") + "quarantine_size_mb=16:detect_leaks=0").c_str(), 1);
    std::string why;
    std::optional<ChildProcess> child = StartProgram(testing::BinDir() / "yarlow", {}, &why);
    if (saved) {
      setenv("ASAN_OPTIONS", before.c_str(), 1);
    } else {
      unsetenv("ASAN_OPTIONS");
    }
    if (!child) {
      ADD_FAILURE() << "the server does not start: " << why;
      return false;
    }
    server_ = *child;
    return true;
  }
  std::string Log() const {
    std::filesystem::path log = dir_.Drive('c') / "vendrake" / "YARLOW.LOG";
    return std::filesystem::exists(log) ? testing::ReadFileBytes(log) : std::string();
  }
  // The main thread's machines take what arrived; the server's memory is
  // read now and then.
  void Pump() {
    for (dnctest::BareMachine* m : {&healthy_, &asker_, &dripper_, &lister_}) m->Pump();
    if (Clock::now() >= nextSample_) {
      mostKb_ = std::max(mostKb_, ResidentKb(server_.pid));
      nextSample_ = Clock::now() + std::chrono::milliseconds(100);
    }
    usleep(2000);
  }
  bool PumpUntil(const std::function<bool()>& done, Clock::duration limit) {
    for (const auto end = Clock::now() + limit; Clock::now() < end;) {
      Pump();
      if (done()) return true;
    }
    return done();
  }
  // The healthy machine's download, from its request to the end of its
  // tape; the machine then closes the transfer as a Burny does.
  struct Download {
    bool whole = false;
    Clock::duration firstByte{}, all{};
    size_t received = 0;
    // The flood's bytes the server had taken when the request went out and
    // when the tape had come whole.
    long long floodAtRequest = 0, floodAtWhole = 0;
  };
  Download HealthyDownload(Clock::duration limit) {
    Download d;
    healthy_.Forget();
    const auto start = Clock::now();
    d.floodAtRequest = flooded_;
    healthy_.SendAll("DOWNLOAD PROGRAM:7\r");
    bool first = false;
    d.whole = PumpUntil(
        [&] {
          const std::string got = healthy_.Received();
          if (!first && !got.empty()) {
            first = true;
            d.firstByte = Clock::now() - start;
          }
          return got == HealthyTape();
        },
        limit);
    d.all = Clock::now() - start;
    d.floodAtWhole = flooded_;
    d.received = healthy_.Received().size();
    // The end of the transfer, and the few turns the port takes to be free
    // again: a request that came with the end would be taken for part of it.
    healthy_.SendAll(std::string(1, kDc4));
    PumpUntil([] { return false; }, std::chrono::seconds(1));
    return d;
  }

  testing::ScratchInstall dir_;
  ChildProcess server_;
  dnctest::BareMachine healthy_, flooder_, uploader_, asker_, dripper_, lister_;
  long mostKb_ = 0;
  Clock::time_point nextSample_;
  // The flood's bytes the server has taken so far, counted by the flooding
  // machine's thread.
  std::atomic<long long> flooded_{0};
};

std::string Noise(size_t bytes, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> any(0, 255);
  std::string text(bytes, ' ');
  for (char& c : text) {
    c = static_cast<char>(any(random));
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

TEST_F(DncPeersTest, EveryMachineIsServedWhateverTheOthersDo) {
  ASSERT_TRUE(StartServer());
  dnctest::BareMachine* all[] = {&healthy_, &flooder_, &uploader_, &asker_, &dripper_, &lister_};
  // A sanitized server starting on a busy machine connects in its own time:
  // the wait lasts while it is at work.
  const std::string unconnected = testing::WaitForProgramTo(server_.pid, [&] {
    bool connected = true;
    for (dnctest::BareMachine* m : all) connected = m->Pump() && connected;
    return connected;
  });
  ASSERT_EQ(unconnected, "") << Log();
  // Its size before the peers begin, the first download done.
  const Download before = HealthyDownload(kStarvedAfter);
  ASSERT_TRUE(before.whole) << Log();
  PumpUntil([] { return false; }, std::chrono::milliseconds(300));
  const long startKb = ResidentKb(server_.pid);
  ASSERT_GT(startKb, 0);

  // The flood: bytes of every value but the line ends, as fast as the
  // server takes them, until the test stops it (half a minute at least).
  std::atomic<bool> floodStop{false};
  std::atomic<bool> floodCut{false};
  const auto floodStart = Clock::now();
  std::thread flood([&] {
    const std::string noise = Noise(64 << 10, 70);
    for (size_t at = 0; !floodStop; at = (at + kFloodSlice) % noise.size()) {
      if (!flooder_.SendAll(std::string_view(noise).substr(at, kFloodSlice), &floodStop)) {
        floodCut = !floodStop;
        break;
      }
      flooded_ += kFloodSlice;
    }
  });
  // The upload: CR LF lines as fast as the server takes them.
  std::string lines;
  for (int i = 0; lines.size() < (2u << 20); ++i) lines += "N" + std::to_string(i) + " G01 X" + std::to_string(i % 997) + " Y1\r\n";
  std::atomic<bool> uploaded{false};
  std::atomic<bool> uploadStop{false};
  std::thread upload([&] {
    uploaded = uploader_.SendAll("UPLOAD PROGRAM:77\r" + lines + "EOF:\r" + std::string(1, kDc4), &uploadStop);
  });

  // Meanwhile the healthy machine downloads again and again, and the others
  // take their turns.
  std::vector<Download> during;
  int step = 0;
  auto hostileStep = [&] {
    switch (step++) {
      case 0:  // the listing, then a byte a second for 14 s
        dripper_.SendAll("DH \r");
        break;
      case 1: asker_.SendAll("DOWNLOAD PROGRAM:LONG\r"); break;
      case 2: asker_.SendAll("DOWNLOAD PROGRAM:ZERO\r"); break;
      case 3: asker_.SendAll("DOWNLOAD PROGRAM:PIPE\r"); break;
      case 4: asker_.SendAll("DOWNLOAD PROGRAM:PASSWD\r"); break;
      default: break;
    }
  };
  auto dripEnd = Clock::now() + std::chrono::seconds(14);
  auto nextDrip = Clock::now() + std::chrono::seconds(1);
  const auto listingFree = Clock::now() + std::chrono::seconds(11);
  bool listed = false;
  std::string listerGot;
  // Every download runs while the flood goes on: the flood stops only after
  // the last of them. They go on for most of the flood's half minute, and
  // until each misbehaving request has had one beside it and the listing
  // has been let go, however long the machine's load makes that. A starved
  // download ends them: the next would starve too.
  auto enoughDownloads = [&] {
    return static_cast<int>(during.size()) > kHostileSteps && listed &&
           Clock::now() - floodStart >= kFloodTime - std::chrono::seconds(6);
  };
  while (!enoughDownloads()) {
    hostileStep();
    during.push_back(HealthyDownload(kStarvedAfter));
    if (!during.back().whole) break;
    if (Clock::now() < dripEnd && Clock::now() >= nextDrip) {
      dripper_.SendAll(".");
      nextDrip += std::chrono::seconds(1);
    }
    // The listing held by the dripping machine is free after its time-out:
    // another queue's machine gets its own.
    if (!listed && Clock::now() >= listingFree) {
      listed = true;
      lister_.SendAll("DH \r");
      PumpUntil([&] { return lister_.Received().find('\r') != std::string::npos; }, std::chrono::seconds(5));
      listerGot = lister_.Received();
    }
  }
  // The flood's last seconds pass without the healthy machine, and the flood
  // is still being taken after its last download.
  const long long floodAtLastDownload = flooded_;
  while (Clock::now() - floodStart < kFloodTime) Pump();
  PumpUntil([&] { return flooded_ > floodAtLastDownload || floodCut; }, kStarvedAfter);
  const long long floodAtStop = flooded_;
  floodStop = true;
  flood.join();
  const auto floodEnd = Clock::now();
  const Download after = HealthyDownload(kStarvedAfter);
  const std::filesystem::path stored = dir_.Drive('c') / "vendrake" / "user" / "prod" / "UPL" / "tape" / "77.udl";
  PumpUntil([&] { return uploaded && std::filesystem::exists(stored); }, std::chrono::seconds(60));
  uploadStop = true;
  upload.join();
  mostKb_ = std::max(mostKb_, ResidentKb(server_.pid));
  const std::string log = Log();

  // The healthy machine: served beside the flood, not after it. Each of its
  // downloads came whole while the flood went on, and the server kept taking
  // the flood's bytes over them and after the last: the two progressed
  // together, whatever the machine's speed. A server that serves one port's
  // input to its end before the others never ends the flood, and starves
  // the healthy port.
  size_t whole = 0;
  for (const Download& d : during) whole += d.whole ? 1 : 0;
  EXPECT_EQ(whole, during.size()) << log;
  EXPECT_GT(static_cast<int>(during.size()), kHostileSteps);
  for (size_t i = 0; i < during.size(); ++i) {
    EXPECT_TRUE(during[i].whole) << "download " << i << ": " << during[i].received << " bytes in " << Ms(during[i].all)
                                 << " ms";
  }
  EXPECT_FALSE(floodCut) << "the flooding machine's connection was cut";
  ASSERT_FALSE(during.empty());
  EXPECT_GT(during.back().floodAtWhole, during.front().floodAtRequest)
      << "the server took none of the flood while the healthy machine's tapes went out";
  EXPECT_GT(floodAtStop, floodAtLastDownload) << "the flood was not taken after the last download";
  EXPECT_TRUE(after.whole) << "after the flood: " << after.received << " bytes";
  // Bounded memory.
  EXPECT_LE(mostKb_ - startKb, kMemoryGrowthBoundKb);
  // The flood: dropped, logged in few lines.
  EXPECT_GE(std::chrono::duration_cast<std::chrono::seconds>(floodEnd - floodStart).count(), 30);
  size_t discarded = 0;
  for (size_t at = log.find("Input Discarded"); at != std::string::npos; at = log.find("Input Discarded", at + 1)) ++discarded;
  EXPECT_GE(discarded, 1u);
  EXPECT_LE(discarded, 3u) << log;
  // The upload: held back, never cut.
  EXPECT_TRUE(uploaded);
  EXPECT_TRUE(std::filesystem::exists(stored) && testing::ReadFileBytes(stored) == lines);
  // The listing: let go, and another queue's machine got its own.
  EXPECT_NE(log.find("P_Port:007 (ESAB500) Timeout while Displaying Directory"), std::string::npos) << log;
  EXPECT_EQ(listerGot, "List of Files on Job Queue&DH\r");
  // The tapes that are none: nothing of them sent.
  EXPECT_NE(log.find("P_Port:006 (Burny) Tape Line Too Long, Transfer Failed.. LONG"), std::string::npos) << log;
  for (const char* job : {"ZERO", "PIPE", "PASSWD"}) {
    EXPECT_NE(log.find(std::string("P_Port:006 (Burny) File Error Opening Job.. Burny/") + job), std::string::npos)
        << job;
  }
  EXPECT_EQ(asker_.Received(), std::string(3, kEot));

  long long firstMs = 0, lastMs = 0, sumMs = 0;
  for (const Download& d : during) {
    const long ms = Ms(d.all);
    firstMs = firstMs == 0 ? ms : std::min<long long>(firstMs, ms);
    lastMs = std::max<long long>(lastMs, ms);
    sumMs += ms;
  }
  std::cout << "flood: " << flooded_ / (1 << 20) << " MB offered in " << Ms(floodEnd - floodStart) << " ms; upload "
            << lines.size() / (1 << 20) << " MB\n"
            << "healthy machine: " << whole << " of " << during.size() << " downloads whole during the flood, each "
            << firstMs << " to " << lastMs << " ms (mean " << (during.empty() ? 0 : sumMs / static_cast<long long>(during.size()))
            << "); before the peers " << Ms(before.all) << " ms; first byte " << Ms(after.firstByte)
            << " ms after the flood's end\n"
            << "server memory: " << startKb / 1024 << " MB before, " << mostKb_ / 1024 << " MB at most ("
            << (mostKb_ - startKb) / 1024 << " MB more)\n";
}

}  // namespace
}  // namespace korv::e2e
