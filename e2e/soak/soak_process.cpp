/*
 * Lets a child inherit its output files by pointing this process's own standard output and error
 * at them while it is started, then putting them back. AppendStacks goes the same way to have gdb
 * write into the file it is given. Descriptors belong to the whole process, so what another thread
 * prints during a start goes to those files too.
 */
#include "e2e/soak/soak_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace korv::soak {

namespace {

// Points descriptor `target` at `file` for as long as the object lives,
// then back at what it was.
class Redirect {
 public:
  Redirect(int target, const std::filesystem::path& file) : target_(target) {
    if (file.empty()) return;
    const int opened = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (opened < 0) return;
    // The copy is numbered 3 or above, clear of the standard streams, and closes on exec, so the
    // child gets the file but not the old stream.
    saved_ = fcntl(target, F_DUPFD_CLOEXEC, 3);
    if (saved_ < 0 || dup2(opened, target) < 0) {
      if (saved_ >= 0) close(saved_);
      saved_ = -1;
    }
    close(opened);
  }
  ~Redirect() {
    if (saved_ < 0) return;
    dup2(saved_, target_);
    close(saved_);
  }
  Redirect(const Redirect&) = delete;
  Redirect& operator=(const Redirect&) = delete;

 private:
  int target_;
  int saved_ = -1;
};

}  // namespace

std::optional<ChildProcess> StartWithOutputTo(const std::filesystem::path& program,
                                              const std::vector<std::string>& arguments,
                                              const std::filesystem::path& output,
                                              const std::filesystem::path& errors, std::string* error) {
  Redirect out(STDOUT_FILENO, output);
  Redirect err(STDERR_FILENO, errors);
  return StartProgram(program, arguments, error);
}

bool AppendStacks(int pid, const std::filesystem::path& file) {
  std::string why;
  const std::optional<std::filesystem::path> debugger = FindProgram("/usr/bin/gdb", &why);
  if (!debugger) return false;
  // With -batch gdb leaves after the backtrace and lets go of the process, which then runs on;
  // that matters when pid is this very process.
  std::optional<ChildProcess> gdb =
      StartWithOutputTo(*debugger, {"-batch", "-nx", "-p", std::to_string(pid), "-ex", "thread apply all bt"}, file,
                        file, &why);
  if (!gdb) return false;
  const WaitResult done = WaitForProgram(*gdb, 60000, true);
  return done.status == WaitStatus::kExited && done.exitCode == 0;
}

std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace korv::soak
