#pragma once
// Where the device lines of a cutting tape go: a serial line opened by its
// whole COM name ("COM10" stays COM10; the hand-held program carrier or the
// paper-tape punch), or, for the networked punch, a private temporary file
// with an unpredictable name. Parity and the punch's frames are the shared
// device output's (common/device).
#include <string>
#include <string_view>

#include "platform/comm/serial_port.h"
#include "platform/fs/private_temp_file.h"

namespace korv {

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
  // A private temporary file in the host's temporary folder.
  bool OpenTempFile(std::string* error);
  // Writes the bytes: to the serial line one byte per write when asked,
  // to the temporary file in one write. False (with *error) on failure.
  bool Write(std::string_view bytes, bool oneByOne, std::string* error);
  void Close();

  const std::string& tempFileName() const { return tempName_; }
  bool is_open() const { return serial_.is_open() || temp_.is_open(); }

 private:
  SerialDevice serial_;
  PrivateTempFile temp_;
  std::string tempName_;
};

}  // namespace korv
