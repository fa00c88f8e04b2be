#include "platform/comm/tcp_socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/events/poll_loop.h"

namespace korv {
namespace {

// Records the events of one control as text, in order.
struct EventLog {
  std::vector<std::string> events;
  void Attach(SocketControl& s) {
    s.SetOnConnect([this] { events.push_back("Connect"); });
    s.SetOnDataArrival([this](long total) { events.push_back("DataArrival " + std::to_string(total)); });
    s.SetOnClose([this] { events.push_back("Close"); });
    s.SetOnError([this](int number, const std::string&) { events.push_back("Error " + std::to_string(number)); });
    s.SetOnSendComplete([this] { events.push_back("SendComplete"); });
  }
  bool Has(const std::string& e) const {
    for (const auto& x : events) {
      if (x == e) return true;
    }
    return false;
  }
};

class TcpTest : public ::testing::Test {
 protected:
  // A control on the server's side of a connection whose other end is a
  // plain socket (returned), read and closed by the test itself.
  int ConnectPlainPeer(SocketControl& listener, std::unique_ptr<SocketControl>& served) {
    listener.SetBindAddress("127.0.0.1");
    if (!listener.Listen().ok()) return -1;
    listener.SetOnConnectionRequest([&](long id) {
      served = std::make_unique<SocketControl>(loop_);
      served->Accept(id);
    });
    const int peer = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(listener.LocalPort()));
    if (connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        !loop_.RunUntil([&] { return served && served->State() == kSckConnected; }, 5000)) {
      close(peer);
      return -1;
    }
    return peer;
  }
  // What the peer can read now, waiting up to a second for `bytes`.
  static std::string ReadPeer(int peer, size_t bytes) {
    std::string got;
    char buffer[65536];
    for (int i = 0; i < 1000 && got.size() < bytes; ++i) {
      const ssize_t n = recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        got.append(buffer, static_cast<size_t>(n));
      } else {
        usleep(1000);
      }
    }
    return got;
  }
  TestClock clock_;
  PollLoop loop_;
};

TEST_F(TcpTest, PeerConnectsSendsAndClosesEachSeenAsAnEvent) {
  SocketControl listener(loop_);
  listener.SetBindAddress("127.0.0.1");
  ASSERT_TRUE(listener.Listen().ok());
  EXPECT_EQ(listener.State(), kSckListening);
  ASSERT_GT(listener.LocalPort(), 0);

  // The server side: each request is taken over by a control of its own.
  std::vector<std::unique_ptr<SocketControl>> served;
  EventLog serverLog;
  std::vector<std::string> requests;
  listener.SetOnConnectionRequest([&](long requestId) {
    requests.push_back("ConnectionRequest");
    served.push_back(std::make_unique<SocketControl>(loop_));
    serverLog.Attach(*served.back());
    SocketError e = served.back()->Accept(requestId);
    EXPECT_TRUE(e.ok()) << e.description;
  });

  SocketControl machine(loop_);
  EventLog machineLog;
  machineLog.Attach(machine);
  ASSERT_TRUE(machine.Connect("127.0.0.1", listener.LocalPort()).ok());
  EXPECT_EQ(machine.State(), kSckConnecting);
  ASSERT_TRUE(loop_.RunUntil([&] { return machineLog.Has("Connect") && served.size() == 1; }, 5000));
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_EQ(machine.State(), kSckConnected);
  EXPECT_EQ(machine.RemoteHostIP(), "127.0.0.1");
  SocketControl& server = *served[0];
  EXPECT_EQ(server.State(), kSckConnected);
  EXPECT_EQ(server.RemoteHostIP(), "127.0.0.1");
  EXPECT_EQ(server.RemotePort(), machine.LocalPort());

  ASSERT_TRUE(machine.SendData("FH PROG12\r").ok());
  ASSERT_TRUE(loop_.RunUntil([&] { return server.BytesReceived() == 10; }, 5000));
  EXPECT_TRUE(serverLog.Has("DataArrival 10"));
  EXPECT_TRUE(machineLog.Has("SendComplete"));
  EXPECT_EQ(server.GetData(3), "FH ");
  EXPECT_EQ(server.GetData(), "PROG12\r");
  EXPECT_EQ(server.BytesReceived(), 0);

  ASSERT_TRUE(server.SendData(">\r").ok());
  ASSERT_TRUE(loop_.RunUntil([&] { return machine.BytesReceived() == 2; }, 5000));
  EXPECT_EQ(machine.GetData(), ">\r");

  // The machine sends its last bytes and hangs up: the data comes first.
  ASSERT_TRUE(machine.SendData("~end\r").ok());
  ASSERT_TRUE(loop_.RunUntil([&] { return machineLog.Has("SendComplete") && machine.State() == kSckConnected &&
                                          server.BytesReceived() == 5; },
                             5000));
  machine.Close();
  EXPECT_EQ(machine.State(), kSckClosed);
  ASSERT_TRUE(loop_.RunUntil([&] { return serverLog.Has("Close"); }, 5000));
  EXPECT_EQ(server.State(), kSckClosing);
  EXPECT_EQ(server.GetData(), "~end\r") << "data that arrived before the close can still be taken";
  EXPECT_EQ(server.SendData("x").number, kSckBadState);
  server.Close();
  EXPECT_EQ(server.State(), kSckClosed);
}

