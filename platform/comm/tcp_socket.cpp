/*
 * Runs one TCP connection or one listening socket without blocking, apart from the host name
 * lookup, as a state machine fed by an event loop. Connect(), Listen() and Accept() each hand a
 * descriptor to Adopt(), which registers a watch; OnReady() then picks the step by state_, and
 * UpdateWatch() keeps the events asked for in line with state and buffers. Outgoing bytes pass
 * through pending_, incoming ones through received_. Handlers may call Close() from inside an
 * event, so code that goes on after a handler first compares generation_, which Adopt() and
 * Close() change.
 */
#include "platform/comm/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

namespace korv {

namespace {

// Connections announced by ConnectionRequest and not yet taken over. Every
// control lives on the one program thread, so a plain set serves.
std::set<long>& PendingRequests() {
  // One set for the whole program, not one per control, so a control other than the listener can
  // take a request over.
  static std::set<long> pending;
  return pending;
}

// An address family other than v4 and v6 gives an empty string.
std::string NumericAddress(const sockaddr_storage& addr) {
  char text[INET6_ADDRSTRLEN] = "";
  if (addr.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(addr).sin_addr, text, sizeof text);
    return text;
  }
  if (addr.ss_family == AF_INET6) {
    const auto& a6 = reinterpret_cast<const sockaddr_in6&>(addr);
    inet_ntop(AF_INET6, &a6.sin6_addr, text, sizeof text);
    std::string s = text;
    // A v4 peer reached over a v6 socket: show it as the v4 address.
    if (s.rfind("::ffff:", 0) == 0 && s.find('.') != std::string::npos) return s.substr(7);
    return s;
  }
  return "";
}

int PortOf(const sockaddr_storage& addr) {
  if (addr.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(addr).sin_port);
  if (addr.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(addr).sin6_port);
  return 0;
}

SocketError Refuse(int number, const std::string& text) { return SocketError{number, text}; }

// The most one readiness of a connection reads: a peer sending at full
// speed lets every other descriptor and timer have its turn in between.
constexpr size_t kReadPerEvent = 64 * 1024;

void ApplyKeepAlive(int fd, const SocketKeepAlive& keepAlive) {
  // Zero idle seconds leaves the system's settings untouched, the other three fields included.
  if (keepAlive.idleSeconds <= 0) return;
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &keepAlive.idleSeconds, sizeof keepAlive.idleSeconds);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &keepAlive.intervalSeconds, sizeof keepAlive.intervalSeconds);
  setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &keepAlive.probes, sizeof keepAlive.probes);
  // This option takes an unsigned int of milliseconds. It covers sent data that stays
  // unacknowledged, while the probes above cover a silent, idle connection.
  const unsigned unacknowledged = static_cast<unsigned>(keepAlive.unacknowledgedMs);
  setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &unacknowledged, sizeof unacknowledged);
}

}  // namespace

// Turns an errno value into the control's own numbers; 0 gives a SocketError whose ok() is true.
SocketError SocketErrorFromErrno(int err) {
  switch (err) {
    case 0: return {};
    case EADDRINUSE: return Refuse(kSckAddressInUse, "Address in use");
    case EADDRNOTAVAIL: return Refuse(kSckAddressNotAvailable, "Address not available from the local machine");
    case ENETUNREACH: return Refuse(kSckNetworkUnreachable, "Network is unreachable");
    case ECONNABORTED: return Refuse(kSckConnectAborted, "Connection aborted");
    case ECONNRESET:
    case EPIPE: return Refuse(kSckConnectionReset, "Connection reset by the remote side");
    case ETIMEDOUT: return Refuse(kSckTimedOut, "Connection timed out");
    case ECONNREFUSED: return Refuse(kSckConnectionRefused, "Connection refused");
    case EHOSTUNREACH: return Refuse(kSckHostUnreachable, "No route to host");
    // Unlisted errors keep their errno on top of 10000: EACCES, 13 on Linux, is reported as 10013.
    default: return Refuse(10000 + err, std::strerror(err));
  }
}

SocketControl::SocketControl(EventLoop& loop) : loop_(loop) {}

// Close() calls into loop_, so the loop must outlive the control. Sends still queued on the loop
// then find self_ expired and do nothing.
SocketControl::~SocketControl() { Close(); }

SocketError SocketControl::SetRemotePort(int port) {
  // Port 0 passes here; Connect() is what refuses it.
  if (port < 0 || port > 65535) return Refuse(kSckInvalidPropertyValue, "Invalid property value");
  remotePort_ = port;
  return {};
}

