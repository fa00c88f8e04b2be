#pragma once
// A machine control on 127.0.0.1 written on bare sockets, for tests that
// need what a well-behaved control never does: to lose its power (its end
// of the connection gone without a word on the line), or to send from a
// thread of its own as fast as the server takes the bytes. It listens, the
// server connects to it, and what the server sends collects in Received().
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/testing/loopback_listener.h"

namespace korv::dnctest {

class BareMachine {
 public:
  BareMachine() = default;
  ~BareMachine() {
    if (connection_ >= 0) close(connection_);
    if (listener_ >= 0) close(listener_);
  }
  BareMachine(const BareMachine&) = delete;
  BareMachine& operator=(const BareMachine&) = delete;

  // Listens on a port of 127.0.0.1 the system chooses.
  bool Listen() {
    listener_ = testing::ListenOnLoopback(&port_);
    return listener_ >= 0;
  }
  int port() const { return port_; }
  // How many connections of the server it has taken.
  int connections() const { return connections_; }

  // Takes the server's connection and what it sent; true while connected.
  // A connection the server has ended (one it gave up while it was still
  // being made) is let go, as a control does, and the next one is taken.
  bool Pump() {
    if (connection_ < 0) {
      connection_ = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (connection_ >= 0) ++connections_;
    }
    if (connection_ < 0) return false;
    char buffer[65536];
    ssize_t n;
    while ((n = recv(connection_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      received_.append(buffer, static_cast<size_t>(n));
    }
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
      close(connection_);
      connection_ = -1;
    }
    return true;
  }
  // True while it holds a connection of the server's.
  bool connected() const { return connection_ >= 0; }

  // Sends all of `bytes`, waiting while the server holds the line back;
  // false once `stop` is set or the connection fails.
  bool SendAll(std::string_view bytes, const std::atomic<bool>* stop = nullptr) {
    while (!bytes.empty()) {
      if (stop && *stop) return false;
      ssize_t n = send(connection_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        bytes.remove_prefix(static_cast<size_t>(n));
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd p{connection_, POLLOUT, 0};
        poll(&p, 1, 20);
      } else {
        return false;
      }
    }
    return true;
  }

  std::string Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  void Forget() {
    std::lock_guard<std::mutex> lock(mutex_);
    received_.clear();
  }

  // The power goes: the connection ends here at once, and its reset goes
  // nowhere while the link is down.
  void LosePower() {
    linger abort{1, 0};
    setsockopt(connection_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    close(connection_);
    connection_ = -1;
    Forget();
  }

 private:
  int listener_ = -1;
  int connection_ = -1;
  int port_ = 0;
  int connections_ = 0;
  std::mutex mutex_;
  std::string received_;
};

}  // namespace korv::dnctest
