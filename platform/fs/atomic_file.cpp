#include "platform/fs/atomic_file.h"

#include "platform/fs/write_faults.h"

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
    ssize_t n = WriteStepProceeds(WriteStep::kWrite) ? ::write(fd, bytes.data(), bytes.size()) : -1;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Makes the rename durable. A folder that cannot be opened for reading or a
// file system that cannot flush folders (EINVAL) is not an error; a folder
// flush that fails on the disk is, because the old file may come back.
bool SyncFolder(const std::filesystem::path& folder) {
  int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return true;
  bool ok = WriteStepProceeds(WriteStep::kSyncFolder) && ::fsync(dir) == 0;
  if (!ok && errno == EINVAL) ok = true;
  int saved = errno;
  ::close(dir);
  errno = saved;
  return ok;
}

}  // namespace

TempFile CreateUniqueTempFile(const std::filesystem::path& folder, std::string_view prefix,
                              std::string* error) {
  TempFile out;
  std::string pattern = (folder / (std::string(prefix) + "XXXXXX")).string();
  int fd = WriteStepProceeds(WriteStep::kCreate) ? ::mkostemp(pattern.data(), O_CLOEXEC) : -1;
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
  if (ok && (!WriteStepProceeds(WriteStep::kSync) || ::fsync(temp.fd) != 0)) {
    SetError(error, "cannot flush " + temp.path.string());
    ok = false;
  }
  // An injected close failure still closes the descriptor, so it leaks nothing.
  if (ok && !WriteStepProceeds(WriteStep::kClose)) {
    SetError(error, "cannot close " + temp.path.string());
    ok = false;
  }
  if (::close(temp.fd) != 0 && ok) {
    SetError(error, "cannot close " + temp.path.string());
    ok = false;
  }
  if (ok && (!WriteStepProceeds(WriteStep::kRename) || ::rename(temp.path.c_str(), target.c_str()) != 0)) {
    SetError(error, "cannot replace " + target.string());
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.path.c_str());
    return false;
  }
  if (!SyncFolder(folder)) {
    // The new bytes are in place but may not survive a power loss.
    SetError(error, "cannot flush the folder of " + target.string());
    return false;
  }
  return true;
}

}  // namespace korv
