// A TCP machine whose link dies without a word: switched off at the wall,
// or its cable or switch gone. Nothing closes the connection, so only the
// server's own asking finds it dead. The test makes such a link in a private
// network of its own, where it may take the loopback link down and up: the
// server and the machine run in a child process that enters it.
#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <sstream>

#include "dnc/tests/core/bare_machine.h"
#include "dnc/tests/core/dnc_fixture.h"

namespace korv {

// The keep-alive of the server's machine connections, shortened so that a
// dead link is found in seconds rather than in the site's 25.
struct DncServerTestAccess {
  static void SetKeepAlive(DncServer& server, const SocketKeepAlive& keepAlive) { server.keepAlive_ = keepAlive; }
  // When the server began its last attempt to connect the machine of
  // socket `index`, on the loop's clock.
  static std::optional<std::int64_t> LastAttemptMs(const DncServer& server, size_t index) {
    return server.sockets_[index].attemptMs;
  }
};

}  // namespace korv

namespace korv::dnctest {
namespace {

constexpr SocketKeepAlive kQuickKeepAlive{1, 1, 2, 3000};
// The longest a dead link may go unnoticed with those settings, with room
// for a loaded machine.
constexpr int kQuickDeadWithinMs = 8000;
// Real time after which a wait that the loop's clock bounds is taken for a
// hang.
constexpr int kHungAfterMs = 30000;
constexpr const char* kSkipped = "skipped: ";

bool SetLoopback(bool up, std::string* why) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool ok = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  if (ok) {
    request.ifr_flags = static_cast<short>(up ? request.ifr_flags | IFF_UP : request.ifr_flags & ~IFF_UP);
    ok = ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  }
  if (!ok && why) *why = std::strerror(errno);
  if (fd >= 0) close(fd);
  return ok;
}

// This process, in a network of its own with only its loopback link, up.
bool EnterPrivateNetwork(std::string* why) {
  if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
    *why = std::string("no private network namespace: ") + std::strerror(errno);
    return false;
  }
  if (!SetLoopback(true, why)) {
    *why = "the private network's loopback link does not come up: " + *why;
    return false;
  }
  return true;
}

