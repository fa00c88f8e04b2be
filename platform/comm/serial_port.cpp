#include "platform/comm/serial_port.h"

#include "platform/fs/drive_map.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/text/ansi_case.h"
#include "platform/text/blanks.h"

namespace korv {

namespace {

struct SpeedCode {
  int baud;
  speed_t code;
};

const SpeedCode kSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},         {134, B134},         {150, B150},
    {200, B200},       {300, B300},       {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}};

bool SpeedFor(int baud, speed_t* code) {
  for (const SpeedCode& s : kSpeeds) {
    if (s.baud == baud) {
      *code = s.code;
      return true;
    }
  }
  return false;
}

bool SetModemBit(int fd, int bit, bool on) {
  return ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit) == 0;
}

}  // namespace

int ParseSerialPortName(const std::string& name) {
  std::string text(TrimBlanks(name, kWhiteSpace));
  if (text.rfind("\\\\.\\", 0) == 0) text = text.substr(4);
  if (!text.empty() && text.back() == ':') text.pop_back();
  if (text.size() < 4 || text.size() > 6) return 0;
  if (!EqualsNoCase(std::string_view(text).substr(0, 3), "com")) return 0;
  int number = 0;
  for (size_t i = 3; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
    number = number * 10 + (text[i] - '0');
  }
  return number >= 1 && number <= 255 ? number : 0;
}

std::string SerialDevicePath(int port) {
  if (port < 1 || port > 255) return "";
  std::string name = "COM" + std::to_string(port);
  if (std::optional<std::string> mapped = LookupDeviceMapping(name)) return *mapped;
  return "/dev/ttyS" + std::to_string(port - 1);
}

bool SerialDevice::Open(const std::string& portName, int* errorNumber, std::string* error) {
  int port = ParseSerialPortName(portName);
  std::string path = SerialDevicePath(port);
  if (path.empty()) {
    if (errorNumber) *errorNumber = kSerialNoDevice;
    if (error) *error = "'" + portName + "' names no serial port";
    return false;
  }
  return OpenPath(path, errorNumber, error);
}

bool SerialDevice::OpenPath(const std::string& devicePath, int* errorNumber, std::string* error) {
  Close();
  auto fail = [&](int number, const std::string& why) {
    if (errorNumber) *errorNumber = number;
    if (error) *error = devicePath + ": " + why;
    return false;
  };
  int fd = open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    int e = errno;
    if (e == ENOENT || e == ENODEV || e == ENXIO || e == ENOTDIR) return fail(kSerialNoDevice, std::strerror(e));
    if (e == EBUSY || e == EACCES || e == EPERM) return fail(kSerialInUse, std::strerror(e));
    return fail(e, std::strerror(e));
  }
  if (!isatty(fd)) {
    close(fd);
    return fail(kSerialNoDevice, "not a serial device");
  }
  // Exclusive use, as the programs open their lines unshared. The flock
  // also holds against root, which the driver's own exclusion lets in.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return fail(kSerialInUse, "in use by another program");
  }
  ioctl(fd, TIOCEXCL);
  fd_ = fd;
  if (!SetCommState(dcb_, error)) {
    Close();
    if (errorNumber) *errorNumber = kSerialBadSettings;
    return false;
  }
  if (errorNumber) *errorNumber = kSerialOk;
  return true;
}

void SerialDevice::Close() {
  if (fd_ < 0) return;
  ioctl(fd_, TIOCNXCL);
  close(fd_);
  fd_ = -1;
}

