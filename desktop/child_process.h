#pragma once
// Programs the desktop tests start: started with an argument list and an
// environment of their own (never through a shell), their output kept in a
// file for the failure message, ended and reaped by the test.
#include <sys/types.h>

#include <string>
#include <vector>

namespace korv::desktop {

class ChildProcess {
 public:
  // `environment` entries are "NAME=value" added to (or replacing those of)
  // the test's own environment. Output goes to `logPath` when not empty; the
  // program runs in `workingDir` when not empty.
  ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
               const std::string& logPath = {}, const std::string& workingDir = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // True while the process has not ended (reaps it when it has).
  bool Running();
  // The exit status once ended (-1 while running or when killed).
  int ExitCode() const { return exitCode_; }
  // The signal that ended the process (0 while running or when it exited).
  int Signal() const { return signal_; }
  // Waits up to `milliseconds` for the process to end by itself.
  bool WaitForExit(int milliseconds);
  // Asks the process to end (SIGTERM), then forces it after a grace time.
  void Stop();
  // The output written so far.
  std::string Output() const;

 private:
  pid_t pid_ = -1;
  int exitCode_ = -1;
  int signal_ = 0;
  bool ended_ = false;
  std::string logPath_;
};

// Runs a program to its end and returns its exit code (-1 when it could not
// start or was killed); its standard output is appended to `output`. It
// runs in `workingDir` when not empty.
int RunToEnd(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
             std::string* output, const std::string& workingDir = {});

}  // namespace korv::desktop
