#pragma once
// Two machines of the test dialogue's Burny shape on TCP, served on ports 5
// and 6: for tests of what one machine does, or what goes wrong with its
// port, and how the other is served meanwhile.
#include <string>

#include "dnc/tests/core/dnc_fixture.h"
#include "dnc/tests/core/tcp_machine.h"

namespace korv::dnctest {

class TwoTcpMachinesTest : public DncFixture {
 protected:
  static constexpr int16_t kFirstPort = 5;
  static constexpr int16_t kSecondPort = 6;

  // Starts the server with `jobQueueKeys` in its [JobQueue] section, once
  // both machines listen, and waits until it has connected to both.
  void StartServer(const std::string& jobQueueKeys) {
    ASSERT_TRUE(first_.Listen(loop_));
    ASSERT_TRUE(second_.Listen(loop_));
    WriteSettings("[JobQueue]\r\nTransactionLogging=-1\r\n" + jobQueueKeys + "OpMode=Multi\r\n[Multi]\r\nSwitchType=WIFI\r\n" +
                  "Port5=Burny,," + first_.Entry() + "\r\nPort6=Burny,," + second_.Entry() + "\r\n");
    ASSERT_TRUE(Load());
    server_->Start();
    ASSERT_TRUE(StepUntil([&] { return first_.connected() && second_.connected(); }));
  }
  // The machine sends `bytes`, which reach the server before its time
  // moves on.
  void Send(TcpMachine& machine, const std::string& bytes) {
    ASSERT_TRUE(machine.socket->SendData(bytes).ok());
    for (int i = 0; i < 5; ++i) loop_.RunOnce(1);
  }

  TcpMachine first_, second_;
};

}  // namespace korv::dnctest
