#pragma once
// A machine control on TCP as the tests play it: it listens on a loopback
// address of this process's own (the server connects out to its machines),
// takes the server's connection and collects what arrives.
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/comm/tcp_socket.h"

namespace korv::dnctest {

// The loopback address the machines of this test process listen on, made
// from its process id: an address of 127/8 that no other process's machines
// take, and that no other program dials. A connection meant for another
// program (a test elsewhere that dials a port it has just let go to see it
// refused, a server that outlived its test dialling its machines again) may
// come to a port of 127.0.0.1 one of ours has since been given; a machine
// that took it in place of the server's would close the server's
// connection under a transfer.
inline std::string MachineHost() {
  const auto pid = static_cast<unsigned>(getpid());
  return "127." + std::to_string(64 + ((pid >> 16) & 63)) + "." + std::to_string((pid >> 8) & 255) + "." +
         std::to_string(pid & 255);
}

struct TcpMachine {
  // Listens on `port` of MachineHost() (0: one the system chooses); false
  // when it cannot. `onConnected` runs once the server's connection is
  // taken.
  bool Listen(EventLoop& loop, int port = 0, std::function<void()> onConnected = {}) {
    listener = std::make_unique<SocketControl>(loop);
    listener->SetBindAddress(MachineHost());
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
  // The machine's address and TCP port as a port entry of the server's
  // settings names them ("127.x.y.z,port").
  std::string Entry() const { return MachineHost() + "," + std::to_string(listener->LocalPort()); }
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
