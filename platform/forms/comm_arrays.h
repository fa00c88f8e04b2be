#pragma once
// The serial communications control array and the socket control array of
// a form program (MSComm1, Winsock1): elements are loaded and unloaded at
// run time, and every event carries the element's index. Unloading an
// element inside one of its own events is safe: the element stops at once
// and goes once the event has returned.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/comm/comm_control.h"
#include "platform/comm/tcp_socket.h"
#include "platform/events/event_loop.h"

namespace korv {

class CommArray {
 public:
  CommArray(EventLoop& loop, std::string name);
  // Makes each element; tests stand in for line hardware a pseudo-terminal
  // lacks (modem lines, error counters) with a control of their own.
  using ElementFactory = std::function<std::unique_ptr<CommControl>(EventLoop&)>;
  CommArray(EventLoop& loop, std::string name, ElementFactory factory);
  ~CommArray();
  CommArray(const CommArray&) = delete;
  CommArray& operator=(const CommArray&) = delete;

  const std::string& Name() const { return name_; }
  // 0, or error 360 when the element exists.
  int Load(int index);
  // 0, or error 340 when there is no such element. An open port is closed.
  int Unload(int index);
  bool Exists(int index) const { return elements_.count(index) != 0; }
  // The element; it must exist.
  CommControl& operator[](int index) { return *elements_.at(index); }
  std::vector<int> Indexes() const;

  // OnComm of every element, with its index; CommEvent() of the element
  // tells which event.
  std::function<void(int index)> OnComm;

 private:
  EventLoop& loop_;
  std::string name_;
  ElementFactory factory_;
  std::map<int, std::unique_ptr<CommControl>> elements_;
};

class SocketArray {
 public:
  SocketArray(EventLoop& loop, std::string name);
  ~SocketArray();
  SocketArray(const SocketArray&) = delete;
  SocketArray& operator=(const SocketArray&) = delete;

  const std::string& Name() const { return name_; }
  int Load(int index);
  int Unload(int index);
  bool Exists(int index) const { return elements_.count(index) != 0; }
  SocketControl& operator[](int index) { return elements_.at(index)->control; }
  std::vector<int> Indexes() const;
  // The highest index loaded (-1 when none): the runtime's UBound.
  int UBound() const;

  // Connects element `index` to host:port. A connection the peer does not
  // answer within ConnectTimeoutMs raises OnError with 10060 ("Connection
  // timed out") and closes the element.
  SocketError Connect(int index, const std::string& host, int port);
  int ConnectTimeoutMs = 21000;

  std::function<void(int index, long requestId)> OnConnectionRequest;
  std::function<void(int index)> OnConnect;
  std::function<void(int index, long bytesTotal)> OnDataArrival;
  std::function<void(int index)> OnClose;
  std::function<void(int index, int number, const std::string& description)> OnError;
  std::function<void(int index)> OnSendComplete;

 private:
  struct Element {
    explicit Element(EventLoop& loop) : control(loop) {}
    SocketControl control;
    TimerId connectTimer = 0;
  };
  void StopConnectTimer(Element& element);
  EventLoop& loop_;
  std::string name_;
  std::map<int, std::unique_ptr<Element>> elements_;
};

}  // namespace korv
