#include "platform/fs/private_temp_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace korv {

std::filesystem::path PrivateTempFile::Folder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

bool PrivateTempFile::Create(std::string_view prefix, std::string* error) {
  Close();
  const std::filesystem::path folder = Folder();
  std::string pattern = (folder / (std::string(prefix) + "XXXXXX")).string();
  // mkostemp makes the file with mode 0600 and never opens one that exists.
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    if (error != nullptr) *error = std::string("cannot create a file in ") + folder.string() + ": " + std::strerror(errno);
    return false;
  }
  fd_ = fd;
  path_ = pattern;
  return true;
}

bool PrivateTempFile::Write(const void* data, std::size_t size, std::string* error) {
  if (fd_ < 0) {
    if (error != nullptr) *error = "the file is not open";
    return false;
  }
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd_, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error != nullptr) *error = std::strerror(errno);
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void PrivateTempFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace korv
