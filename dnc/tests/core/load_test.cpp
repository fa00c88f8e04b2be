#include <gtest/gtest.h>

#include "dnc/tests/core/load_rig.h"

namespace korv::dnctest {
namespace {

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
