/*
 * Plays the machine's end of a TCP link on loopback, serving one connection at a time. Listen
 * comes first, then Accept, and Send and Receive work on the connection Accept took. Each tries
 * its socket call first and polls only when that would block, until the caller's deadline. Drop
 * leaves the listener open, so Accept can take the next connection.
 */
#include "e2e/soak/burny_tcp_control.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/testing/loopback_listener.h"

namespace korv::soak {

namespace {

// Milliseconds from now to `deadline`, at least 0, at most a second: a
// wait is cut into short ones so a deadline is met closely.
int WaitMs(SteadyClock::time_point deadline) {
  // With 2500 ms left the waits are 1000, 1000 and about 500; a remainder under 1 ms truncates to
  // 0, so poll returns at once.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 1000));
}

}  // namespace

BurnyTcpControl::~BurnyTcpControl() {
  Drop();
  if (listener_ >= 0) close(listener_);
}

bool BurnyTcpControl::Listen() {
  listener_ = testing::ListenOnLoopback(&port_);
  return listener_ >= 0;
}

bool BurnyTcpControl::Accept(SteadyClock::time_point deadline) {
  while (connection_ < 0) {
    connection_ = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (connection_ >= 0) break;
    if (SteadyClock::now() >= deadline) return false;
    pollfd p{listener_, POLLIN, 0};
    poll(&p, 1, WaitMs(deadline));
  }
  ++connections_;
  // A control answers at once; the line is not held back to fill packets.
  int one = 1;
  setsockopt(connection_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return true;
}

void BurnyTcpControl::Drop() {
  if (connection_ >= 0) close(connection_);
  // The -1 marks no connection: it lets Accept take another and keeps a second Drop from closing a
  // reused descriptor.
  connection_ = -1;
}

bool BurnyTcpControl::Send(std::string_view bytes, SteadyClock::time_point deadline) {
  while (!bytes.empty()) {
    if (connection_ < 0) return false;
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the process.
    const ssize_t n = send(connection_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      // Part of the bytes may already have gone out, and the connection stays open.
      if (SteadyClock::now() >= deadline) return false;
      pollfd p{connection_, POLLOUT, 0};
      poll(&p, 1, WaitMs(deadline));
    } else {
      Drop();
      return false;
    }
  }
  return true;
}

BurnyTcpControl::Arrival BurnyTcpControl::Receive(std::string& into, SteadyClock::time_point deadline) {
  if (connection_ < 0) return Arrival::kClosed;
  for (;;) {
    char buffer[65536];
    bool got = false;
    ssize_t n;
    while ((n = recv(connection_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
      into.append(buffer, static_cast<std::size_t>(n));
      got = true;
    }
    // Zero is tested first because recv sets errno only on failure.
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      // What came before the end is handed over first.
      Drop();
      // After kBytes here, the next call finds no connection and returns kClosed.
      return got ? Arrival::kBytes : Arrival::kClosed;
    }
    if (got) return Arrival::kBytes;
    if (SteadyClock::now() >= deadline) return Arrival::kNothing;
    pollfd p{connection_, POLLIN, 0};
    poll(&p, 1, WaitMs(deadline));
  }
}

}  // namespace korv::soak
