#include "nest/postproc/tape_device.h"

#include <bitset>
#include <filesystem>

namespace korv {

std::string ApplySoftwareParity(std::string_view text, int mode) {
  std::string out(text);
  if (mode != 1 && mode != 2) return out;
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    const bool evenOnes = std::bitset<8>(byte).count() % 2 == 0;
    if ((mode == 1 && evenOnes) || (mode == 2 && !evenOnes)) c = static_cast<char>(byte | 0x80);
  }
  return out;
}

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
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  if (ec) folder = "/tmp";
  temp_ = CreatePrivateTempFile(folder, "kvx", error);
  if (temp_.fd < 0) return false;
  tempName_ = temp_.path.string();
  return true;
}

bool TapeDevice::Write(std::string_view bytes, bool oneByOne, std::string* error) {
  if (temp_.fd >= 0) return WriteTempFile(temp_, bytes, error);
  if (!serial_.is_open()) return false;
  if (!oneByOne) return serial_.WriteAll(std::string(bytes), error);
  for (char c : bytes) {
    if (!serial_.WriteAll(std::string(1, c), error)) return false;
  }
  return true;
}

void TapeDevice::Close() {
  serial_.Close();
  CloseTempFile(temp_);
}

}  // namespace korv
