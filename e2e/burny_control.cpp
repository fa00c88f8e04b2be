#include "e2e/burny_control.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace korv::e2e {

std::string WithoutHeaderLines(const std::string& tape) {
  std::string rest = tape;
  for (const char* start : {"-P", "***"}) {
    if (rest.rfind(start, 0) == 0) rest.erase(0, rest.find("\r\n") + 2);
  }
  return rest;
}

SimulatedBurnyControl::SimulatedBurnyControl() {
  char name[256] = {};
  if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
    master_ = slave_ = -1;
    return;
  }
  device_ = name;
  // The control's end passes bytes as they are; the server sets its own
  // end when it opens the line.
  termios raw{};
  tcgetattr(slave_, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave_, TCSANOW, &raw);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

SimulatedBurnyControl::~SimulatedBurnyControl() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

void SimulatedBurnyControl::Send(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      pollfd writable{master_, POLLOUT, 0};
      if (poll(&writable, 1, 1000) <= 0) return;
      continue;
    }
    done += static_cast<std::size_t>(n);
  }
}

std::string SimulatedBurnyControl::Receive(int waitMs) {
  std::string got;
  pollfd readable{master_, POLLIN, 0};
  if (poll(&readable, 1, waitMs) <= 0) return got;
  char buffer[4096];
  ssize_t n;
  while ((n = read(master_, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<std::size_t>(n));
  return got;
}

}  // namespace korv::e2e
