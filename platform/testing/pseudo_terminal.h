#pragma once
// A pseudo-terminal pair standing in for a serial device in tests: the
// Windows directory is pointed at a private folder whose drive map names the
// pair's device as COMn, so code that opens COMn writes to the pair, and the
// test reads the far end.
#include <filesystem>
#include <string>

#include "platform/testing/pty_pair.h"
#include "platform/testing/scratch_install.h"

namespace korv::testing {

class PseudoTerminal {
 public:
  // Maps COM`port` to a new pair; check ok() before use.
  explicit PseudoTerminal(int port);
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool ok() const { return master_ >= 0; }
  std::filesystem::path windowsDirectory() const { return install_.windowsDir(); }
  // Everything the device side has sent so far, waiting up to `ms` for the
  // first bytes and taking what follows without a pause.
  std::string ReadAvailable(int ms = 2000);

 private:
  ScratchInstall install_{""};
  int master_ = -1;
};

// For a whole installation copied by the test (a demo): a new pair whose
// device is named COM`port` on a line added to the drive map in
// `windowsDir`, so that a program that opens COM`port` gets a line of the
// test's own, whatever holds the machine's own port. The master end is the
// caller's to close; -1 when no pair could be made.
PtyPair MapComPortToNewPty(const std::filesystem::path& windowsDir, int port);
// The same for a device the test made itself.
void MapComPort(const std::filesystem::path& windowsDir, int port, const std::string& device);

}  // namespace korv::testing
