// Nests and drilled components posted by programmers at several
// workstations under tape names that collide, then every queued job
// downloaded through the DNC server by the machine of its queue: each
// machine receives the tape of the program it asked for. The posts run in
// processes of their own through the nesting program's and the design
// program's post-processors; the server runs the real Burny dialogue, its
// machines listening on a loopback address of this process.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/component/component.h"
#include "common/settings/own_ini.h"
#include "design/drill/drill_post_processor.h"
#include "dnc/protocols/machine_dialogues.h"
#include "dnc/tests/core/dnc_fixture.h"
#include "dnc/tests/core/tcp_machine.h"
#include "nest/tests/postproc/post_fixture.h"
#include "nest/tests/postproc/posts_at_once.h"
#include "platform/fs/win_path.h"

namespace korv::dnctest {
namespace {

constexpr const char kDc4 = '\x14';
// Queues whose jobs the design program's drilling post writes; the others
// are the nesting program's.
constexpr const char* kDrillQueues[] = {"D1", "D2"};

bool IsDrillQueue(const std::string& queue) {
  return std::find(std::begin(kDrillQueues), std::end(kDrillQueues), queue) != std::end(kDrillQueues);
}

// The drilling post's user: every question is answered No, and counted.
class DrillUser : public DrillPostUi {
 public:
  int ShowMessageBox(const std::string& text, const std::string&, unsigned) override {
    told.push_back(text);
    return IDNO;
  }
  void ShowStatusText(const std::string&) override {}
  std::vector<std::string> told;
};

// A drilling machine whose tape is written by the test: the machine's
// settings come from its DrillPP section, as any dialect's.
class TestDrill : public DrillPostProcessor {
 public:
  using DrillPostProcessor::DrillPostProcessor;
  void ReadSettings(int n) override { ReadDrillPPSettings(n); }
};
// Rounds of posts, each under a tape name of its own that all posters use.
constexpr int kRounds = 10;
// The longest, in the server's time, a download may take.
constexpr int kDownloadLimitMs = 20000;

class CollidingTapesTest : public DncFixture {
 protected:
  void SetUp() override {
    // The nesting program's data beside the server's, in its installation.
    const std::string config = testing::ReadFileBytes(dir_.windowsDir() / "dedever32.ini");
    testing::SetUpPostData(dir_.windowsDir() / "dedever32.ini", DriveC(), "vendrake");
    testing::WriteFileBytes(dir_.windowsDir() / "dedever32.ini",
                            config + "[PostProc1]\r\n[DrillPP1]\r\nJobQName=D1\r\n[DrillPP2]\r\nJobQName=D2\r\n");
    header_ = testing::MakePostNest(design_);
    // The component drilled, in the nests' folder: its tapes and theirs
    // share one tape folder.
    ConstructDesign(componentDesign_);
    component_ = CreateComponent(componentDesign_, "c:", "job1", "PLATE", "", 0);
  }
  void TearDown() override {
    DestroyDesign(componentDesign_);
    DestroyDesign(design_);
  }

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

  // A drilling post of `order` of the component under tape name `name`
  // (machine DrillPP1 for D1, DrillPP2 for D2), to the tape file and the
  // job queue: the tape holds a second header line, "X<program id>" and
  // "M30"; its tape and job are written once `ready` returns. How it ended,
  // as PostOrderThenEnd tells a nest's post.
  testing::PostEnd PostDrillOrder(const testing::NestPostOrder& order, const std::string& name,
                                  const std::function<void()>& ready) {
    DrillUser user;
    DrillPostEnvironment env;
    env.configurationFile = dir_.windowsDir() / "dedever32.ini";
    env.rootDir = "\\vendrake";
    env.jobQueueFile = ProgramConfiguration().system.JobQueueFile;
    env.currentProdDrive = "c:";
    env.ui = &user;
    TestDrill pp(env);
    pp.SetComponent(component_);
    pp.ReadSettings(order.queue == kDrillQueues[0] ? 1 : 2);
    if (!pp.NameTape(name)) return testing::PostEnd::kFailed;
    pp.SetProgID(order.programId);
    pp.SetQueueJob(true);
    if (pp.OpenTapeFile(nullptr) != 1) return testing::PostEnd::kFailed;
    pp.StartProgram();
    pp.WriteTapeLine("(DRILLED " + name + ")", 1);
    pp.WriteTapeLine("X" + order.programId, 1);
    pp.WriteTapeLine("M30", 1);
    ready();
    const int written = pp.EndPostProcess();
    if (pp.ReplaceDeclined()) {
      return user.told.size() == 1 && user.told[0].find("Replace it and remove") != std::string::npos
                 ? testing::PostEnd::kAsked
                 : testing::PostEnd::kFailed;
    }
    return written == 1 && pp.QueueEntryResult() == 1 && user.told.empty() ? testing::PostEnd::kWritten
                                                                            : testing::PostEnd::kFailed;
  }

  DesignDatabase design_;
  DesignDatabase componentDesign_;
  Element* header_ = nullptr;
  Element* component_ = nullptr;
  std::map<std::string, std::unique_ptr<TcpMachine>> machines_;
  std::map<std::string, int16_t> portOf_;
};

TEST_F(CollidingTapesTest, EveryMachineReceivesTheTapeOfTheJobItAskedFor) {
  const std::vector<std::string> queues = {"M1", "M2", "M3", "D1", "D2"};
  // Six programmers, two of them posting nests for the same machine and two
  // drilling components for two drills.
  const std::vector<testing::NestPostOrder> orders = {{"M1", "00000007"}, {"M2", "00000008"}, {"M3", "00000009"},
                                                      {"M1", "00000010"}, {"D1", "00000011"}, {"D2", "00000012"}};
  // Each poster counts its own posts: the n-th post of every poster is
  // made under tape name Rn.
  int posted = 0;
  testing::ScriptedPostUi ui;
  auto post = [&](const testing::NestPostOrder& order, const std::function<void()>& ready) {
    const std::string name = "R" + std::to_string(posted++);
    if (IsDrillQueue(order.queue)) return PostDrillOrder(order, name, ready);
    header_->name = name + ".nst";
    return testing::PostOrderThenEnd(header_, ui, order, ready);
  };
  {
    testing::PostersAtOnce posters(orders, post);
    for (int round = 0; round < kRounds; ++round) {
      const std::vector<testing::PostEnd> ends = posters.Round();
      EXPECT_EQ(std::count(ends.begin(), ends.end(), testing::PostEnd::kWritten), 1) << round;
      // A post that finds the job queue file in use past the shared wait
      // on a loaded machine says so and writes nothing.
      EXPECT_EQ(std::count(ends.begin(), ends.end(), testing::PostEnd::kAsked) +
                    std::count(ends.begin(), ends.end(), testing::PostEnd::kInUse),
                5)
          << round;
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
    EXPECT_EQ(testing::TapeProgramId(bytes), job.key) << "the tape is another post's";
    // A Burny control is sent the tape without its header lines: the
    // nest's two, the drilled component's one.
    const std::string received = Download(job.section, job.key);
    ASSERT_LT(received.size(), bytes.size()) << received;
    EXPECT_EQ(received, bytes.substr(bytes.size() - received.size()));
    EXPECT_NE(received.find("\r\nX" + job.key + "\r\n"), std::string::npos) << received;
  }
}

}  // namespace
}  // namespace korv::dnctest
