#include "platform/fs/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korv {
namespace {

void SetError(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void SyncFolder(const std::filesystem::path& folder) {
  int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

}  // namespace

TempFile CreateUniqueTempFile(const std::filesystem::path& folder, std::string_view prefix,
                              std::string* error) {
  TempFile out;
  std::string pattern = (folder / (std::string(prefix) + "XXXXXX")).string();
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    SetError(error, "cannot create a temporary file in " + folder.string());
    return out;
  }
  ::fchmod(fd, 0644);
  out.fd = fd;
  out.path = pattern;
  return out;
}

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::string* error) {
  std::filesystem::path folder = target.parent_path();
  TempFile temp = CreateUniqueTempFile(folder.empty() ? "." : folder,
                                       "." + target.filename().string() + ".tmp", error);
  if (temp.fd < 0) return false;
  // Keep the permissions of the file being replaced.
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) ::fchmod(temp.fd, st.st_mode & 07777);
  bool ok = WriteAll(temp.fd, bytes);
  if (!ok) SetError(error, "cannot write " + temp.path.string());
  if (ok && ::fsync(temp.fd) != 0) {
    SetError(error, "cannot flush " + temp.path.string());
    ok = false;
  }
  if (::close(temp.fd) != 0 && ok) {
    SetError(error, "cannot close " + temp.path.string());
    ok = false;
  }
  if (ok && ::rename(temp.path.c_str(), target.c_str()) != 0) {
    SetError(error, "cannot replace " + target.string());
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.path.c_str());
    return false;
  }
  SyncFolder(folder);
  return true;
}

}  // namespace korv
