// The server serves every port from one thread: a step that takes long on
// a busy machine (a slow disk's flush of an upload) keeps it from the other
// ports meanwhile. What their machines sent before that step is theirs,
// waiting to be taken, not a silence: no port times out for the server's
// own delay, and a machine that really goes silent still does.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dnc/tests/core/two_tcp_machines.h"
#include "platform/fs/write_faults.h"
#include "platform/testing/test_files.h"

namespace korv::dnctest {
namespace {

class ServerStallTest : public TwoTcpMachinesTest {
 protected:
  void SetUp() override { StartServer("UpLoadDirectory=UPL\r\n"); }
  std::filesystem::path Stored(const std::string& name) const {
    return DriveC() / "vendrake" / "user" / "prod" / "UPL" / "tape" / (name + ".udl");
  }
  bool Idle(int16_t port) const {
    const PortRecord& p = server_->port(port);
    return p.Phase == kPhaseIdle && p.TransferMode == kModeInactive;
  }
};

TEST_F(ServerStallTest, AFlushLongerThanATimeOutTimesNoOtherMachineOut) {
  // The first flush of an upload takes longer than the test dialogue's
  // ten-second time-out.
  WriteFaultPlan plan;
  bool flushed = false;
  plan.watch = [&](WriteStep step) {
    if (step != WriteStep::kSync || flushed) return;
    flushed = true;
    clock_.Advance(11000);
  };
  ScopedWriteFaultPlan slowDisk(plan);
  Send(first_, "UPLOAD PROGRAM A\rA1\rA2\rEOF\r");
  Send(second_, "UPLOAD PROGRAM B\rB1\rB2\rEOF\r");
  ASSERT_TRUE(StepUntil([&] { return flushed && Idle(kFirstPort) && Idle(kSecondPort); }, 60000, 10)) << LogBytes();
  EXPECT_EQ(testing::ReadFileBytes(Stored("A")), "A1\r\nA2\r\n");
  EXPECT_EQ(testing::ReadFileBytes(Stored("B")), "B1\r\nB2\r\n");
  EXPECT_EQ(LogBytes().find("Timeout"), std::string::npos) << LogBytes();

  // A machine that stops halfway is still timed out after its ten seconds.
  Send(second_, "UPLOAD PROGRAM C\rC1\r");
  ASSERT_TRUE(StepUntil([&] { return Idle(kSecondPort); }, 60000, 50)) << LogBytes();
  EXPECT_NE(LogBytes().find("Timeout while receiving.. C"), std::string::npos) << LogBytes();
}

}  // namespace
}  // namespace korv::dnctest
