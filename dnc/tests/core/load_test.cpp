#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dnc/tests/core/load_rig.h"
#include "platform/fs/file_lock.h"
#include "platform/testing/test_files.h"

namespace korv::dnctest {
namespace {

// How often this process has given up the processor to wait (sleeps,
// blocking calls) so far.
long VoluntaryWaitsSoFar() {
  std::string status = testing::ReadFileBytes("/proc/self/status");
  size_t at = status.find("voluntary_ctxt_switches:");
  return at == std::string::npos ? 0 : std::atol(status.c_str() + at + 24);
}

// Another program (the job queue manager, say) holding the job queue
// file's writers' lock until Release.
class LockHeldElsewhere {
 public:
  explicit LockHeldElsewhere(const std::filesystem::path& shared) {
    int toChild[2], toParent[2];
    if (pipe(toChild) != 0 || pipe(toParent) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      FileLock lock;
      char c = lock.Acquire(shared) ? 'L' : 'F';
      if (write(toParent[1], &c, 1) != 1) _exit(1);
      (void)!read(toChild[0], &c, 1);
      _exit(0);
    }
    close(toChild[0]);
    close(toParent[1]);
    release_ = toChild[1];
    char c = 0;
    held_ = pid_ > 0 && read(toParent[0], &c, 1) == 1 && c == 'L';
    close(toParent[0]);
  }
  ~LockHeldElsewhere() { Release(); }
  bool held() const { return held_; }
  void Release() {
    if (pid_ <= 0) return;
    (void)!write(release_, "x", 1);
    close(release_);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

void ExpectEveryMachineGotItsTape(LoadRig& rig) {
  ASSERT_TRUE(rig.Run(200000));
  std::string queue = rig.JobQueueBytes();
  for (int k = 0; k < LoadRig::kMachines; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(rig.Finished(k));
    EXPECT_TRUE(rig.Received(k) == rig.Tape(k)) << rig.Received(k).size() << " of " << rig.Tape(k).size();
    EXPECT_NE(queue.find("J" + std::to_string(k) + "=c:\\x\\tape\\J" + std::to_string(k) + ".tap, 1,110105"),
              std::string::npos)
        << queue;
  }
  EXPECT_EQ(rig.LogBytes().find("Re-Entrant"), std::string::npos);
}

TEST(DncLoadTest, SixteenMultiplexerChannelsEachGetTheirMegabyte) {
  LoadRig rig(LoadRig::Transport::kMultiplexer, 1 << 20);
  ExpectEveryMachineGotItsTape(rig);
}

TEST(DncLoadTest, SixteenTcpMachinesEachGetTheirMegabyte) {
  LoadRig rig(LoadRig::Transport::kTcp, 1 << 20);
  ExpectEveryMachineGotItsTape(rig);
}

}  // namespace
}  // namespace korv::dnctest

namespace korv::dnctest {
namespace {

// While another program holds the job queue file, each job's stamp waits
// for it on the server's clock: no tick stalls, every machine keeps
// receiving, and once the file is free every job is counted.
TEST(DncLoadTest, AJobQueueFileHeldElsewhereHoldsUpNoPort) {
  LoadRig rig(LoadRig::Transport::kTcp, 32 << 10);
  const std::string before = rig.JobQueueBytes();
  LockHeldElsewhere other(rig.JobQueuePath());
  ASSERT_TRUE(other.held());
  std::vector<size_t> receivedWhileHeld;
  // Released after one second of the server's time, well inside the
  // writer's eight retries.
  constexpr long kReleaseTick = 1000 / kBusyIntervalMs;
  const long waitsBefore = VoluntaryWaitsSoFar();
  ASSERT_TRUE(rig.Run(200000, [&](long tick) {
    if (tick != kReleaseTick) return;
    EXPECT_EQ(rig.JobQueueBytes(), before) << "nothing written while the file is held";
    for (int k = 0; k < LoadRig::kMachines; ++k) receivedWhileHeld.push_back(rig.ReceivedBytes(k));
    other.Release();
  }));
  const long waits = VoluntaryWaitsSoFar() - waitsBefore;
  ASSERT_EQ(receivedWhileHeld.size(), static_cast<size_t>(LoadRig::kMachines)) << "the run ended before the release";
  // A writer that waited in the loop would sleep through nine tries of
  // 200 ms per job in steps of a millisecond: thousands of waits for the
  // sixteen jobs. The server itself never waits (a loaded machine may
  // still take the processor away, which is not counted here).
  EXPECT_LT(waits, 1000);
  const std::string queue = rig.JobQueueBytes();
  for (int k = 0; k < LoadRig::kMachines; ++k) {
    SCOPED_TRACE(k);
    EXPECT_GT(receivedWhileHeld[static_cast<size_t>(k)], 200u);
    EXPECT_TRUE(rig.Received(k) == rig.Tape(k));
    EXPECT_NE(queue.find("J" + std::to_string(k) + "=c:\\x\\tape\\J" + std::to_string(k) + ".tap, 1,110105"),
              std::string::npos)
        << queue;
  }
  const std::string log = rig.LogBytes();
  EXPECT_NE(log.find("LWPPIni("), std::string::npos) << "the busy tries are logged";
  EXPECT_EQ(log.find("Out of Retries"), std::string::npos) << log;
}

}  // namespace
}  // namespace korv::dnctest
