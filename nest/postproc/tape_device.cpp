/*
 * Sends tape bytes to a serial port or to a private temporary file. Both open methods close what
 * was open before, so one target is in use at a time, and Write fails when there is none.
 */
#include "nest/postproc/tape_device.h"

namespace korv {

namespace {

constexpr const char* kTempFilePrefix = "kvx";

}  // namespace

// "COM1:9600,n,8,1" gives "COM1"; without a colon the whole text is returned.
std::string SerialPortNameOf(std::string_view settings) { return std::string(settings.substr(0, settings.find(':'))); }

bool TapeDevice::OpenSerial(const std::string& portName, int* errorNumber) {
  Close();
  // Only a COMn name reaches the serial layer; a device path or any other
  // name is not a port this output serves.
  if (ParseSerialPortName(portName) == 0 || portName.find('\\') != std::string::npos) {
    if (errorNumber != nullptr) *errorNumber = kSerialNoDevice;
    return false;
  }
  int number = 0;
  if (serial_.Open(portName, &number)) return true;
  if (errorNumber != nullptr) *errorNumber = number;
  return false;
}

bool TapeDevice::SetCommState(const DCB& dcb, std::string* error) { return serial_.SetCommState(dcb, error); }

bool TapeDevice::OpenTempFile(std::string* error) {
  Close();
  // The name pattern is set before creation, so a failed attempt still leaves a name.
  tempName_ = (PrivateTempFile::Folder() / (std::string(kTempFilePrefix) + "XXXXXX")).string();
  if (!temp_.Create(kTempFilePrefix, error)) return false;
  tempName_ = temp_.path().string();
  return true;
}

bool TapeDevice::Write(std::string_view bytes, bool oneByOne, std::string* error) {
  if (temp_.is_open()) return temp_.Write(bytes.data(), bytes.size(), error);
  if (!serial_.is_open()) return false;
  if (!oneByOne) return serial_.WriteAll(std::string(bytes), error);
  // Stops at the first failure; the bytes before it have already been written.
  for (char c : bytes) {
    if (!serial_.WriteAll(std::string(1, c), error)) return false;
  }
  return true;
}

void TapeDevice::Close() {
  serial_.Close();
  temp_.Close();
}

}  // namespace korv
