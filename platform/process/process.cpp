#include "platform/process/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/clock/clock.h"
#include "platform/events/event_loop.h"
#include "platform/module/module.h"
#include "platform/text/ansi_case.h"
#include "platform/text/blanks.h"

extern char** environ;

namespace korv {

namespace {

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

bool IsExecutableFile(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
}

// A system tool (xdg-open, the user's editor) by its name on PATH.
std::optional<std::filesystem::path> FindOnPath(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) {
    if (name[0] == '/' && IsExecutableFile(name)) return std::filesystem::path(name);
    return std::nullopt;
  }
  const char* path = std::getenv("PATH");
  std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    // An empty or relative PATH entry would mean the working folder.
    if (!dir.empty() && dir[0] == '/') {
      std::filesystem::path candidate = std::filesystem::path(dir) / name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

WaitResult Decode(int status) {
  WaitResult result;
  if (WIFEXITED(status)) {
    result.status = WaitStatus::kExited;
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.status = WaitStatus::kSignalled;
    result.signal = WTERMSIG(status);
  }
  return result;
}

// Waits for the child to end, at most until `deadline` (none: for ever).
// True when it has ended (not yet reaped).
bool AwaitEnd(pid_t pid, std::optional<std::int64_t> deadline) {
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  for (;;) {
    int waitMs = -1;
    if (deadline) {
      const std::int64_t left = *deadline - RealSteadyMs();
      waitMs = left > 0 ? static_cast<int>(left) : 0;
    }
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
      if (pidfd >= 0) close(pidfd);
      return true;
    }
    if (waitMs == 0) break;
    if (pidfd >= 0) {
      pollfd p{pidfd, POLLIN, 0};
      int ready = poll(&p, 1, waitMs);
      if (ready < 0 && errno != EINTR) break;
    } else {
      // Kernels without process descriptors: look again shortly.
      int step = waitMs < 0 || waitMs > 10 ? 10 : waitMs;
      timespec pause{0, step * 1000000L};
      nanosleep(&pause, nullptr);
    }
  }
  if (pidfd >= 0) close(pidfd);
  return false;
}

}  // namespace

std::optional<ChildProcess> StartProgram(const std::filesystem::path& program,
                                         const std::vector<std::string>& arguments, std::string* error,
                                         StartWindow window) {
  if (!program.is_absolute()) {
    Fail(error, program.string() + ": a program is started by its full path");
    return std::nullopt;
  }
  std::vector<std::string> words;
  words.push_back(program.string());
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with default signal handling and nothing blocked,
  // whatever this program changed for itself.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // The child's environment: ours, with the start window's request set or
  // removed, so a request meant for this program is not passed on.
  const std::string prefix = std::string(kStartWindowVariable) + "=";
  std::vector<std::string> request;
  if (window == StartWindow::kMaximizedFocus) request.push_back(prefix + "maximized");
  std::vector<char*> envp;
  for (char** e = environ; e && *e; ++e) {
    if (std::string_view(*e).substr(0, prefix.size()) != prefix) envp.push_back(*e);
  }
  for (std::string& r : request) envp.push_back(r.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, program.c_str(), nullptr, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    Fail(error, program.string() + ": " + std::strerror(rc));
    return std::nullopt;
  }
  return ChildProcess{pid};
}

WaitResult WaitForProgram(ChildProcess& child, int timeoutMs, bool killOnTimeout) {
  if (!child.running()) return WaitResult{};
  std::optional<std::int64_t> deadline;
  if (timeoutMs >= 0) deadline = RealSteadyMs() + timeoutMs;
  if (!AwaitEnd(child.pid, deadline)) {
    WaitResult result;
    result.status = WaitStatus::kTimedOut;
    if (killOnTimeout) {
      kill(child.pid, SIGKILL);
      int status = 0;
      while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
      }
      result.killed = true;
      child.pid = -1;
    }
    return result;
  }
  int status = 0;
  pid_t r;
  while ((r = waitpid(child.pid, &status, 0)) < 0 && errno == EINTR) {
  }
  child.pid = -1;
  if (r < 0) return WaitResult{};
  return Decode(status);
}