SocketError SocketControl::SetLocalPort(int port) {
  if (port < 0 || port > 65535) return Refuse(kSckInvalidPropertyValue, "Invalid property value");
  if (state_ != kSckClosed) return Refuse(kSckInvalidOp, "Invalid operation at current state");
  localPort_ = port;
  return {};
}

void SocketControl::Adopt(int fd, SocketState state) {
  fd_ = fd;
  state_ = state;
  ++generation_;
  // Registered with no events; UpdateWatch() then asks for those that fit the state just set.
  watch_ = loop_.AddWatch(fd_, 0, [this](unsigned events) { OnReady(events); });
  UpdateWatch();
}

void SocketControl::UpdateWatch() {
  if (!watch_) return;
  unsigned events = 0;
  switch (state_) {
    case kSckListening: events = kIoReadable; break;
    case kSckConnecting: events = kIoWritable; break;
    case kSckConnected:
      if (RoomToReceive()) events = kIoReadable;
      // A send the loop is about to make asks nothing of the system yet.
      if ((!pending_.empty() || sendCompletePending_) && !sendQueued_) events |= kIoWritable;
      break;
    default: break;
  }
  // Closing and error states ask for nothing. Otherwise a peer's close, which stays readable,
  // would wake the loop on every pass until Close().
  loop_.SetWatchEvents(watch_, events);
}

// Raises no event and drops unsent and untaken data. Handlers, host, ports and limits stay, so the
// control can be used again.
void SocketControl::Close() {
  // The watch goes before the descriptor: once closed, its number can be given to another socket,
  // which this watch would then report on.
  if (watch_) loop_.RemoveWatch(watch_);
  watch_ = 0;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  state_ = kSckClosed;
  received_.clear();
  pending_.clear();
  sendCompletePending_ = false;
  sendQueued_ = false;
  // Marks queued sends and running event steps as belonging to a connection that is over.
  ++generation_;
}

SocketError SocketControl::Connect(const std::string& host, int port) {
  remoteHost_ = host;
  SocketError e = SetRemotePort(port);
  return e.ok() ? Connect() : e;
}

SocketError SocketControl::Connect() {
  if (state_ != kSckClosed) return Refuse(kSckInvalidOp, "Invalid operation at current state");
  if (remotePort_ < 1) return Refuse(kSckInvalidPropertyValue, "Invalid property value: no remote port");
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::string service = std::to_string(remotePort_);
  if (remoteHost_.empty() || getaddrinfo(remoteHost_.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
    return Refuse(kSckHostNotFound, "Host not found: " + remoteHost_);
  }
  int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    // errno is saved first because the cleanup calls may change it.
    int err = errno;
    freeaddrinfo(found);
    return SocketErrorFromErrno(err);
  }
  // With port 0 the bind is skipped and the system picks the local port. Otherwise only the port
  // is fixed: the zeroed address means any local address, in the family of the remote one.
  if (localPort_ > 0) {
    sockaddr_storage local{};
    socklen_t length = 0;
    if (found->ai_family == AF_INET6) {
      auto& a6 = reinterpret_cast<sockaddr_in6&>(local);
      a6.sin6_family = AF_INET6;
      a6.sin6_port = htons(static_cast<uint16_t>(localPort_));
      length = sizeof a6;
    } else {
      auto& a4 = reinterpret_cast<sockaddr_in&>(local);
      a4.sin_family = AF_INET;
      a4.sin_port = htons(static_cast<uint16_t>(localPort_));
      length = sizeof a4;
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), length) != 0) {
      int err = errno;
      close(fd);
      freeaddrinfo(found);
      return SocketErrorFromErrno(err);
    }
  }
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ApplyKeepAlive(fd, keepAlive_);
  int rc = connect(fd, found->ai_addr, found->ai_addrlen);
  int err = rc == 0 ? 0 : errno;
  freeaddrinfo(found);
  // EINPROGRESS is the normal result of a non-blocking connect; FinishConnect() learns the outcome
  // later.
  if (rc != 0 && err != EINPROGRESS) {
    close(fd);
    return SocketErrorFromErrno(err);
  }
  // Even an immediate success is announced from the loop, like a late one.
  Adopt(fd, kSckConnecting);
  return {};
}