TEST_F(TcpTest, RequestNobodyAcceptsIsTurnedAway) {
  SocketControl listener(loop_);
  listener.SetBindAddress("127.0.0.1");
  ASSERT_TRUE(listener.Listen().ok());
  int requests = 0;
  listener.SetOnConnectionRequest([&](long) { ++requests; });
  SocketControl machine(loop_);
  EventLog log;
  log.Attach(machine);
  ASSERT_TRUE(machine.Connect("127.0.0.1", listener.LocalPort()).ok());
  ASSERT_TRUE(loop_.RunUntil([&] { return log.Has("Close") || log.Has("Error 10054"); }, 5000));
  EXPECT_EQ(requests, 1);
  // A request id that was never announced cannot be taken over.
  SocketControl stray(loop_);
  EXPECT_EQ(stray.Accept(0).number, kSckInvalidPropertyValue);
  EXPECT_EQ(stray.State(), kSckClosed);
}

TEST_F(TcpTest, FailuresAreErrorsNotSilence) {
  // A port nobody listens on: one held, not listening, until the attempt
  // is refused. A port let go before the attempt may meanwhile be given to
  // another program's listener, which would take this connection in place
  // of the one it waits for.
  const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int freePort = ntohs(address.sin_port);

  SocketControl machine(loop_);
  EventLog log;
  log.Attach(machine);
  ASSERT_TRUE(machine.Connect("127.0.0.1", freePort).ok());
  ASSERT_TRUE(loop_.RunUntil([&] { return !log.events.empty(); }, 5000));
  close(probe);
  EXPECT_EQ(log.events, std::vector<std::string>{"Error 10061"});
  EXPECT_EQ(machine.State(), kSckError);
  EXPECT_EQ(machine.SendData("x").number, kSckBadState);
  EXPECT_EQ(machine.Connect().number, kSckInvalidOp) << "an errored control must be closed first";
  machine.Close();

  SocketControl other(loop_);
  EXPECT_EQ(other.SetRemotePort(70000).number, kSckInvalidPropertyValue);
  EXPECT_EQ(other.Connect("", 23).number, kSckHostNotFound);
  other.SetBindAddress("not-an-address");
  EXPECT_EQ(other.Listen().number, kSckAddressNotAvailable);

  // Two listeners on one port.
  SocketControl first(loop_), second(loop_);
  first.SetBindAddress("127.0.0.1");
  ASSERT_TRUE(first.Listen().ok());
  second.SetBindAddress("127.0.0.1");
  ASSERT_TRUE(second.SetLocalPort(first.LocalPort()).ok());
  EXPECT_EQ(second.Listen().number, kSckAddressInUse);
  EXPECT_EQ(first.SetLocalPort(1).number, kSckInvalidOp);
}