std::int64_t RealMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class DeadLinkTest : public DncFixture {
 protected:
  void RegisterDialogues(DncServer& server) override {
    DncFixture::RegisterDialogues(server);
    DncServerTestAccess::SetKeepAlive(server, kQuickKeepAlive);
  }
  // The loop's clock runs five times as fast as real time, so that the
  // reconnect interval passes quickly while the network's asking takes its
  // real seconds.
  void Pump(BareMachine& machine) {
    loop_.RunOnce(10);
    loop_.AdvanceClock(50);
    machine.Pump();
  }
  bool PumpUntil(BareMachine& machine, const std::function<bool()>& done, int realLimitMs) {
    for (const std::int64_t end = RealMs() + realLimitMs; RealMs() < end;) {
      if (done()) return true;
      Pump(machine);
    }
    return done();
  }
  bool Downloads(BareMachine& machine) {
    machine.Forget();
    return machine.SendAll("DOWNLOAD PROGRAM 7\r") &&
           PumpUntil(machine, [&] { return machine.Received() == "N1 G00\r\n\x04"; }, kHungAfterMs);
  }

  // The whole story, run in the child process; what went wrong, a line
  // each, and the figures.
  std::string Story() {
    std::ostringstream report;
    std::string why;
    if (!EnterPrivateNetwork(&why)) return kSkipped + why;
    BareMachine machine;
    if (!machine.Listen()) return "FAIL the machine cannot listen\n";
    WriteTape("x/tape/7.tap", "N1 G00\r\n");
    WriteJobQueue("[System]\r\nFileVersion=1\r\n[Burny]\r\n7=c:\\x\\tape\\7.tap, 0,\r\n");
    WriteSettings("[JobQueue]\r\nTransactionLogging=-1\r\nOpMode=Multi\r\n[Multi]\r\nSwitchType=WIFI\r\nPort5=Burny,,127.0.0.1," +
                  std::to_string(machine.port()) + "\r\n");
    if (!Load()) return "FAIL the configuration does not load\n";
    server_->Start();
    if (!PumpUntil(machine, [&] { return machine.connections() == 1; }, kHungAfterMs)) return "FAIL never connected\n";
    if (!Downloads(machine)) report << "FAIL no download at first\n";

    // Away for longer than the asking takes: found dead while away, asked
    // again once per interval, connected within one interval of its return.
    std::int64_t realStart = RealMs();
    if (!SetLoopback(false, &why)) return "FAIL the link does not go down: " + why + "\n";
    machine.LosePower();
    if (!PumpUntil(machine, [&] { return LogBytes().find("Timed out, Index=1") != std::string::npos; },
                   kQuickDeadWithinMs)) {
      report << "FAIL the dead link was not found\n";
    }
    report << "found dead after " << RealMs() - realStart << " ms (real)\n";
    // The machine stays away for a few attempts.
    PumpUntil(machine, [] { return false; }, 500);
    if (!SetLoopback(true, &why)) return report.str() + "FAIL the link does not come up: " + why + "\n";
    std::int64_t back = loop_.NowMs();
    // An attempt the server gave up while the link was down may still
    // reach the machine and be ended at once: the machine takes the next.
    const int before = machine.connections();
    if (!PumpUntil(machine, [&] { return machine.connections() > before && machine.connected(); }, kHungAfterMs)) {
      report << "FAIL not connected again after the link came back\n";
    } else {
      const std::int64_t after = loop_.NowMs() - back;
      report << "connected again " << after << " ms (loop) after the link came back\n";
      // The server's part is when it asked; the network answers in real
      // time, which a loaded computer stretches while the loop's clock runs.
      const std::optional<std::int64_t> asked = DncServerTestAccess::LastAttemptMs(*server_, 1);
      if (!asked || *asked - back > kReconnectMs) report << "FAIL asked later than one reconnect interval\n";
      if (!Downloads(machine)) report << "FAIL no download after the reconnection\n";
    }

    // Back before the asking is over, restarted meanwhile: the first ask
    // meets the machine's reset, and it is connected again at once.
    if (!SetLoopback(false, &why)) return report.str() + "FAIL the link does not go down: " + why + "\n";
    machine.LosePower();
    PumpUntil(machine, [] { return false; }, 300);
    if (!SetLoopback(true, &why)) return report.str() + "FAIL the link does not come up: " + why + "\n";
    realStart = RealMs();
    const int beforeShortCut = machine.connections();
    if (!PumpUntil(machine, [&] { return machine.connections() > beforeShortCut && machine.connected(); },
                   kQuickDeadWithinMs)) {
      report << "FAIL not connected again after a short cut\n";
    } else {
      report << "after a short cut, connected again " << RealMs() - realStart << " ms (real) after the link came back\n";
      if (!Downloads(machine)) report << "FAIL no download after the short cut\n";
    }
    return report.str();
  }
};

TEST_F(DeadLinkTest, AMachineWhoseLinkDiedSilentlyIsFoundDeadAndConnectedAgain) {
  int result[2];
  ASSERT_EQ(pipe(result), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(result[0]);
    const std::string story = Story();
    (void)!write(result[1], story.data(), story.size());
    _exit(0);
  }
  close(result[1]);
  std::string story;
  char buffer[1024];
  ssize_t n;
  while ((n = read(result[0], buffer, sizeof buffer)) > 0) story.append(buffer, static_cast<size_t>(n));
  close(result[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << story;
  if (story.rfind(kSkipped, 0) == 0) GTEST_SKIP() << story;
  EXPECT_EQ(story.find("FAIL"), std::string::npos) << story << LogBytes();
  std::cout << story;
}

}  // namespace
}  // namespace korv::dnctest
