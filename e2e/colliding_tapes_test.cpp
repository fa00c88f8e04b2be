// Nests posted by programmers at several workstations under tape names that
// collide, then every queued job downloaded through the DNC server by the
// machine of its queue: each machine receives the tape of the program it
// asked for. The posts run in processes of their own through the nesting
// program's post-processor; the server runs the real Burny dialogue, its
// machines listening on a loopback address of this process.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/settings/own_ini.h"
#include "dnc/protocols/machine_dialogues.h"
#include "dnc/tests/core/dnc_fixture.h"
#include "dnc/tests/core/tcp_machine.h"
#include "nest/tests/postproc/post_fixture.h"
#include "nest/tests/postproc/posts_at_once.h"
#include "platform/fs/win_path.h"

namespace korv::dnctest {
namespace {

constexpr const char kDc4 = '\x14';
// Rounds of posts, each under a tape name of its own that all posters use.
constexpr int kRounds = 4;
// The longest, in the server's time, a download may take.
constexpr int kDownloadLimitMs = 20000;

class CollidingTapesTest : public DncFixture {
 protected:
  void SetUp() override {
    // The nesting program's data beside the server's, in its installation.
    const std::string config = testing::ReadFileBytes(dir_.windowsDir() / "dedever32.ini");
    testing::SetUpPostData(dir_.windowsDir() / "dedever32.ini", DriveC(), "vendrake");
    testing::WriteFileBytes(dir_.windowsDir() / "dedever32.ini", config + "[PostProc1]\r\n");
    header_ = testing::MakePostNest(design_);
  }
  void TearDown() override { DestroyDesign(design_); }

  void RegisterDialogues(DncServer& server) override { RegisterMachineDialogues(server); }

  // The server with a Burny machine on TCP for each queue, served on ports
  // 5 on; once every machine has the server's connection.
  void StartServer(const std::vector<std::string>& queues) {
    std::string ports;
    for (std::size_t i = 0; i < queues.size(); ++i) {
      auto machine = std::make_unique<TcpMachine>();
      ASSERT_TRUE(machine->Listen(loop_));
      const auto port = static_cast<int16_t>(5 + i);
      ports += "Port" + std::to_string(port) + "=Burny," + queues[i] + "," + machine->Entry() + "\r\n";
      portOf_[queues[i]] = port;
      machines_[queues[i]] = std::move(machine);
    }
    WriteSettings("[JobQueue]\r\nTransactionLogging=-1\r\nOpMode=Multi\r\n[Multi]\r\nSwitchType=WIFI\r\n" + ports);
    ASSERT_TRUE(Load());
    server_->Start();
    for (const auto& [queue, machine] : machines_) AwaitConnection(portOf_[queue], *machine);
  }

  // The clock moves on only while the server has no connection attempt
  // under way, so that a slow handshake on a busy host is never given up.
  void AwaitConnection(int16_t port, TcpMachine& machine) {
    auto connected = [&] {
      const SocketControl* own = server_->socketOf(port);
      return machine.connected() && own && own->State() == kSckConnected;
    };
    for (int pass = 0; pass < 30000 && !connected(); ++pass) {
      const SocketControl* own = server_->socketOf(port);
      if (own && own->State() != kSckClosed) {
        loop_.RunOnce(1);
      } else {
        loop_.RunOnce(0);
        loop_.AdvanceClock(10);
      }
    }
    ASSERT_TRUE(connected()) << "port " << port;
  }

  // The machine of `queue` asks for `job`, takes the tape until its last
  // line and closes the transfer with DC4; what it received.
  std::string Download(const std::string& queue, const std::string& job) {
    TcpMachine& machine = *machines_[queue];
    machine.received.clear();
    EXPECT_TRUE(machine.socket->SendData("DOWNLOAD PROGRAM:" + job + "\r").ok());
    EXPECT_TRUE(StepUntil([&] { return machine.received.find("M30\r\n") != std::string::npos; }, kDownloadLimitMs, 1))
        << queue << "/" << job << " received " << machine.received;
    EXPECT_TRUE(machine.socket->SendData(std::string(1, kDc4)).ok());
    const int16_t port = portOf_[queue];
    EXPECT_TRUE(StepUntil([&] { return server_->port(port).TransferMode == kModeInactive; }, kDownloadLimitMs, 1));
    return machine.received;
  }

  DesignDatabase design_;
  Element* header_ = nullptr;
  std::map<std::string, std::unique_ptr<TcpMachine>> machines_;
  std::map<std::string, int16_t> portOf_;
};

TEST_F(CollidingTapesTest, EveryMachineReceivesTheTapeOfTheJobItAskedFor) {
  const std::vector<std::string> queues = {"M1", "M2", "M3"};
  // Four programmers, two of them posting for the same machine.
  const std::vector<testing::NestPostOrder> orders = {
      {"M1", "00000007"}, {"M2", "00000008"}, {"M3", "00000009"}, {"M1", "00000010"}};
  // Each poster counts its own posts: the n-th post of every poster is
  // made under tape name Rn.
  int posted = 0;
  testing::ScriptedPostUi ui;
  auto post = [&](const testing::NestPostOrder& order, const std::function<void()>& ready) {
    header_->name = "R" + std::to_string(posted++) + ".nst";
    return testing::PostOrderThenEnd(header_, ui, order, ready);
  };
  {
    testing::PostersAtOnce posters(orders, post);
    for (int round = 0; round < kRounds; ++round) {
      const std::vector<testing::PostEnd> ends = posters.Round();
      EXPECT_EQ(std::count(ends.begin(), ends.end(), testing::PostEnd::kWritten), 1) << round;
      EXPECT_EQ(std::count(ends.begin(), ends.end(), testing::PostEnd::kAsked), 3) << round;
    }
  }

  // Every job of the machines' queues, downloaded by its machine.
  const std::string queueText = testing::ReadFileBytes(DriveC() / "vendrake" / "system" / "jobqueue.dat");
  std::vector<IniKeyLine> jobs;
  for (const IniKeyLine& line : ReadIniKeyLines(queueText)) {
    if (std::find(queues.begin(), queues.end(), line.section) != queues.end()) jobs.push_back(line);
  }
  ASSERT_FALSE(jobs.empty()) << queueText;
  ASSERT_NO_FATAL_FAILURE(StartServer(queues));
  for (const IniKeyLine& job : jobs) {
    SCOPED_TRACE(job.section + "/" + job.key + "=" + job.value);
    const std::optional<std::filesystem::path> tape = ResolveWinPath(job.value.substr(0, job.value.find(',')));
    ASSERT_TRUE(tape.has_value());
    const std::string bytes = testing::ReadFileBytes(*tape);
    EXPECT_EQ(testing::TapeProgramId(bytes), job.key) << "the tape is another nest's";
    // A Burny control is sent the tape without its two header lines.
    std::size_t body = 0;
    for (int line = 0; line < 2; ++line) body = bytes.find("\r\n", body) + 2;
    const std::string received = Download(job.section, job.key);
    EXPECT_EQ(received, bytes.substr(body));
    EXPECT_NE(received.find("\r\nX" + job.key + "\r\n"), std::string::npos) << received;
  }
}

}  // namespace
}  // namespace korv::dnctest
