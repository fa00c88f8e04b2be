#include "platform/fs/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/fs/write_protection.h"

namespace korv {

bool IsRegularFileNow(const std::filesystem::path& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

RegularDescriptorOpen OpenRegularDescriptor(const std::filesystem::path& path, int flags, unsigned createMode) {
  RegularDescriptorOpen result;
  // What is there is looked at first, so no device there is opened. A path
  // the look does not find is still opened: the open tells why it fails
  // (a process out of descriptors is told as such, not as a missing file),
  // and the look on its descriptor below still refuses what is no file.
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    result.notRegular = true;
    return result;
  }
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, static_cast<mode_t>(createMode));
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
  // A regular file reads the same either way; the descriptor is an ordinary
  // blocking one from here on.
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  result.fd = fd;
  return result;
}

RegularDescriptorOpen OpenRegularForWriting(const std::filesystem::path& path, int flags, unsigned createMode) {
  if (IsWriteProtected(path)) {
    RegularDescriptorOpen refused;
    refused.error = EACCES;
    return refused;
  }
  return OpenRegularDescriptor(path, flags, createMode);
}

namespace {

RegularFileOpen AsStream(const RegularDescriptorOpen& opened, const char* mode) {
  RegularFileOpen result;
  result.error = opened.error;
  result.notRegular = opened.notRegular;
  if (!opened) return result;
  result.file = ::fdopen(opened.fd, mode);
  if (!result.file) {
    result.error = errno;
    ::close(opened.fd);
  }
  return result;
}

}  // namespace

RegularFileOpen OpenRegularFile(const std::filesystem::path& path) {
  return AsStream(OpenRegularDescriptor(path, O_RDONLY), "rb");
}

RegularFileOpen OpenRegularFileForWriting(const std::filesystem::path& path, const char* mode) {
  const std::string_view how = mode;
  const int flags = how == "r+b" ? O_RDWR : how == "ab" ? O_WRONLY | O_CREAT | O_APPEND : O_WRONLY | O_CREAT | O_TRUNC;
  return AsStream(OpenRegularForWriting(path, flags), mode);
}

}  // namespace korv
