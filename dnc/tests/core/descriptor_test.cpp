// Many machines on TCP asking for their tapes at once from a server that
// runs in a child process under a low descriptor limit. The server needs a
// connection and a tape per machine; whatever it cannot do for lack of
// descriptors must be in its log, and a limit it may raise it raises.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <vector>

#include "dnc/core/dnc_server.h"
#include "dnc/tests/core/tcp_machine.h"
#include "dnc/tests/core/test_dialogue.h"
#include "platform/events/poll_loop.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"

namespace korv::dnctest {
namespace {

constexpr int kMachines = 255;
constexpr int kTapeLines = 50;
// The server's own time without an active port after which the run ends:
// several reconnect intervals, so a machine still away has been tried.
constexpr std::int64_t kServerIdleMs = 20000;

std::string JobName(int k) { return "J" + std::to_string(k + 1); }

struct Outcome {
  int served = 0;     // the whole tape
  int refused = 0;    // a bare EOT
  int unserved = 0;   // nothing
  int stamped = 0;    // served and counted in the job queue file
  int accounted = 0;  // every machine not served and stamped has its line in the log
  std::string log;
  int childStatus = -1;
};

class ManyMachines {
 public:
  ManyMachines() {
    const std::filesystem::path c = dir_.Drive('c');
    std::filesystem::create_directories(c / "vendrake" / "system");
    std::filesystem::create_directories(c / "x" / "tape");
    testing::WriteFileBytes(dir_.windowsDir() / "dedever32.ini", "[system]\r\nNestRootDir=\\vendrake\r\nNestHomeDrive=c:\r\n");
    std::string queue = "[System]\r\nFileVersion=1\r\n[Burny]\r\n";
    std::string settings = "[JobQueue]\r\nTransactionLogging=-1\r\nOpMode=Multi\r\n[Multi]\r\nSwitchType=WIFI\r\n";
    machines_.resize(kMachines);
    for (int k = 0; k < kMachines; ++k) {
      std::string tape;
      for (int i = 0; i < kTapeLines; ++i) tape += "N" + std::to_string(i) + " X" + std::to_string(k) + "\r\n";
      tapes_.push_back(tape);
      testing::WriteFileBytes(c / "x" / "tape" / (JobName(k) + ".tap"), tape);
      queue += JobName(k) + "=c:\\x\\tape\\" + JobName(k) + ".tap, 0,\r\n";
      // Each machine asks for its tape as soon as the server is connected.
      TcpMachine& m = machines_[static_cast<size_t>(k)];
      listening_ = m.Listen(loop_, 0, [&m, k] { m.socket->SendData("DOWNLOAD PROGRAM " + JobName(k) + "\r"); }) &&
                   listening_;
      settings += "Port" + std::to_string(k + 1) + "=Burny,," + m.Entry() + "\r\n";
    }
    testing::WriteFileBytes(c / "vendrake" / "system" / "jobqueue.dat", queue);
    testing::WriteFileBytes(dir_.windowsDir() / "jobqueue32.ini", settings);
  }
  bool listening() const { return listening_; }

  // Runs the server in a child whose descriptor limits are `soft` and
  // `hard`, and the machines here, until the server has been idle for a
  // few reconnect intervals of its time; what it sent is then taken in.
  Outcome Run(long soft, long hard) {
    pid_t child = fork();
    if (child == 0) RunServer(soft, hard);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    int status = -1;
    while (waitpid(child, &status, WNOHANG) == 0) {
      // A stamp rewrites the whole job queue file, so a run that stamps
      // hundreds of jobs takes a while; this only bounds a hung server.
      if (Clock::now() - start > std::chrono::seconds(300) && child > 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        break;
      }
      loop_.RunOnce(1);
    }
    // The server's end closed every connection: what it sent before is
    // here once each machine has seen its close.
    loop_.RunUntil(
        [&] {
          for (const TcpMachine& m : machines_) {
            if (m.connected()) return false;
          }
          return true;
        },
        10000);
    Outcome o = Tally();
    o.childStatus = status;
    return o;
  }

