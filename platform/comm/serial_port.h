#pragma once
// A serial device opened by its port name ("COM1") on termios. The host
// device of COMn comes from the map in the Windows directory
// ("$KORVALINE_WINDIR/drives.map", lines such as "COM1=/dev/ttyUSB0"); an
// unmapped port is /dev/ttyS<n-1>.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/comm/comm_state.h"

namespace korv {

// Host device path of COM`port` (port 1 to 255) by the drive map; empty for
// a port outside that range.
std::string SerialDevicePath(int port);
// The port number of a name such as "COM1" or "com12:" (only the name, no
// settings); 0 when the text names no serial port.
int ParseSerialPortName(const std::string& name);

// The modem input lines of a serial device.
struct ModemLines {
  bool cd = false;
  bool cts = false;
  bool dsr = false;
  bool ring = false;
};

// Receive error counters of the driver, as far as it keeps them.
struct LineErrorCounts {
  std::uint32_t framing = 0;
  std::uint32_t parity = 0;
  std::uint32_t breaks = 0;
  std::uint32_t overrun = 0;
  std::uint32_t bufferOverrun = 0;
};

// Error numbers of a failed open or setting, as the serial output code
// reports them.
enum SerialOpenError : int {
  kSerialOk = 0,
  kSerialNoDevice = 2,     // "The device identifier is invalid or unsupported."
  kSerialInUse = 5,        // "The hardware is not available (is locked by another device)."
  kSerialBadSettings = 87, // the settings cannot be applied to the device
};

class SerialDevice {
 public:
  SerialDevice() = default;
  ~SerialDevice() { Close(); }
  SerialDevice(const SerialDevice&) = delete;
  SerialDevice& operator=(const SerialDevice&) = delete;

  // Opens COMn ("COM1", "\\.\COM1" and "COM1:" are all accepted) for
  // exclusive use, non-blocking, in raw mode. On failure returns false and
  // `*errorNumber` (if given) holds a SerialOpenError or an errno value.
  bool Open(const std::string& portName, int* errorNumber = nullptr, std::string* error = nullptr);
  // Opens a host device path directly (the map already applied).
  bool OpenPath(const std::string& devicePath, int* errorNumber = nullptr, std::string* error = nullptr);
  void Close();
  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // Applies baud rate, framing and flow control. Fails (kSerialBadSettings)
  // for a rate or framing the device refuses.
  bool SetCommState(const DCB& dcb, std::string* error = nullptr);

  // Non-blocking write and read; -1 with errno on failure, 0 when nothing
  // could be moved now.
  long Write(const void* data, size_t size);
  long Read(void* data, size_t size);
  // Writes all of `data`, waiting for the device while it holds output back
  // (the byte-by-byte device output of the post-processors). False on error.
  bool WriteAll(const std::string& data, std::string* error = nullptr);

  // Bytes written and not yet sent by the driver.
  int QueuedOutput() const;

  // nullopt when the device has no modem lines (a pseudo-terminal).
  std::optional<ModemLines> GetModemLines() const;
  std::optional<LineErrorCounts> GetErrorCounts() const;
  bool SetDtr(bool on);
  bool SetRts(bool on);
  bool SetBreak(bool on);

 private:
  int fd_ = -1;
  DCB dcb_;
};

// Received bytes with the driver's error marks (PARMRK) taken out. The
// driver marks a byte received with a parity or framing error as
// 0xFF 0x00 byte, a break as 0xFF 0x00 0x00, and doubles a real 0xFF.
struct MarkedInputDecoder {
  // Appends the clean bytes of `chunk` to `*data`; for every mark calls
  // onMark(byte), byte 0 standing for a break (or a zero byte with a
  // framing error, which the driver marks the same way). The caller decides
  // what, if anything, goes into *data in its place. A mark cut off at the
  // end of one chunk is completed by the next.
  template <typename OnMark>
  void Decode(const std::string& chunk, std::string* data, OnMark onMark);

  int pending = 0;  // bytes of an unfinished mark seen so far (0 to 2)
};

template <typename OnMark>
void MarkedInputDecoder::Decode(const std::string& chunk, std::string* data, OnMark onMark) {
  for (char c : chunk) {
    unsigned char b = static_cast<unsigned char>(c);
    if (pending == 0) {
      if (b == 0xFF) pending = 1;
      else data->push_back(c);
    } else if (pending == 1) {
      if (b == 0xFF) {
        data->push_back(c);
        pending = 0;
      } else if (b == 0x00) {
        pending = 2;
      } else {
        // Not a mark the driver makes: keep both bytes as they came.
        data->push_back('\xFF');
        data->push_back(c);
        pending = 0;
      }
    } else {
      pending = 0;
      onMark(b);
    }
  }
}

}  // namespace korv
