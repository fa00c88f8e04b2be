// What every dialogue shares, on the real core: unmatched input on a port
// of a fixed type, abandoning with no file open, and the Disabled type.
#include <gtest/gtest.h>

#include "dnc/protocols/protocol_frame.h"
#include "dnc/tests/protocols/control_rig.h"

namespace korv::dnctest {
namespace {

class UnmatchedInputTest : public ProtocolRig, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnmatchedInputTest, RunsOutTheDetectionTimeOut) {
  const std::string type = GetParam();
  StartServer(Link::kTwin, type);
  // The Terminal alone says goodbye with DC4.
  ControlScript script{Send("zzz"), Silent(4900), Wait(300)};
  if (type == "Terminal") script.push_back(Expect("\x14"));
  RunDialogue(script);
  EXPECT_EQ(PortLog(), std::vector<std::string>{"Determine Unknown Dialog Timeout, during Phase  1"});
}

INSTANTIATE_TEST_SUITE_P(Types, UnmatchedInputTest,
                         ::testing::Values("Manual", "Burny", "Burny4", "Lynx", "Farley", "Messer", "Terminal"));

using FrameTest = ProtocolRig;

TEST_F(FrameTest, ADisabledPortIsReleasedWithoutADialogue) {
  StartServer(Link::kTwin, "Disabled");
  RunDialogue({Send("DOWNLOAD PROGRAM:1234\r"), Silent(200)});
  EXPECT_TRUE(PortLog().empty());
  EXPECT_EQ(server_->port(2).MachineType, kMachineDisabled);
}

TEST_F(FrameTest, AbandonWithNoFileOpenStillLogs) {
  WriteSettings("[JobQueue]\r\nTransactionLogging=-1\r\n");
  ASSERT_TRUE(Load());
  PortRecord& p = server_->port(1);
  p.MachineType = kMachineLynx;
  p.Phase.Reset(kPhaseRefused);
  AbandonTransfer(*server_, 1, "Abandon on Lynx");
  EXPECT_EQ(p.Phase, kPhaseRelease);
  EXPECT_EQ(p.FileNumber, kNoFile);
  EXPECT_EQ(host_.status.back(), "Abandon on Lynx");
  EXPECT_EQ(PortLog(), std::vector<std::string>{"Abandon on Lynx"});
}

}  // namespace
}  // namespace korv::dnctest
