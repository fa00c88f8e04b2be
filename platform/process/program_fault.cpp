#include "platform/process/program_fault.h"

#include <unistd.h>

#include <cerrno>

namespace korv {
namespace {

ProgramFaultWatch* installed = nullptr;

void WriteStandardError(const std::string& text) {
  const std::string line = "Program fault: " + text + "\n";
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A full or closed standard error leaves the report nowhere else to go.
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

void ReportProgramFault(const std::string& text) {
  if (installed) {
    installed->Take(text);
  } else {
    WriteStandardError(text);
  }
}

ProgramFaultWatch::ProgramFaultWatch() : previous_(installed) { installed = this; }

ProgramFaultWatch::~ProgramFaultWatch() { installed = previous_; }

}  // namespace korv
