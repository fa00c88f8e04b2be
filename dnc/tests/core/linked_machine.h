#pragma once
// One machine control of the test dialogue's Burny shape that talks to the
// server over the link the test is run with (Link, dnc_fixture.h): for
// tests of what a machine sends, whatever carries it. It plays no
// multiplexer's framing: its tests run on the single, twin and TCP links.
#include <string>

#include "dnc/tests/core/dnc_fixture.h"
#include "dnc/tests/core/tcp_machine.h"

namespace korv::dnctest {

class LinkedMachineTest : public DncFixture, public ::testing::WithParamInterface<Link> {
 protected:
  // Starts the server with its machine on the test's link; uploads go to
  // ...\user\prod\UPL\tape, jobs come from `jobQueue`.
  void StartServer(const std::string& jobQueue);
  // The machine sends `bytes` at once.
  void Send(const std::string& bytes);
  // The machine sends `bytes` as its line carries them: 4 KB each 100 ms of
  // the server's time (a long stream spans the server's time-outs).
  void Stream(const std::string& bytes);
  // Everything the machine has received so far.
  std::string Received();
  PortRecord& Port() { return server_->port(port_); }
  // The messages the log holds for the machine's port, without date, time
  // and prefix.
  std::vector<std::string> PortLog() const;

  int16_t port_ = 1;

 private:
  int master_ = -1;
  TcpMachine tcp_;
  std::string serialReceived_;
};

}  // namespace korv::dnctest
