#pragma once
// A machine control on TCP as the tests play it: it listens on 127.0.0.1
// (the server connects out to its machines), takes the server's connection
// and collects what arrives.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/comm/tcp_socket.h"

namespace korv::dnctest {

struct TcpMachine {
  // Listens on `port` of 127.0.0.1 (0: one the system chooses); false when
  // it cannot. `onConnected` runs once the server's connection is taken.
  bool Listen(EventLoop& loop, int port = 0, std::function<void()> onConnected = {}) {
    listener = std::make_unique<SocketControl>(loop);
    listener->SetBindAddress("127.0.0.1");
    if (!listener->SetLocalPort(port).ok()) return false;
    listener->SetOnConnectionRequest([this, &loop, onConnected](long id) {
      socket = std::make_unique<SocketControl>(loop);
      socket->SetOnDataArrival([this](long) {
        if (held) return;
        if (received.empty()) firstData = std::chrono::steady_clock::now();
        received += socket->GetData();
      });
      if (held) socket->SetReceiveLimit(kHeldBytes);
      socket->Accept(id);
      if (onConnected) onConnected();
    });
    return listener->Listen().ok();
  }
  bool connected() const { return socket && socket->State() == kSckConnected; }
  // A held machine reads nothing more than a little: what the server sends
  // waits in the network until it is let go.
  void Hold(bool hold) {
    held = hold;
    if (!socket) return;
    socket->SetReceiveLimit(hold ? kHeldBytes : 0);
    if (!hold) received += socket->GetData();
  }
  static constexpr size_t kHeldBytes = 16;

  std::unique_ptr<SocketControl> listener, socket;
  std::string received;
  bool held = false;
  // When the first bytes came.
  std::chrono::steady_clock::time_point firstData{};
};

}  // namespace korv::dnctest
