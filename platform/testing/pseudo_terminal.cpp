#include "platform/testing/pseudo_terminal.h"

#include <poll.h>
#include <unistd.h>

#include "platform/testing/test_files.h"

namespace korv::testing {

PseudoTerminal::PseudoTerminal(int port) {
  const PtyPair pair = OpenPtyPair();
  if (pair.master < 0) return;
  master_ = pair.master;
  install_.Map("COM" + std::to_string(port), pair.device);
}

PtyPair MapComPortToNewPty(const std::filesystem::path& windowsDir, int port) {
  const PtyPair pair = OpenPtyPair();
  if (pair.master >= 0) MapComPort(windowsDir, port, pair.device);
  return pair;
}

void MapComPort(const std::filesystem::path& windowsDir, int port, const std::string& device) {
  const std::filesystem::path map = windowsDir / "drives.map";
  const std::string lines = std::filesystem::exists(map) ? ReadFileBytes(map) : std::string();
  WriteFileBytes(map, lines + "COM" + std::to_string(port) + "=" + device + "\r\n");
}

PseudoTerminal::~PseudoTerminal() {
  if (master_ >= 0) close(master_);
}

std::string PseudoTerminal::ReadAvailable(int ms) {
  std::string got;
  if (master_ < 0) return got;
  int wait = ms;
  for (;;) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, wait) <= 0 || (p.revents & POLLIN) == 0) break;
    char buffer[512];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
    wait = 50;
  }
  return got;
}

}  // namespace korv::testing
