#include "platform/fs/atomic_file.h"

#include "platform/fs/write_faults.h"

#include <cerrno>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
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

constexpr size_t kUniqueSuffixLength = 6;  // the XXXXXX of mkostemp

std::string TempPrefixFor(const std::filesystem::path& target) {
  return "." + target.filename().string() + ".tmp";
}

bool SamePathAndFile(const std::string& path, int fd) {
  struct stat byPath, byFd;
  return ::lstat(path.c_str(), &byPath) == 0 && ::fstat(fd, &byFd) == 0 && byPath.st_dev == byFd.st_dev &&
         byPath.st_ino == byFd.st_ino;
}

// A writer killed between creating its temporary file and renaming it leaves
// the file beside the target for good. Each temporary file is locked by its
// writer for as long as the writer lives, so one whose lock can be taken at
// once belongs to a writer that is gone; one still being filled is kept.
void RemoveStaleTempFiles(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  const std::string prefix = TempPrefixFor(target);
  std::error_code ec;
  std::vector<std::filesystem::path> stale;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() == prefix.size() + kUniqueSuffixLength && name.compare(0, prefix.size(), prefix) == 0)
      stale.push_back(it->path());
  }
  for (const auto& path : stale) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && SamePathAndFile(path.string(), fd)) ::unlink(path.c_str());
    ::close(fd);
  }
}

}  // namespace

TempFile CreateUniqueTempFile(const std::filesystem::path& folder, std::string_view prefix,
                              std::string* error) {
  TempFile out;
  if (!WriteStepProceeds(WriteStep::kCreate)) {
    SetError(error, "cannot create a temporary file in " + folder.string());
    return out;
  }
  // Locked while its writer lives (see RemoveStaleTempFiles). Another
  // writer's clean-up may open the new file before it is locked here; it then
  // holds the lock or has removed the file, and a fresh name is taken.
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string pattern = (folder / (std::string(prefix) + "XXXXXX")).string();
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) break;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && SamePathAndFile(pattern, fd)) {
      ::fchmod(fd, 0644);
      out.fd = fd;
      out.path = pattern;
      return out;
    }
    ::close(fd);
    errno = EBUSY;
  }
  SetError(error, "cannot create a temporary file in " + folder.string());
  return out;
}

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::string* error) {
  std::filesystem::path folder = target.parent_path();
  RemoveStaleTempFiles(target);
  TempFile temp = CreateUniqueTempFile(folder.empty() ? "." : folder, TempPrefixFor(target), error);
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
