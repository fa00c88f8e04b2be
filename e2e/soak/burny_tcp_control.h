#pragma once
// The network end of a Burny control as a shop's DNC server meets it: it
// listens on 127.0.0.1, the server connects to it (the server opens every
// TCP connection), and it sends and receives bytes with deadlines. A
// connection the server ends is let go and the server's next one taken,
// as a control does when the server is restarted.
#include <chrono>
#include <string>
#include <string_view>

namespace korv::soak {

using SteadyClock = std::chrono::steady_clock;

class BurnyTcpControl {
 public:
  BurnyTcpControl() = default;
  ~BurnyTcpControl();
  BurnyTcpControl(const BurnyTcpControl&) = delete;
  BurnyTcpControl& operator=(const BurnyTcpControl&) = delete;

  // Listens on a port of 127.0.0.1 the system chooses.
  bool Listen();
  int port() const { return port_; }

  // Takes the server's connection, waiting until `deadline`.
  bool Accept(SteadyClock::time_point deadline);
  bool connected() const { return connection_ >= 0; }
  // How many connections of the server it has taken.
  int connections() const { return connections_; }

  // Sends all of `bytes`, waiting while the server holds the line back;
  // false when the connection failed or the deadline passed.
  bool Send(std::string_view bytes, SteadyClock::time_point deadline);

  enum class Arrival { kBytes, kNothing, kClosed };
  // Appends what arrives to `into`, waiting until `deadline` for the first
  // byte: kClosed when the server ended the connection (which is then let
  // go).
  Arrival Receive(std::string& into, SteadyClock::time_point deadline);

 private:
  void Drop();

  int listener_ = -1;
  int connection_ = -1;
  int port_ = 0;
  int connections_ = 0;
};

}  // namespace korv::soak
