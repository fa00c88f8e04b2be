#include "dnc/tests/core/linked_machine.h"

#include <sstream>

namespace korv::dnctest {

void LinkedMachineTest::StartServer(const std::string& jobQueue) {
  WriteJobQueue(jobQueue);
  if (GetParam() == Link::kTcp) {
    ASSERT_TRUE(tcp_.Listen(loop_));
  }
  const LinkSettings linked = SetUpLink(GetParam(), "Burny", tcp_.listener ? tcp_.listener->LocalPort() : 0, &master_);
  port_ = linked.port;
  WriteSettings("[JobQueue]\r\nTransactionLogging=-1\r\nUpLoadDirectory=UPL\r\n" + linked.settings);
  ASSERT_TRUE(Load());
  ASSERT_TRUE(OpenLinkLines(GetParam()));
  server_->Start();
  if (GetParam() == Link::kTcp) {
    ASSERT_TRUE(StepUntil([&] { return tcp_.connected(); }));
  }
}

void LinkedMachineTest::Send(const std::string& bytes) {
  if (GetParam() != Link::kTcp) {
    WritePeer(master_, bytes);
    return;
  }
  ASSERT_TRUE(tcp_.socket->SendData(bytes).ok());
  // The bytes reach the server before its time moves on.
  for (int i = 0; i < 5; ++i) loop_.RunOnce(1);
}

void LinkedMachineTest::Stream(const std::string& bytes) {
  constexpr size_t kPiece = 4096;
  constexpr int kPieceMs = 100;
  for (size_t at = 0; at < bytes.size(); at += kPiece) {
    Send(bytes.substr(at, kPiece));
    // Each step of the server's time gives the line a moment of real time:
    // a pty hands the bytes over in its own time, and the machine's stream
    // must not look stopped to the server while it is on its way.
    for (int ms = 0; ms < kPieceMs; ms += 10) {
      loop_.RunOnce(1);
      loop_.AdvanceClock(10);
    }
  }
}

std::string LinkedMachineTest::Received() {
  if (GetParam() == Link::kTcp) return tcp_.received;
  serialReceived_ += DrainPeer(master_);
  return serialReceived_;
}

std::vector<std::string> LinkedMachineTest::PortLog() const {
  std::vector<std::string> lines;
  std::istringstream in(LogBytes());
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t at = line.find("_Port:");
    if (at == std::string::npos) continue;
    lines.push_back(line.substr(line.find(") ", at) + 2));
  }
  return lines;
}

}  // namespace korv::dnctest
