#pragma once
// A new pseudo-terminal pair for a test's or a fuzz target's simulated
// serial device: the master end, open and non-blocking, for the test to
// play the machine on, and the name of the device the far end opens, for
// the drive map's COMn. Header-only, so programs without the test library
// make their pairs the same way.
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace korv::testing {

struct PtyPair {
  int master = -1;  // -1: no pair could be made
  std::string device;
};

inline PtyPair OpenPtyPair() {
  PtyPair pair;
  const int fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return pair;
  const char* name = nullptr;
  if (grantpt(fd) != 0 || unlockpt(fd) != 0 || (name = ptsname(fd)) == nullptr) {
    close(fd);
    return pair;
  }
  pair.master = fd;
  pair.device = name;
  return pair;
}

// The program under test has opened the far end and set it up: a
// pseudo-terminal starts in canonical mode, which no serial setting of the
// DNC server keeps.
inline bool PtyLineIsRaw(const std::string& device) {
  const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  termios tio{};
  const bool raw = tcgetattr(fd, &tio) == 0 && (tio.c_lflag & ICANON) == 0;
  close(fd);
  return raw;
}

}  // namespace korv::testing