// Data that nothing waits before goes to the network in the loop's next
// pass, with its SendComplete, once for what was queued before the loop
// ran; more than the network takes at once follows as it drains, and a
// send the peer refused ends the connection from the loop, never with an
// event inside the call.
TEST_F(TcpTest, DataGoesOutAtOnceAndItsEventsComeFromTheLoop) {
  struct Case {
    const char* name;
    std::vector<std::string> sends;
    bool peerResets;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {"one line", {"N10 G01 X1.5\r\n"}, false, {"SendComplete"}},
      {"two lines before the loop runs", {"N10 G01 X1.5\r\n", "N20 G00 Y2\r\n"}, false, {"SendComplete"}},
      {"more than the network takes at once", {std::string(8 << 20, 'x')}, false, {"SendComplete"}},
      {"a peer that reset the connection", {"N10\r\n"}, true, {"Error 10054"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SocketControl listener(loop_);
    std::unique_ptr<SocketControl> server;
    const int peer = ConnectPlainPeer(listener, server);
    ASSERT_GE(peer, 0);
    EventLog log;
    log.Attach(*server);
    if (c.peerResets) {
      linger hard{1, 0};
      setsockopt(peer, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
      close(peer);
      usleep(20000);
    }
    std::string all;
    for (const std::string& data : c.sends) {
      ASSERT_TRUE(server->SendData(data).ok());
      all += data;
    }
    EXPECT_TRUE(log.events.empty()) << "no event inside SendData";
    if (c.peerResets) {
      // Whether the read or the send meets the reset first, the loop says
      // the connection ended; it never says the data went.
      ASSERT_TRUE(loop_.RunUntil([&] { return !log.events.empty(); }, 5000));
      loop_.RunOnce(0);
      EXPECT_TRUE(log.events == c.events || log.events == std::vector<std::string>{"Close"}) << log.events.front();
      continue;
    }
    if (all.size() < 4096) {
      loop_.RunOnce(0);
      EXPECT_EQ(log.events, c.events) << "in one pass";
      EXPECT_EQ(ReadPeer(peer, all.size()), all);
    } else {
      std::string got;
      while (got.size() < all.size()) {
        loop_.RunOnce(1);
        got += ReadPeer(peer, 1);
      }
      ASSERT_TRUE(loop_.RunUntil([&] { return !log.events.empty(); }, 5000));
      EXPECT_TRUE(got == all);
    }
    loop_.RunOnce(0);
    EXPECT_EQ(log.events, c.events) << "once";
    close(peer);
  }
}

// A receiver with a limit holds no more than that of what its peer sent:
// the rest waits in the network, and the peer is held back by it. Every
// byte arrives, in order, as the receiver takes what it holds.
TEST_F(TcpTest, AReceiveLimitHoldsThePeerBackAndLosesNothing) {
  constexpr size_t kLimit = 16 * 1024;
  SocketControl listener(loop_);
  listener.SetBindAddress("127.0.0.1");
  ASSERT_TRUE(listener.Listen().ok());
  std::unique_ptr<SocketControl> receiver;
  listener.SetOnConnectionRequest([&](long id) {
    receiver = std::make_unique<SocketControl>(loop_);
    receiver->SetReceiveLimit(kLimit);
    ASSERT_TRUE(receiver->Accept(id).ok());
  });
  SocketControl sender(loop_);
  ASSERT_TRUE(sender.Connect("127.0.0.1", listener.LocalPort()).ok());
  for (int i = 0; i < 1000 && !(receiver && sender.State() == kSckConnected); ++i) loop_.RunOnce(5);
  ASSERT_TRUE(receiver);
  std::string sent;
  for (int i = 0; sent.size() < (1u << 20); ++i) sent += "line " + std::to_string(i) + " of the peer's stream\r\n";
  ASSERT_TRUE(sender.SendData(sent).ok());
  std::string got;
  size_t most = 0;
  int rounds = 0;
  for (; got.size() < sent.size() && rounds < 200000; ++rounds) {
    loop_.RunOnce(1);
    most = std::max(most, static_cast<size_t>(receiver->BytesReceived()));
    // The receiver takes a little at a time, slower than the peer sends.
    if (rounds % 4 == 0) got += receiver->GetData(4096);
  }
  EXPECT_TRUE(got == sent) << got.size() << " of " << sent.size();
  EXPECT_LE(most, kLimit);
}

}  // namespace
}  // namespace korv
