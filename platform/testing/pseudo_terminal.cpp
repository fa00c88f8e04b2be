#include "platform/testing/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace korv::testing {

PseudoTerminal::PseudoTerminal(int port) {
  int fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return;
  if (grantpt(fd) != 0 || unlockpt(fd) != 0) {
    close(fd);
    return;
  }
  master_ = fd;
  install_.Map("COM" + std::to_string(port), ptsname(fd));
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
