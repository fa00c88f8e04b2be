#pragma once
// The serial communications control of the form programs: one serial line
// with its settings, buffers, thresholds and modem lines, reporting
// everything that happens on the line through one OnComm callback with the
// code in CommEvent(). All of it runs on the program's event loop; nothing
// blocks and no thread is started.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/comm/comm_state.h"
#include "platform/comm/serial_port.h"
#include "platform/events/event_loop.h"

namespace korv {

// Codes of CommEvent(): events below 1000, errors from 1001.
enum CommEventCode : int {
  kCommEvSend = 1,
  kCommEvReceive = 2,
  kCommEvCTS = 3,
  kCommEvDSR = 4,
  kCommEvCD = 5,
  kCommEvRing = 6,
  kCommEvEOF = 7,
  kCommEventBreak = 1001,
  kCommEventFrame = 1004,
  kCommEventOverrun = 1006,
  kCommEventRxOver = 1008,
  kCommEventRxParity = 1009,
  // The device hung up or went away (a closed pseudo-terminal, a pulled
  // adapter): nothing more can be read or sent until the line is opened
  // again. Raised once.
  kCommEventHangup = 1012,
};

// Values of the Handshaking property.
enum CommHandshaking : int { kCommNone = 0, kCommXOnXOff = 1, kCommRTS = 2, kCommRTSXOnXOff = 3 };

// Error numbers the control's operations report; 0 is success.
enum CommErrorNumber : int {
  kCommOk = 0,
  kCommErrInvalidValue = 380,
  kCommErrWhileOpen = 8000,
  kCommErrInvalidPort = 8002,
  kCommErrPortInUse = 8005,
  kCommErrPortNotOpen = 8012,
  kCommErrOutputFull = 8013,
  kCommErrSetState = 8015,
  kCommErrDevice = 8020,
};

struct CommError {
  int number = kCommOk;
  std::string description;
  bool ok() const { return number == kCommOk; }
};

// Which error a byte marked by the driver stands for: a break or a damaged
// byte (framing or parity). The driver marks them alike, so its counters
// before and after (where it keeps them) decide; without counters a marked
// zero byte is a break, and a damaged byte is a parity error when the line
// checks parity, else a framing error.
int ClassifyLineMark(unsigned char byte, const std::optional<LineErrorCounts>& before,
                     const std::optional<LineErrorCounts>& now, bool parityChecked);

class CommControl {
 public:
  // How often the modem lines and the driver's error counters are looked at.
  static constexpr int kLinePollMs = 100;

  explicit CommControl(EventLoop& loop);
  virtual ~CommControl();
  CommControl(const CommControl&) = delete;
  CommControl& operator=(const CommControl&) = delete;

  // Called for every event and error on the line; CommEvent() tells which.
  void SetOnComm(std::function<void()> onComm) { onComm_ = std::move(onComm); }
  int CommEvent() const { return commEvent_; }

  int CommPort() const { return commPort_; }
  // 1 to 255; refused while the port is open.
  CommError SetCommPort(int port);
  // "9600,N,8,1": baud rate, parity letter, data bits, stop bits, all four
  // present. On an open port the new settings take effect at once.
  std::string Settings() const { return FormatControlSettings(dcb_); }
  CommError SetSettings(const std::string& settings);
  int Handshaking() const { return handshaking_; }
  CommError SetHandshaking(int handshaking);

  bool PortOpen() const { return device_.is_open(); }
  CommError SetPortOpen(bool open);

  CommError SetInBufferSize(int size);
  int OutBufferSize() const { return outBufferSize_; }
  CommError SetOutBufferSize(int size);
  // Received bytes waiting to be taken with Input().
  int InBufferCount() const { return static_cast<int>(input_.size()); }
  // Bytes read from the device since the control was made.
  std::uint64_t BytesRead() const { return bytesRead_; }
  // Bytes given to Output() and not yet handed to the line.
  int OutBufferCount() const;

  // Takes up to InputLen() received bytes (all when InputLen is 0).
  std::string Input();
  // Queues bytes for sending. Refused whole when the port is closed or the
  // bytes do not fit the output buffer; nothing is sent then.
  CommError Output(const std::string& data);

  // kCommEvReceive is raised when at least RThreshold bytes wait (0: never);
  // kCommEvSend when the output buffer falls below SThreshold (0: never).
  void SetRThreshold(int count) { rThreshold_ = count < 0 ? 0 : count; }
  void SetSThreshold(int count) { sThreshold_ = count < 0 ? 0 : count; }
  int InputLen() const { return inputLen_; }
  void SetInputLen(int length) { inputLen_ = length < 0 ? 0 : length; }
  // The end-of-file character (26) raises kCommEvEOF when this is set.
  void SetEOFEnable(bool on) { eofEnable_ = on; }

  bool CDHolding() const { return lines_.cd; }
  bool CTSHolding() const { return lines_.cts; }
  bool DSRHolding() const { return lines_.dsr; }
  bool Break() const { return break_; }
  void SetBreak(bool on);

 protected:
  // The modem lines and error counters of the open device; tests stand in
  // for hardware that a pseudo-terminal does not have.
  virtual std::optional<ModemLines> QueryModemLines() { return device_.GetModemLines(); }
  virtual std::optional<LineErrorCounts> QueryErrorCounts() { return device_.GetErrorCounts(); }

 private:
  DCB ComposeState() const;
  void Raise(int code);
  void OnReady(unsigned events);
  void ReadLine(bool hangup);
  void WritePending();
  void UpdateWatch();
  void PollLines();
  void ClassifyMark(unsigned char byte);
  void ReportCounterChanges(const LineErrorCounts& now);
  void MarkLineDead();

  EventLoop& loop_;
  SerialDevice device_;
  DCB dcb_;
  int commPort_ = 1;
  int handshaking_ = kCommNone;
  int inBufferSize_ = 1024;
  int outBufferSize_ = 512;
  int rThreshold_ = 0;
  int sThreshold_ = 0;
  int inputLen_ = 0;
  bool eofEnable_ = false;
  bool dtrEnable_ = true;
  bool rtsEnable_ = true;
  bool break_ = false;
  int commEvent_ = 0;
  std::function<void()> onComm_;

  std::string input_;
  std::uint64_t bytesRead_ = 0;
  std::string output_;
  MarkedInputDecoder decoder_;
  ModemLines lines_;
  std::optional<LineErrorCounts> counts_;
  bool belowSThreshold_ = true;
  // lineDead_: output is refused (a write failed); hungUp_: the hang-up has
  // been reported and the line is no longer watched.
  bool lineDead_ = false;
  bool hungUp_ = false;
  WatchId watch_ = 0;
  TimerId pollTimer_ = 0;
  // Guards against the control being closed from inside its own callback
  // while it is still walking a read.
  std::uint64_t openGeneration_ = 0;
};

}  // namespace korv
