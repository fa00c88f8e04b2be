#include "platform/testing/as_user.h"

#include <cerrno>
#include <stdexcept>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korv::testing {

namespace {
bool RunsAsRoot() { return ::geteuid() == 0; }
}  // namespace

std::filesystem::path MakeSharedFolder(const std::filesystem::path& parent, const std::string& name, mode_t mode) {
  ::chmod(parent.c_str(), 0711);
  const std::filesystem::path folder = parent / name;
  std::filesystem::create_directories(folder);
  bool owned = true;
  if (RunsAsRoot()) {
    for (std::filesystem::path up = folder; up != parent; up = up.parent_path()) {
      owned = ::chown(up.c_str(), 0, kShopGroup) == 0 && owned;
    }
  }
  if (!owned) throw std::runtime_error("cannot give " + folder.string() + " to the shop's group");
  ::chmod(folder.c_str(), mode);
  return folder;
}

std::string AsUser(const OtherUser& user, const std::function<std::string()>& step) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "no child process";
  if (child == 0) {
    ::close(pipeFds[0]);
    std::string out = "cannot become the user";
    if (::setgroups(0, nullptr) == 0 && ::setgid(user.gid) == 0 && ::setuid(user.uid) == 0) {
      ::umask(user.umask);
      out = step();
    }
    const char* at = out.data();
    for (std::size_t left = out.size(); left > 0;) {
      const ssize_t n = ::write(pipeFds[1], at, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      at += n;
      left -= static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string out;
  char buffer[512];
  for (;;) {
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return out;
}

bool CanActAsOtherUsers() {
  static const bool can = RunsAsRoot() && AsUser(kFirstShopUser, [] { return std::string("became"); }) == "became";
  return can;
}

}  // namespace korv::testing