void DetachProgram(ChildProcess& child) {
  if (child.running()) {
    // A thread of its own waits for this one program, whenever it ends;
    // waiting for one process id leaves every other child to its waiter.
    pid_t pid = child.pid;
    std::thread([pid] {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  }
  child.pid = -1;
}

std::optional<std::filesystem::path> FindProgram(std::string_view configuredName, std::string* error) {
  std::string name(TrimBlanks(configuredName, kSpacesAndTabs));
  if (!name.empty() && name[0] == '/') {
    if (name.find("/../") != std::string::npos || !IsExecutableFile(name)) {
      Fail(error, name + ": no such program");
      return std::nullopt;
    }
    return std::filesystem::path(name);
  }
  // The file name of the configured path: after its last folder separator
  // or, for "c:jorrel.exe", after the drive.
  size_t cut = name.find_last_of("\\/:");
  std::string base = LowerAscii(cut == std::string::npos ? name : name.substr(cut + 1));
  if (base.size() > 4 && base.compare(base.size() - 4, 4, ".exe") == 0) base.resize(base.size() - 4);
  if (base.empty() || base == "." || base == ".." || base.find_first_of(" \t") != std::string::npos) {
    Fail(error, "'" + std::string(configuredName) + "' names no program");
    return std::nullopt;
  }
  std::filesystem::path path = InstallFolder() / base;
  if (!IsExecutableFile(path)) {
    Fail(error, path.string() + ": no such program");
    return std::nullopt;
  }
  return path;
}

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (char c : commandLine) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

namespace {

bool Detached(std::optional<ChildProcess> child) {
  if (!child) return false;
  DetachProgram(*child);
  return true;
}

constexpr const char* kDesktopOpener = "xdg-open";

std::optional<ChildProcess> StartViewer(const std::filesystem::path& file, std::string* error,
                                        std::string* started = nullptr) {
  std::optional<std::filesystem::path> opener = FindOnPath(kDesktopOpener);
  if (!opener) {
    Fail(error, "no desktop opener (xdg-open) is installed");
    return std::nullopt;
  }
  if (started) *started = kDesktopOpener;
  return StartProgram(*opener, {file.string()}, error);
}

// `started` learns the name of the program that was started.
std::optional<ChildProcess> StartTextEditor(const std::filesystem::path& file, std::string* error,
                                            std::string* started = nullptr) {
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    // The variable may carry options ("gedit --new-window"); its words are
    // the argument list, the file is the last argument.
    std::vector<std::string> words = SplitCommandLine(value);
    if (words.empty()) continue;
    std::optional<std::filesystem::path> editor = FindOnPath(words[0]);
    if (!editor) continue;
    std::vector<std::string> arguments(words.begin() + 1, words.end());
    arguments.push_back(file.string());
    if (started) *started = words[0];
    return StartProgram(*editor, arguments, error);
  }
  return StartViewer(file, error, started);
}

// How long an opener is watched for a failure, and how often looked at:
// one that fails (no program for the file) does so at once; one still
// running then has shown the file.
constexpr int kOpenerWatchMs = 5000;
constexpr int kOpenerLookMs = 100;

std::string EndOf(const std::string& program, const WaitResult& result) {
  if (result.status != WaitStatus::kExited) return program + " ended by signal " + std::to_string(result.signal);
  std::string text = program + " ended with exit code " + std::to_string(result.exitCode);
  // The desktop opener's documented codes for "nothing here opens it".
  if (program == kDesktopOpener && (result.exitCode == 3 || result.exitCode == 4)) {
    text += ": no program on this desktop opens the file";
  }
  return text;
}

}  // namespace

bool OpenInViewer(const std::filesystem::path& file, std::string* error) { return Detached(StartViewer(file, error)); }

bool OpenInTextEditor(const std::filesystem::path& file, std::string* error) {
  return Detached(StartTextEditor(file, error));
}

void OpenInTextEditor(const std::filesystem::path& file, EventLoop& loop,
                      std::function<void(const std::string& why)> onFailure) {
  std::string error, started;
  std::optional<ChildProcess> opener = StartTextEditor(file, &error, &started);
  if (!opener) {
    onFailure(error);
    return;
  }
  struct Watch {
    ChildProcess child;
    std::string program;
    TimerId timer = 0;
    int looks = 0;
  };
  auto watch = std::make_shared<Watch>();
  watch->child = *opener;
  watch->program = std::filesystem::path(started).filename().string();
  watch->timer = loop.AddTimer(kOpenerLookMs, true, [watch, &loop, onFailure = std::move(onFailure)] {
    WaitResult result = WaitForProgram(watch->child, 0, false);
    if (result.status == WaitStatus::kTimedOut) {
      if (++watch->looks * kOpenerLookMs < kOpenerWatchMs) return;
      DetachProgram(watch->child);
    } else if (result.status != WaitStatus::kExited || result.exitCode != 0) {
      onFailure(EndOf(watch->program, result));
    }
    loop.RemoveTimer(watch->timer);
  });
}

}  // namespace korv
