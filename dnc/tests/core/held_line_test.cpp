// A machine that holds its line (it reads nothing more of a long tape on
// its TCP connection) holds back its own download alone: the other
// machines, each on a connection of its own, are served meanwhile, and the
// held one's download ends by its time-out.
#include <gtest/gtest.h>

#include "dnc/tests/core/two_tcp_machines.h"

namespace korv::dnctest {
namespace {

class HeldLineTest : public TwoTcpMachinesTest {
 protected:
  void SetUp() override {
    // More than the network's buffers take in before the server has to wait.
    std::string tape;
    for (int i = 0; i < 2000; ++i) tape += "N" + std::to_string(i) + " G01 X" + std::string(4000, '1') + "\r\n";
    WriteTape("x/tape/long.tap", tape);
    WriteTape("x/tape/7.tap", "N1\r\nN2\r\n");
    WriteJobQueue("[System]\r\nFileVersion=1\r\n[Burny]\r\n7=c:\\x\\tape\\7.tap, 0,\r\nLONG=c:\\x\\tape\\long.tap, 0,\r\n");
    StartServer("");
  }

  TcpMachine& held_ = first_;
  TcpMachine& other_ = second_;
};

TEST_F(HeldLineTest, TheOtherMachinesAreServedWhileOneHoldsItsConnection) {
  held_.Hold(true);
  Send(held_, "DOWNLOAD PROGRAM LONG\r");
  // Its connection has taken in all it can: the port waits to send its
  // next line.
  ASSERT_TRUE(StepUntil([&] { return server_->PortTimerElapsedMs(kFirstPort) > 1000; }, 200000, 50));
  ASSERT_EQ(server_->port(kFirstPort).Phase, kPhaseSendAgain);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    other_.received.clear();
    Send(other_, "DOWNLOAD PROGRAM 7\r");
    EXPECT_TRUE(StepUntil([&] { return other_.received == "N1\r\nN2\r\n\x04"; }, 2000, 10)) << other_.received;
    EXPECT_EQ(server_->port(kFirstPort).Phase, kPhaseSendAgain);
  }
  // The held download ends by its time-out.
  EXPECT_TRUE(StepUntil([&] { return server_->port(kFirstPort).TransferMode == kModeInactive; }, 11000, 50));
  EXPECT_NE(LogBytes().find("P_Port:005 (Burny) Timeout while Transmitting.. LONG, during Phase  14\r\n"),
            std::string::npos)
      << LogBytes();
}

}  // namespace
}  // namespace korv::dnctest