 private:
  // The child: only the standard descriptors are kept, the limits are
  // lowered, and the server runs on its own loop until no port has been
  // active for a while. The server's clock stands while it waits on the
  // machines, which answer from the other process in real time: while an
  // attempt to connect is under way, and while a machine is connected
  // that has not yet asked for its tape. Otherwise an idle server's time
  // passes without waiting.
  [[noreturn]] static void RunServer(long soft, long hard) {
    for (int fd = 3; fd < 65536; ++fd) close(fd);
    rlimit limit{static_cast<rlim_t>(soft), static_cast<rlim_t>(hard)};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(2);
    {
      TestClock clock(kFixtureStart);
      PollLoop loop;
      DncServerHost host;
      DncServer server(loop, host);
      server.RegisterDialogue(kMachineBurny, &ServeTestBurnyPort);
      if (!server.LoadDncConfiguration()) _exit(3);
      server.InitialisePorts();
      server.Start();
      std::vector<bool> asked(kMachines + 1, false);
      auto waitsOnAMachine = [&] {
        bool waits = false;
        for (int16_t n = 1; n <= kMachines; ++n) {
          const SocketControl* socket = server.socketOf(n);
          const int state = socket ? socket->State() : kSckClosed;
          if (state != kSckConnected) asked[static_cast<size_t>(n)] = false;
          if (server.port(n).TransferMode != kModeInactive) asked[static_cast<size_t>(n)] = true;
          waits = waits || state == kSckConnecting || (state == kSckConnected && !asked[static_cast<size_t>(n)]);
        }
        return waits;
      };
      std::int64_t lastBusy = loop.NowMs();
      auto stoodSince = std::chrono::steady_clock::now();
      for (long i = 0; i < 100000 && loop.NowMs() - lastBusy <= kServerIdleMs; ++i) {
        const bool waits = waitsOnAMachine();
        loop.RunOnce(waits || server.state().ActiveCount > 0 ? 1 : 0);
        // A machine that never answers stops the clock for a while only;
        // the counts then show what it did not do.
        if (!waits || std::chrono::steady_clock::now() - stoodSince > std::chrono::seconds(20)) {
          loop.AdvanceClock(10);
          stoodSince = std::chrono::steady_clock::now();
        }
        if (server.state().ActiveCount > 0) lastBusy = loop.NowMs();
      }
    }
    _exit(0);
  }

  Outcome Tally() const {
    Outcome o;
    const std::filesystem::path c = dir_.path() / "c";
    // A server that wrote nothing has no log at all.
    if (std::filesystem::exists(c / "vendrake" / "YARLOW.LOG")) o.log = testing::ReadFileBytes(c / "vendrake" / "YARLOW.LOG");
    const std::string queue = testing::ReadFileBytes(c / "vendrake" / "system" / "jobqueue.dat");
    for (int k = 0; k < kMachines; ++k) {
      const TcpMachine& m = machines_[static_cast<size_t>(k)];
      const std::string port = "P_Port:" + std::string(k + 1 < 10 ? "00" : k + 1 < 100 ? "0" : "") +
                               std::to_string(k + 1) + " (Burny) ";
      const std::string job = "Burny/" + JobName(k) + "\r\n";
      auto logged = [&](const std::string& text) { return o.log.find(text) != std::string::npos; };
      const std::string& tape = tapes_[static_cast<size_t>(k)];
      bool accounted = false;
      // The whole tape, with the EOT that ends the dialogue (or without it
      // when the dialogue's end ran into its time-out, which is logged).
      if (m.received.rfind(tape, 0) == 0) {
        ++o.served;
        const bool stamped = queue.find(JobName(k) + "=c:\\x\\tape\\" + JobName(k) + ".tap, 1,") != std::string::npos;
        if (stamped) ++o.stamped;
        accounted = stamped || logged(port + "Job Not Stamped.. " + job);
      } else {
        // Refused (its EOT may not have gone out before its time-out), or
        // never connected.
        ++(m.received == "\x04" ? o.refused : o.unserved);
        accounted = logged(port + "File Error Opening Job.. " + job) ||
                    logged("WiFi Error Index=" + std::to_string(k + 1) + " " + MachineHost() + " ");
      }
      if (accounted) ++o.accounted;
    }
    return o;
  }

  testing::ScratchInstall dir_;
  PollLoop loop_;
  std::vector<TcpMachine> machines_;
  std::vector<std::string> tapes_;
  bool listening_ = true;
};

void Report(const char* what, const Outcome& o) {
  std::cout << what << ": served " << o.served << ", stamped " << o.stamped << ", bare EOT " << o.refused
            << ", unserved " << o.unserved << ", accounted for in the log " << o.accounted << " of " << kMachines
            << " (server ended with status " << o.childStatus << ")\n";
}

// The server may raise its soft limit: every machine gets its tape and
// every tape its stamp.
TEST(DncDescriptorTest, ALowSoftLimitIsRaisedForTheMachines) {
  ManyMachines rig;
  ASSERT_TRUE(rig.listening());
  const Outcome o = rig.Run(200, 4096);
  Report("soft 200, hard 4096", o);
  EXPECT_EQ(o.served, kMachines);
  EXPECT_EQ(o.stamped, kMachines);
  EXPECT_EQ(o.log.find("Open File Limit"), std::string::npos);
}

// It may not: what it could not do is in its log, machine by machine, and
// so is the limit that was too low.
TEST(DncDescriptorTest, UnderAHardLimitNoMachineAndNoStampIsDroppedWithoutAWord) {
  ManyMachines rig;
  ASSERT_TRUE(rig.listening());
  const Outcome o = rig.Run(300, 300);
  Report("soft 300, hard 300", o);
  EXPECT_GT(o.served, 0);
  EXPECT_EQ(o.accounted, kMachines);
  EXPECT_NE(o.log.find("DNC SERVER 3.07: **** Unable to raise Open File Limit to 542, Limit is 300\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace korv::dnctest