bool SerialDevice::SetCommState(const DCB& dcb, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  speed_t speed;
  if (!SpeedFor(dcb.BaudRate, &speed)) return fail("unsupported baud rate " + std::to_string(dcb.BaudRate));
  if (dcb.ByteSize < 5 || dcb.ByteSize > 8) return fail("unsupported data bits " + std::to_string(dcb.ByteSize));
  if (fd_ < 0) {
    dcb_ = dcb;
    return true;
  }
  termios tio{};
  if (tcgetattr(fd_, &tio) != 0) return fail(std::strerror(errno));
  cfmakeraw(&tio);
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  tio.c_cflag |= CLOCAL | CREAD | HUPCL;
  static const tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  tio.c_cflag |= kSizes[dcb.ByteSize - 5];
  switch (dcb.Parity) {
    case kOddParity: tio.c_cflag |= PARENB | PARODD; break;
    case kEvenParity: tio.c_cflag |= PARENB; break;
    case kMarkParity: tio.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case kSpaceParity: tio.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  // One and a half stop bits: the UART sends them for five data bits when
  // asked for two.
  if (dcb.StopBits != kOneStopBit) tio.c_cflag |= CSTOPB;
  if (dcb.fOutxCtsFlow || dcb.fRtsControl == kRtsControlHandshake) tio.c_cflag |= CRTSCTS;

  tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK | IGNBRK | BRKINT | ISTRIP);
  // Errors and breaks arrive marked in the data so they can be reported
  // where they happened (MarkedInputDecoder).
  tio.c_iflag |= PARMRK;
  if (dcb.Parity != kNoParity) tio.c_iflag |= INPCK;
  if (dcb.fOutX) tio.c_iflag |= IXON;
  if (dcb.fInX) tio.c_iflag |= IXOFF;
  tio.c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
  tio.c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  cfsetispeed(&tio, speed);
  cfsetospeed(&tio, speed);
  if (tcsetattr(fd_, TCSANOW, &tio) != 0) return fail(std::strerror(errno));
  dcb_ = dcb;
  // Pseudo-terminals have no modem lines; their refusal is no error.
  SetDtr(dcb.fDtrEnable);
  if (dcb.fRtsControl != kRtsControlHandshake) SetRts(dcb.fRtsControl == kRtsControlEnable);
  return true;
}

long SerialDevice::Write(const void* data, size_t size) {
  if (fd_ < 0) {
    errno = EBADF;
    return -1;
  }
  ssize_t n = write(fd_, data, size);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
  return n;
}

long SerialDevice::Read(void* data, size_t size) {
  if (fd_ < 0) {
    errno = EBADF;
    return -1;
  }
  ssize_t n = read(fd_, data, size);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
  return n;
}

bool SerialDevice::WriteAll(const std::string& data, std::string* error) {
  // A device held by XOFF or CTS for this long has gone away; the caller
  // reports it instead of hanging the program.
  const int kStallMs = 30000;
  size_t done = 0;
  while (done < data.size()) {
    long n = Write(data.data() + done, data.size() - done);
    if (n < 0) {
      if (error) *error = std::strerror(errno);
      return false;
    }
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    pollfd p{fd_, POLLOUT, 0};
    int ready = poll(&p, 1, kStallMs);
    if (ready == 0) {
      if (error) *error = "the device takes no output";
      return false;
    }
    if (ready < 0 && errno != EINTR) {
      if (error) *error = std::strerror(errno);
      return false;
    }
  }
  return true;
}

int SerialDevice::QueuedOutput() const {
  int n = 0;
  if (fd_ < 0 || ioctl(fd_, TIOCOUTQ, &n) != 0) return 0;
  return n;
}

std::optional<ModemLines> SerialDevice::GetModemLines() const {
  int bits = 0;
  if (fd_ < 0 || ioctl(fd_, TIOCMGET, &bits) != 0) return std::nullopt;
  ModemLines lines;
  lines.cd = (bits & TIOCM_CD) != 0;
  lines.cts = (bits & TIOCM_CTS) != 0;
  lines.dsr = (bits & TIOCM_DSR) != 0;
  lines.ring = (bits & TIOCM_RI) != 0;
  return lines;
}

std::optional<LineErrorCounts> SerialDevice::GetErrorCounts() const {
  serial_icounter_struct counts{};
  if (fd_ < 0 || ioctl(fd_, TIOCGICOUNT, &counts) != 0) return std::nullopt;
  LineErrorCounts result;
  result.framing = static_cast<std::uint32_t>(counts.frame);
  result.parity = static_cast<std::uint32_t>(counts.parity);
  result.breaks = static_cast<std::uint32_t>(counts.brk);
  result.overrun = static_cast<std::uint32_t>(counts.overrun);
  result.bufferOverrun = static_cast<std::uint32_t>(counts.buf_overrun);
  return result;
}

bool SerialDevice::SetDtr(bool on) { return fd_ >= 0 && SetModemBit(fd_, TIOCM_DTR, on); }
bool SerialDevice::SetRts(bool on) { return fd_ >= 0 && SetModemBit(fd_, TIOCM_RTS, on); }
bool SerialDevice::SetBreak(bool on) { return fd_ >= 0 && ioctl(fd_, on ? TIOCSBRK : TIOCCBRK) == 0; }

}  // namespace korv