SocketError SocketControl::Listen() {
  if (state_ != kSckClosed) return Refuse(kSckInvalidOp, "Invalid operation at current state");
  sockaddr_storage local{};
  socklen_t length = 0;
  int family = AF_INET;
  std::string address = bindAddress_.empty() ? "0.0.0.0" : bindAddress_;
  // Both references view the same storage, so whichever address form parses fills the buffer that
  // bind() gets.
  auto& a4 = reinterpret_cast<sockaddr_in&>(local);
  auto& a6 = reinterpret_cast<sockaddr_in6&>(local);
  if (inet_pton(AF_INET, address.c_str(), &a4.sin_addr) == 1) {
    a4.sin_family = AF_INET;
    a4.sin_port = htons(static_cast<uint16_t>(localPort_));
    length = sizeof a4;
  } else if (inet_pton(AF_INET6, address.c_str(), &a6.sin6_addr) == 1) {
    family = AF_INET6;
    a6.sin6_family = AF_INET6;
    a6.sin6_port = htons(static_cast<uint16_t>(localPort_));
    length = sizeof a6;
  } else {
    return Refuse(kSckAddressNotAvailable, "Address not available from the local machine: " + address);
  }
  int fd = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return SocketErrorFromErrno(errno);
  int one = 1;
  // Lets a restarted program bind its port again while old connections on it are still in
  // TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), length) != 0 || listen(fd, 16) != 0) {
    int err = errno;
    close(fd);
    return SocketErrorFromErrno(err);
  }
  sockaddr_storage bound{};
  socklen_t boundLength = sizeof bound;
  // Replaces a requested port 0 with the one the system chose.
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength) == 0) localPort_ = PortOf(bound);
  Adopt(fd, kSckListening);
  return {};
}

// The request id is the accepted descriptor itself. Erasing it from the set moves ownership here,
// so AcceptIncoming() no longer closes it. The state is checked first, so a busy control leaves
// the request for another to take.
SocketError SocketControl::Accept(long requestId) {
  if (state_ != kSckClosed) return Refuse(kSckInvalidOp, "Invalid operation at current state");
  auto& pending = PendingRequests();
  if (pending.erase(requestId) == 0) return Refuse(kSckInvalidPropertyValue, "Invalid request id");
  ApplyKeepAlive(static_cast<int>(requestId), keepAlive_);
  Adopt(static_cast<int>(requestId), kSckConnected);
  ReadPeerAddress();
  return {};
}

void SocketControl::ReadPeerAddress() {
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  if (getpeername(fd_, reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
    remoteHostIp_ = NumericAddress(peer);
    remotePort_ = PortOf(peer);
  }
  sockaddr_storage local{};
  length = sizeof local;
  if (getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) == 0) localPort_ = PortOf(local);
}

SocketError SocketControl::SendData(const std::string& data) {
  if (state_ != kSckConnected) {
    return Refuse(kSckBadState, "Wrong protocol or connection state for the requested transaction or request");
  }
  const bool queueWasEmpty = pending_.empty();
  // Data added before the queued send runs goes out with it, and one SendComplete covers it all.
  // Empty data on an idle connection raises SendComplete too.
  pending_ += data;
  sendCompletePending_ = true;
  // Nothing waits before it: the loop sends it in its next pass without
  // first asking the system whether the socket takes it, which it nearly
  // always does, and raises SendComplete there when all of it went.
  if (queueWasEmpty && !sendQueued_) {
    sendQueued_ = true;
    std::weak_ptr<SocketControl*> self = self_;
    // A task left from an earlier connection must not send on a new one: Close() followed by
    // Connect() changes the generation, and the task returns.
    const std::uint64_t generation = generation_;
    loop_.RunSoon([self, generation] {
      auto alive = self.lock();
      if (!alive || (*alive)->generation_ != generation) return;
      (*alive)->sendQueued_ = false;
      if ((*alive)->state_ == kSckConnected) (*alive)->WritePending();
    });
  }
  UpdateWatch();
  return {};
}

void SocketControl::SetReceiveLimit(size_t bytes) {
  receiveLimit_ = bytes;
  UpdateWatch();
}

// No state is checked, so data that came before the peer's close or an error can still be taken
// until Close().
std::string SocketControl::GetData(long maxLength) {
  size_t take = maxLength < 0 ? received_.size() : std::min<size_t>(static_cast<size_t>(maxLength), received_.size());
  std::string data = received_.substr(0, take);
  received_.erase(0, take);
  // Room again: reading from the network goes on.
  if (take > 0 && receiveLimit_ != 0) UpdateWatch();
  return data;
}

void SocketControl::Fail(int err) {
  SocketError e = SocketErrorFromErrno(err);
  // The descriptor stays open and the buffers stay filled until Close(); only the watch falls
  // silent.
  state_ = kSckError;
  UpdateWatch();
  if (onError_) onError_(e.number, e.description);
}

