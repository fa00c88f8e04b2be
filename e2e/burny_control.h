#pragma once
// A simulated Burny control on the far end of a pseudo-terminal pair: the
// DNC server opens the pair's device as its COM1, the control writes its
// requests to the near end and reads what the server sends. Reads wait
// for bytes to arrive, never longer than they are told to.
#include <string>

namespace korv::e2e {

inline constexpr char kDc4 = '\x14';

// What a Burny control is sent of a tape: its bytes without the header
// lines that begin with "-P" and "***".
std::string WithoutHeaderLines(const std::string& tape);

class SimulatedBurnyControl {
 public:
  SimulatedBurnyControl();
  ~SimulatedBurnyControl();
  SimulatedBurnyControl(const SimulatedBurnyControl&) = delete;
  SimulatedBurnyControl& operator=(const SimulatedBurnyControl&) = delete;

  bool ok() const { return master_ >= 0; }
  // The device the server's COM1 is mapped to.
  const std::string& device() const { return device_; }

  // The request for a program held in the server's queue.
  void RequestDownload(const std::string& programId) { Send("DOWNLOAD PROGRAM:" + programId + "\r"); }
  void Send(const std::string& bytes);
  // What has arrived, waiting up to `waitMs` for the first byte.
  std::string Receive(int waitMs);

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string device_;
};

}  // namespace korv::e2e
