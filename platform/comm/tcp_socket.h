#pragma once
// The TCP socket control of the form programs: one connection, or one
// listening socket, driven by the program's event loop. Connecting,
// accepting, arriving data, the peer's close, errors and finished sends are
// all reported as events; no call blocks, except that a host given by name
// rather than by address is looked up before connecting.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/events/event_loop.h"

namespace korv {

// Values of State().
enum SocketState : int {
  kSckClosed = 0,
  kSckOpen = 1,
  kSckListening = 2,
  kSckConnectionPending = 3,
  kSckResolvingHost = 4,
  kSckHostResolved = 5,
  kSckConnecting = 6,
  kSckConnected = 7,
  kSckClosing = 8,
  kSckError = 9,
};

// Error numbers of the Error event and of refused operations (0: success).
enum SocketErrorNumber : int {
  kSckOk = 0,
  kSckInvalidPropertyValue = 380,
  kSckBadState = 40006,
  kSckInvalidOp = 40020,
  kSckAddressInUse = 10048,
  kSckAddressNotAvailable = 10049,
  kSckNetworkUnreachable = 10051,
  kSckConnectAborted = 10053,
  kSckConnectionReset = 10054,
  kSckTimedOut = 10060,
  kSckConnectionRefused = 10061,
  kSckHostUnreachable = 10065,
  kSckHostNotFound = 11001,
};

struct SocketError {
  int number = kSckOk;
  std::string description;
  bool ok() const { return number == kSckOk; }
};

// How a connection whose peer has gone without a word (switched off at the
// wall, a cable or switch gone) is found dead: after `idleSeconds` of
// silence the connection is asked every `intervalSeconds`, and it fails
// with a time-out when `probes` asks go unanswered, or when data sent is
// still not acknowledged after `unacknowledgedMs`. A peer that is there
// answers the asks in its network stack: nothing reaches the program on
// either side. Zero idle seconds: the system's own rule (hours).
struct SocketKeepAlive {
  int idleSeconds = 0;
  int intervalSeconds = 0;
  int probes = 0;
  int unacknowledgedMs = 0;
};

class SocketControl {
 public:
  explicit SocketControl(EventLoop& loop);
  ~SocketControl();
  SocketControl(const SocketControl&) = delete;
  SocketControl& operator=(const SocketControl&) = delete;

  // Events. ConnectionRequest hands over a request id for Accept(); a
  // request nobody accepts inside the event is turned away.
  void SetOnConnectionRequest(std::function<void(long requestId)> f) { onConnectionRequest_ = std::move(f); }
  void SetOnConnect(std::function<void()> f) { onConnect_ = std::move(f); }
  void SetOnDataArrival(std::function<void(long bytesTotal)> f) { onDataArrival_ = std::move(f); }
  void SetOnClose(std::function<void()> f) { onClose_ = std::move(f); }
  void SetOnError(std::function<void(int number, const std::string& description)> f) { onError_ = std::move(f); }
  void SetOnSendComplete(std::function<void()> f) { onSendComplete_ = std::move(f); }

  const std::string& RemoteHost() const { return remoteHost_; }
  void SetRemoteHost(const std::string& host) { remoteHost_ = host; }
  int RemotePort() const { return remotePort_; }
  SocketError SetRemotePort(int port);
  // The address of the connected peer, in numeric form.
  const std::string& RemoteHostIP() const { return remoteHostIp_; }
  // The local port; after Listen() on port 0, the one the system chose.
  int LocalPort() const { return localPort_; }
  SocketError SetLocalPort(int port);
  // The local address Listen() binds to; empty (the default) is every
  // address of the host.
  void SetBindAddress(const std::string& address) { bindAddress_ = address; }
  int State() const { return state_; }
  // Applies to the connections made or accepted from now on.
  void SetKeepAlive(const SocketKeepAlive& keepAlive) { keepAlive_ = keepAlive; }
  // Received data is read from the network only while less than `bytes`
  // of it waits to be taken (GetData): a peer that sends faster than the
  // program takes its data is held back by the network's own flow control,
  // and no memory grows with it. 0 (the default): no limit.
  void SetReceiveLimit(size_t bytes);
  long BytesReceived() const { return static_cast<long>(received_.size()); }

  // Starts connecting to RemoteHost:RemotePort; Connect or Error follows.
  SocketError Connect();
  SocketError Connect(const std::string& host, int port);
  // Listens on BindAddress:LocalPort; each incoming connection raises
  // ConnectionRequest.
  SocketError Listen();
  // Takes over a connection announced by ConnectionRequest (of this or any
  // other control); this control must be closed.
  SocketError Accept(long requestId);
  // Queues data for the peer; SendComplete follows, from the loop, once all
  // of it is sent. Data that nothing waits before is sent in the loop's
  // next pass without a wait for the socket: a line that fits costs one
  // system call.
  SocketError SendData(const std::string& data);
  // Takes up to `maxLength` received bytes (all with -1).
  std::string GetData(long maxLength = -1);
  void Close();

 private:
  void Adopt(int fd, SocketState state);
  void OnReady(unsigned events);
  void ReadIncoming();
  void WritePending();
  void AcceptIncoming();
  void FinishConnect();
  void Fail(int err);
  void UpdateWatch();
  bool RoomToReceive() const { return receiveLimit_ == 0 || received_.size() < receiveLimit_; }
  void ReadPeerAddress();

  EventLoop& loop_;
  int fd_ = -1;
  WatchId watch_ = 0;
  SocketState state_ = kSckClosed;
  std::string remoteHost_;
  std::string remoteHostIp_;
  int remotePort_ = 0;
  int localPort_ = 0;
  std::string bindAddress_;
  std::string received_;
  std::string pending_;
  bool sendCompletePending_ = false;
  // A send of the loop's next pass is queued.
  bool sendQueued_ = false;
  // Tasks queued on the loop find the control gone through it.
  std::shared_ptr<SocketControl*> self_ = std::make_shared<SocketControl*>(this);
  std::uint64_t generation_ = 0;
  SocketKeepAlive keepAlive_;
  size_t receiveLimit_ = 0;

  std::function<void(long)> onConnectionRequest_;
  std::function<void()> onConnect_;
  std::function<void(long)> onDataArrival_;
  std::function<void()> onClose_;
  std::function<void(int, const std::string&)> onError_;
  std::function<void()> onSendComplete_;
};

// The error number and text for a system error of a socket.
SocketError SocketErrorFromErrno(int err);

}  // namespace korv
