/*
 * Launches child programs through posix_spawnp and collects their output and exit status. Both
 * ways in share Spawn: ChildProcess gives it a log file and returns at once, while RunToEnd gives
 * it a pipe and blocks until the program is done. A ChildProcess is reaped only inside Running,
 * which WaitForExit and Stop poll, so the exit code and signal keep their initial values until one
 * of these has seen the end.
 */
#include "desktop/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace korv::desktop {
namespace {

std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> merged;
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const std::string& x : extra) replaced = replaced || nameOf(x) == nameOf(entry);
    // Names are compared whole: an extra "HOME=/x" drops the inherited "HOME=/root" but keeps
    // "HOMEDIR=/y".
    if (!replaced) merged.push_back(entry);
  }
  merged.insert(merged.end(), extra.begin(), extra.end());
  return merged;
}

// The pointers lead into `texts`, which must outlive them and stay unchanged; the closing null
// marks the end of the list for the spawn call.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  return pointers;
}

pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, int outFd,
            const std::string& workingDir = {}) {
  std::vector<std::string> args = arguments;
  std::vector<std::string> env = MergedEnvironment(environment);
  std::vector<char*> argv = Pointers(args);
  std::vector<char*> envp = Pointers(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (outFd >= 0) {
    // The duplicates on 1 and 2 lose the close-on-exec flag, so they survive into the program
    // while `outFd` itself does not. With a negative `outFd` the program inherits the caller's
    // output.
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, outFd, 2);
  }
  if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
  // Its own process group, so ending it cannot reach the test.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  // A program named without a folder is looked for on the PATH, as a
  // shell finds it.
  if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                           const std::string& logPath, const std::string& workingDir)
    : logPath_(logPath) {
  int fd = logPath.empty() ? open("/dev/null", O_WRONLY | O_CLOEXEC)
                           : open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  pid_ = Spawn(arguments, environment, fd, workingDir);
  if (fd >= 0) close(fd);
}

ChildProcess::~ChildProcess() { Stop(); }

bool ChildProcess::Running() {
  if (pid_ <= 0 || ended_) return false;
  int status = 0;
  pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == pid_) {
    // Once reaped, the id may be given to another process, so `ended_` keeps later calls from
    // waiting on it or signalling it.
    ended_ = true;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return false;
  }
  return done == 0;
}

bool ChildProcess::WaitForExit(int milliseconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  // The state is checked before the deadline, so even a wait of 0 ms notices a process that has
  // already ended.
  while (Running()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void ChildProcess::Stop() {
  if (!Running()) return;
  kill(pid_, SIGTERM);
  if (WaitForExit(3000)) return;
  kill(pid_, SIGKILL);
  // SIGKILL still leaves a zombie until this wait reaps it.
  WaitForExit(3000);
}

std::string ChildProcess::Output() const {
  if (logPath_.empty()) return {};
  std::ifstream in(logPath_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int RunToEnd(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
             std::string* output, const std::string& workingDir) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  pid_t pid = Spawn(arguments, environment, fds[1], workingDir);
  // While this copy of the write end stayed open, the read loop would never see the end of the
  // output.
  close(fds[1]);
  char buffer[4096];
  ssize_t n;
  // Draining the pipe before waitpid keeps a program with much output from blocking on a full
  // pipe.
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
    if (output) output->append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  if (pid <= 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace korv::desktop
