#pragma once
// Where the device lines of a tape go: a serial line opened by its COM name
// (the hand-held program carrier or the paper-tape punch), or, for the
// networked punch, a private temporary file with an unpredictable name.
#include <string>
#include <string_view>

#include "platform/comm/serial_port.h"
#include "platform/fs/atomic_file.h"

namespace korv {

// The characters with bit 7 set to give each the parity asked for: mode 1
// odd, 2 even, anything else leaves the text alone.
std::string ApplySoftwareParity(std::string_view text, int mode);

// The port name of a [Comms] settings text: everything before ":".
std::string SerialPortNameOf(std::string_view settings);

class TapeDevice {
 public:
  TapeDevice() = default;
  ~TapeDevice() { Close(); }
  TapeDevice(const TapeDevice&) = delete;
  TapeDevice& operator=(const TapeDevice&) = delete;

  // Opens COMn; false with the error number of the serial layer (2 for a
  // name that is not COMn).
  bool OpenSerial(const std::string& portName, int* errorNumber);
  // Applies the settings; false with *error.
  bool SetCommState(const DCB& dcb, std::string* error);
  // A private temporary file in the system's temporary folder.
  bool OpenTempFile(std::string* error);
  // Writes the bytes: to the serial line one byte per write when asked,
  // to the temporary file in one write. False (with *error) on failure.
  bool Write(std::string_view bytes, bool oneByOne, std::string* error);
  void Close();

  bool isTempFile() const { return temp_.fd >= 0; }
  const std::string& tempFileName() const { return tempName_; }
  bool is_open() const { return serial_.is_open() || temp_.fd >= 0; }

 private:
  SerialDevice serial_;
  TempFile temp_;
  std::string tempName_;
};

}  // namespace korv
