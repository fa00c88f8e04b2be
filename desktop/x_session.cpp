/*
 * Runs an X server and a window manager as child processes for the life of one object. The
 * constructor starts the server, reads its display number from a pipe and connects to it, and only
 * then starts the window manager, which needs that number. The first step that fails leaves its
 * reason in failure_ and ends the start. The destructor closes the connection and then ends the
 * two programs, the server last.
 */
#include "desktop/x_session.h"

#include <X11/Xatom.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include "platform/testing/program_activity.h"

extern char** environ;

namespace korv::desktop {
namespace {

using Clock = std::chrono::steady_clock;

// Gives the pid, or -1 when the program could not be started. argv and envp only point into the
// strings of args and env, so each list must be complete before its pointers are taken. An empty
// display starts the program without DISPLAY, and a negative displayFd passes no descriptor 3.
pid_t SpawnWithDisplayFd(std::vector<std::string> args, int displayFd, const std::string& display) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.emplace_back(*e);
  }
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (displayFd >= 0) posix_spawn_file_actions_adddup2(&actions, displayFd, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // In a process group of its own, the program does not get an interrupt typed at the terminal,
  // and the destructor is left to end it.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// A pid of 0 or below is skipped, because kill would take it for a group of processes. SIGTERM
// gets three seconds before SIGKILL, and setting pid to -1 makes a second call do nothing.
void EndAndReap(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  auto deadline = Clock::now() + std::chrono::seconds(3);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  pid = -1;
}

}  // namespace

XSession::XSession() {
  if (!StartServer()) return;
  if (!StartWindowManager()) return;
}

XSession::~XSession() {
  // By default Xlib ends the whole process when it finds its connection broken, so this comes
  // before the server is ended.
  if (display_) XCloseDisplay(display_);
  EndAndReap(windowManager_);
  EndAndReap(server_);
}

bool XSession::StartServer() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    failure_ = "no pipe for the X server's display number";
    return false;
  }
  // The server picks a free display number and writes it to fd 3.
  server_ = SpawnWithDisplayFd({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                                "-nolisten", "unix", "-listen", "unix", "+extension", "XTEST", "-noreset"},
                               fds[1], "");
  // With this copy open, the read end would never report end of file when the server ends.
  close(fds[1]);
  if (server_ <= 0) {
    close(fds[0]);
    failure_ = "Xvfb could not be started (is the xvfb package installed?)";
    return false;
  }
  // The number comes once the server listens: a busy machine starts it
  // slowly, so it is waited for as long as the server is at work, and a
  // server that hangs or ends without writing it is told apart.
  std::string number;
  bool complete = false;
  bool closed = false;
  testing::ProgramActivity activity(server_);
  const testing::ProgramsWait end = testing::WaitWhileProgramsWork(
      [&] {
        // A timeout of 0 keeps the condition from blocking, so the wait can go on watching the
        // server. Digits gather in number from call to call: 9, 9 and a line end give the name
        // :99.
        pollfd ready{fds[0], POLLIN, 0};
        while (!complete && !closed && poll(&ready, 1, 0) > 0) {
          char c;
          if (read(fds[0], &c, 1) != 1) {
            closed = true;
          } else if (c == '\n') {
            complete = true;
          } else {
            number += c;
          }
        }
        return complete || closed;
      },
      activity);
  close(fds[0]);
  // Digits without the line end count as a failure, since the number may be cut short.
  if (!complete || number.empty()) {
    activity.Look();
    failure_ = "Xvfb did not report a display number: " +
               (closed ? std::string("it closed its end of the pipe")
                       : testing::DescribeProgramsWait(end) + "\n" + activity.Describe());
    return false;
  }
  name_ = ":" + number;
  display_ = XOpenDisplay(name_.c_str());
  if (!display_) {
    failure_ = "cannot connect to the X server on " + name_;
    return false;
  }
  // A window may close between listing it and asking about it (a message
  // box answered, a program ending): the question then finds nothing, and
  // the tests go on instead of ending in Xlib's default handler.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  return true;
}

// A window manager that follows the EWMH standard sets this property on the root window once it is
// in charge. Without the property the request still succeeds, but with a count of 0, so both are
// tested.
bool XSession::WindowManagerRunning() {
  Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  bool running = XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, XA_WINDOW, &type,
                                    &format, &count, &after, &data) == Success &&
                 count == 1;
  if (data) XFree(data);
  return running;
}

bool XSession::StartWindowManager() {
  windowManager_ = SpawnWithDisplayFd({"openbox", "--sm-disable"}, -1, name_);
  if (windowManager_ <= 0) {
    failure_ = "openbox could not be started (is the openbox package installed?)";
    return false;
  }
  testing::ProgramActivity activity(windowManager_);
  const testing::ProgramsWait end = testing::WaitWhileProgramsWork([&] { return WindowManagerRunning(); }, activity);
  if (end == testing::ProgramsWait::kMet) return true;
  int status = 0;
  // This call reaps the ended process, so the pid is forgotten at once: the destructor must not
  // signal a number the system may have given to another process.
  if (waitpid(windowManager_, &status, WNOHANG) == windowManager_) {
    windowManager_ = -1;
    failure_ = "openbox ended at start-up";
    return false;
  }
  activity.Look();
  failure_ = "openbox did not take the screen: " + testing::DescribeProgramsWait(end) + "\n" + activity.Describe();
  return false;
}

int XSession::ScreenWidth() const { return display_ ? DisplayWidth(display_, DefaultScreen(display_)) : 0; }
int XSession::ScreenHeight() const { return display_ ? DisplayHeight(display_, DefaultScreen(display_)) : 0; }

}  // namespace korv::desktop
