#include "platform/fs/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace korv {

bool IsRegularFileNow(const std::filesystem::path& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

RegularFileOpen OpenRegularFile(const std::filesystem::path& path) {
  RegularFileOpen result;
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) {
    result.error = errno;
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    result.notRegular = true;
    return result;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  // Replaced between the look and the open.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    result.notRegular = true;
    return result;
  }
  // A regular file reads the same either way; the stream is an ordinary
  // blocking one from here on.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  result.file = ::fdopen(fd, "rb");
  if (!result.file) {
    result.error = errno;
    ::close(fd);
  }
  return result;
}

}  // namespace korv