void SocketControl::OnReady(unsigned events) {
  std::uint64_t generation = generation_;
  switch (state_) {
    case kSckListening: AcceptIncoming(); break;
    case kSckConnecting: FinishConnect(); break;
    case kSckConnected:
      if (events & kIoWritable) WritePending();
      // A SendComplete or Error handler may have closed the control or started another connection,
      // to which these events do not belong.
      if (generation != generation_ || state_ != kSckConnected) return;
      // A hang-up is read as well: recv() then delivers the remaining data, the end of the stream
      // or the error.
      if (events & (kIoReadable | kIoHangup)) ReadIncoming();
      break;
    default: break;
  }
}

void SocketControl::FinishConnect() {
  int err = 0;
  socklen_t length = sizeof err;
  // A connect that failed also makes the socket writable, so only SO_ERROR tells the two outcomes
  // apart.
  if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &length) != 0) err = errno;
  if (err != 0) {
    Fail(err);
    return;
  }
  state_ = kSckConnected;
  // Done before the event so that the Connect handler already sees the peer's address and the
  // ports.
  ReadPeerAddress();
  UpdateWatch();
  if (onConnect_) onConnect_();
}

void SocketControl::AcceptIncoming() {
  // Takes connections until accept4() has no more to give, since one wake-up can stand for
  // several.
  for (;;) {
    int fd = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    PendingRequests().insert(fd);
    std::uint64_t generation = generation_;
    if (onConnectionRequest_) onConnectionRequest_(fd);
    // Not taken over inside the event: turned away.
    if (PendingRequests().erase(fd) != 0) close(fd);
    // The handler may have closed this listener, and fd_ would no longer be the socket to accept
    // on.
    if (generation != generation_ || state_ != kSckListening) return;
  }
}

void SocketControl::WritePending() {
  while (!pending_.empty()) {
    // MSG_NOSIGNAL makes a broken connection return EPIPE instead of raising SIGPIPE, which by
    // default ends the program.
    ssize_t n = send(fd_, pending_.data(), pending_.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      if (errno == EINTR) continue;
      Fail(errno);
      return;
    }
    // The socket may take only a part: of 10000 bytes with 6000 taken, 4000 stay. Once it takes no
    // more, the loop breaks and UpdateWatch() asks for writability.
    pending_.erase(0, static_cast<size_t>(n));
  }
  if (pending_.empty() && sendCompletePending_) {
    // Cleared before the handler runs, because a SendData() made there sets it again for its own
    // data.
    sendCompletePending_ = false;
    UpdateWatch();
    if (onSendComplete_) onSendComplete_();
    return;
  }
  UpdateWatch();
}

void SocketControl::ReadIncoming() {
  std::uint64_t generation = generation_;
  bool got = false;
  bool peerClosed = false;
  int err = 0;
  if (!RoomToReceive()) {
    // Nothing is read while full; a connection that failed meanwhile says
    // so all the same.
    socklen_t length = sizeof err;
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &length) == 0 && err != 0) Fail(err);
    return;
  }
  for (size_t read = 0; read < kReadPerEvent && RoomToReceive();) {
    char buffer[4096];
    size_t want = sizeof buffer;
    // Never asks beyond the limit: with a limit of 10000 and 6000 waiting, 4000 are asked for.
    // RoomToReceive() keeps this above zero, so a result of 0 can only be the peer's close.
    if (receiveLimit_ != 0) want = std::min(want, receiveLimit_ - received_.size());
    ssize_t n = recv(fd_, buffer, want, 0);
    if (n > 0) {
      received_.append(buffer, static_cast<size_t>(n));
      read += static_cast<size_t>(n);
      got = true;
      // A short read took all there was: asking again would only fail.
      // More data, or the peer's close, wakes the watch again.
      if (static_cast<size_t>(n) < want) break;
      continue;
    }
    if (n == 0) {
      peerClosed = true;
    } else if (errno == EINTR) {
      continue;
    } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
      err = errno;
    }
    break;
  }
  // Data read before a close or an error is announced first. The count is all that waits: 100
  // untaken bytes plus 50 new ones report 150.
  if (got && onDataArrival_) onDataArrival_(static_cast<long>(received_.size()));
  if (generation != generation_) return;
  if (err != 0) {
    Fail(err);
    return;
  }
  if (peerClosed) {
    // From here SendData() is refused, while the descriptor stays open until the program calls
    // Close().
    state_ = kSckClosing;
    UpdateWatch();
    if (onClose_) onClose_();
    return;
  }
  // Full: the watch stops reading until the data is taken.
  UpdateWatch();
}

}  // namespace korv
