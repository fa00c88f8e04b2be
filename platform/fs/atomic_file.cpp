#include "platform/fs/atomic_file.h"

#include "platform/fs/drive_place.h"
#include "platform/fs/new_file_rights.h"
#include "platform/fs/regular_file.h"
#include "platform/fs/side_file_name.h"
#include "platform/fs/write_faults.h"
#include "platform/fs/write_protection.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korv {
namespace {

void SetError(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
}

constexpr size_t kUniqueSuffixLength = 6;  // the XXXXXX of mkostemp

std::string NumberedName(std::string_view prefix, int number) {
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "%06d", number);
  return std::string(prefix) + suffix;
}

bool SamePathAndFile(const std::string& path, int fd) {
  struct stat byPath, byFd;
  return StatBeneathDrive(path, &byPath, LastLink::Keep) == 0 && ::fstat(fd, &byFd) == 0 && byPath.st_dev == byFd.st_dev &&
         byPath.st_ino == byFd.st_ino;
}

// A writer killed between creating its temporary file and renaming it leaves
// the file beside the target for good. Each temporary file is locked by its
// writer for as long as the writer lives, so one whose lock can be taken at
// once belongs to a writer that is gone; one still being filled is kept.
void RemoveIfStale(const std::string& path) {
  int fd = OpenBeneathDrive(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && SamePathAndFile(path, fd)) UnlinkBeneathDrive(path);
  ::close(fd);
}

bool IsNumberedSuffix(std::string_view suffix) {
  if (suffix.size() != kUniqueSuffixLength) return false;
  for (char c : suffix) {
    if (c < '0' || c > '9') return false;
  }
  int number = 0;
  for (char c : suffix) number = number * 10 + (c - '0');
  return number < kNumberedTempNames;
}

// Temporary files whose names were made at random are found only by listing
// their folder. Each folder is listed once per process; what the listing
// found is kept here, by folder, until the writer of its target has run.
class RandomNamedLeftovers {
 public:
  std::vector<std::string> TakeFor(const std::filesystem::path& folder, std::string_view prefix) {
    std::lock_guard<std::mutex> hold(mutex_);
    auto [at, listedNow] = byFolder_.try_emplace(folder.string());
    if (listedNow) at->second = List(folder);
    std::vector<std::string> taken;
    std::vector<std::string>& names = at->second;
    for (auto it = names.begin(); it != names.end();) {
      if (IsTempNameOf(*it, prefix)) {
        taken.push_back((folder / *it).string());
        it = names.erase(it);
      } else {
        ++it;
      }
    }
    return taken;
  }

 private:
  // Names that look like a temporary file's with a suffix that is not one
  // of the numbered ones.
  static std::vector<std::string> List(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    DIR* dir = OpenFolderListing(folder);
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
      std::string_view name = entry->d_name;
      if (name.size() <= kUniqueSuffixLength + 5 || name[0] != '.') continue;
      std::string_view head = name.substr(0, name.size() - kUniqueSuffixLength);
      if (head.substr(head.size() - 4) != ".tmp" || IsNumberedSuffix(name.substr(head.size()))) continue;
      names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
  }

  std::mutex mutex_;
  std::map<std::string, std::vector<std::string>> byFolder_;
};

RandomNamedLeftovers& Leftovers() {
  static RandomNamedLeftovers leftovers;
  return leftovers;
}

std::filesystem::path FolderOf(const std::filesystem::path& target) {
  return target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
}

// The new file, locked and given its folder's rights; false when it cannot
// be ours (see the caller).
bool TakeNewFile(int fd, const std::string& path, TempFile& out) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && SamePathAndFile(path, fd)) {
    GiveNewFileItsRights(fd, FolderOf(path));
    out.fd = fd;
    out.path = path;
    return true;
  }
  ::close(fd);
  errno = EBUSY;
  return false;
}

// A target marked read-only is not replaced (the rename would not ask):
// EACCES, as an open for writing would fail. Nor is one where a link or
// anything else than a plain file stands: the rename would put the new
// file in place of the link, and this user's program would have been made
// to write where another user chose; it is told, and left as it is.
bool RefusedTarget(const std::filesystem::path& target, std::string* error) {
  struct stat st;
  const int looked = StatBeneathDrive(target, &st, LastLink::Keep);
  // A link on the way that leads off the drive.
  if (looked != 0 && errno == EXDEV) {
    if (error) *error = target.string() + ": " + LinkOrNotAFileCause(target);
    return true;
  }
  if (looked == 0 && !S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : S_ISLNK(st.st_mode) ? ELOOP : EINVAL;
    if (error) *error = target.string() + ": " + LinkOrNotAFileCause(target);
    return true;
  }
  if (!IsWriteProtected(target)) return false;
  errno = EACCES;
  SetError(error, "cannot replace " + target.string());
  return true;
}

}  // namespace

std::string UnconfirmedWriteText(std::string_view file, int cause) {
  return std::string(file) + " was written, but the drive reported an error after it: " + std::strerror(cause);
}

std::string TempPrefixFor(const std::filesystem::path& target) {
  return SideFileName(target, ".tmp", kUniqueSuffixLength);
}

bool IsTempNameOf(std::string_view fileName, std::string_view prefix) {
  return fileName.size() == prefix.size() + kUniqueSuffixLength && fileName.substr(0, prefix.size()) == prefix;
}

TempFile CreateUniqueTempFile(const std::filesystem::path& folder, std::string_view prefix, std::string* error) {
  TempFile out;
  if (!WriteStepProceeds(WriteStep::kCreate)) {
    SetError(error, "cannot create a temporary file in " + folder.string());
    return out;
  }
  // Locked while its writer lives (see RemoveIfStale). Another writer's
  // clean-up may open the new file before it is locked here; it then holds
  // the lock or has removed the file, and the next name is taken.
  bool folderTakesFiles = true;
  for (int number = 0; number < kNumberedTempNames; ++number) {
    const std::string path = (folder / NumberedName(prefix, number)).string();
    int fd = OpenBeneathDrive(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      folderTakesFiles = false;
      break;
    }
    if (TakeNewFile(fd, path, out)) return out;
  }
  for (int attempt = 0; folderTakesFiles && attempt < 8; ++attempt) {
    std::string pattern = (folder / (std::string(prefix) + "XXXXXX")).string();
    int fd = MakeUniqueFileBeneathDrive(pattern, O_CLOEXEC);
    if (fd < 0) break;
    if (TakeNewFile(fd, pattern, out)) return out;
  }
  SetError(error, "cannot create a temporary file in " + folder.string());
  return out;
}

TempFile CreateTempFileFor(const std::filesystem::path& target, std::string* error) {
  if (RefusedTarget(target, error)) return {};
  TempFile temp = CreateUniqueTempFile(FolderOf(target), TempPrefixFor(target), error);
  // The file it is to replace keeps its rights. Looked at without following
  // a link: what stood there was a plain file a moment ago, and is checked
  // again before the rename.
  struct stat replaced;
  if (temp.fd >= 0 && StatBeneathDrive(target, &replaced, LastLink::Keep) == 0 && S_ISREG(replaced.st_mode)) {
    GiveReplacementItsRights(temp.fd, replaced);
  }
  return temp;
}

void RemoveStaleTempFiles(const std::filesystem::path& target) {
  const std::filesystem::path folder = FolderOf(target);
  const std::string prefix = TempPrefixFor(target);
  for (int number = 0; number < kNumberedTempNames; ++number) RemoveIfStale((folder / NumberedName(prefix, number)).string());
  for (const std::string& path : Leftovers().TakeFor(folder, prefix)) RemoveIfStale(path);
}

bool SyncFolder(const std::filesystem::path& folder) {
  int dir = OpenBeneathDrive(folder.empty() ? std::filesystem::path(".") : folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return true;
  bool ok = WriteStepProceeds(WriteStep::kSyncFolder) && ::fsync(dir) == 0;
  if (!ok && errno == EINVAL) ok = true;
  int saved = errno;
  ::close(dir);
  errno = saved;
  return ok;
}

bool WriteAllToFile(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = WriteStepProceeds(WriteStep::kWrite) ? WriteToDrive(fd, bytes.data(), bytes.size()) : -1;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void RemoveStaleTempFilesIn(const std::filesystem::path& folder) {
  DIR* dir = OpenFolderListing(folder);
  if (!dir) return;
  std::vector<std::string> found;
  while (const dirent* entry = ::readdir(dir)) {
    // "." + a target's name + ".tmp" + six characters, whatever the target.
    std::string_view name = entry->d_name;
    if (name.size() <= kUniqueSuffixLength + 5 || name[0] != '.') continue;
    if (name.substr(name.size() - kUniqueSuffixLength - 4, 4) == ".tmp") found.emplace_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : found) RemoveIfStale((folder / name).string());
}

TempFile WriteFlushedTempFile(const std::filesystem::path& target, std::string_view bytes, std::string* error) {
  RemoveStaleTempFiles(target);
  TempFile temp = CreateTempFileFor(target, error);
  if (temp.fd < 0) return temp;
  if (!WriteAllToFile(temp.fd, bytes)) {
    SetError(error, "cannot write " + temp.path.string());
    DiscardTempFile(temp);
    return temp;
  }
  if (!WriteStepProceeds(WriteStep::kSync) || ::fsync(temp.fd) != 0) {
    SetError(error, "cannot flush " + temp.path.string());
    DiscardTempFile(temp);
  }
  return temp;
}

FileWrite WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::string* error) {
  TempFile temp = WriteFlushedTempFile(target, bytes, error);
  if (temp.fd < 0) return {};
  return PlaceFlushedTempFile(temp, target, error);
}

FileWrite CommitTempFile(TempFile& temp, const std::filesystem::path& target, std::string* error) {
  if (!WriteStepProceeds(WriteStep::kSync) || ::fsync(temp.fd) != 0) {
    SetError(error, "cannot flush " + temp.path.string());
    DiscardTempFile(temp);
    return {};
  }
  return PlaceFlushedTempFile(temp, target, error);
}

FileWrite PlaceFlushedTempFile(TempFile& temp, const std::filesystem::path& target, std::string* error) {
  FileWrite placed = RenameFlushedTempFile(temp, target, error);
  if (!placed.NewFileStands()) return placed;
  // Flushed even after a failed close: the new file stands either way, and
  // the first error the drive reported is the one told.
  const int closeError = errno;
  const bool flushed = SyncFolder(target.parent_path());
  if (placed.Unconfirmed()) {
    errno = closeError;
  } else if (!flushed) {
    // In place, but it may not survive a power loss.
    if (error) *error = UnconfirmedWriteText(target.string(), errno);
    placed.state = FileWriteState::kUnconfirmed;
  }
  return placed;
}

FileWrite RenameFlushedTempFile(TempFile& temp, const std::filesystem::path& target, std::string* error) {
  // Marked read-only, or a link put in its place, while the new bytes were
  // being written.
  bool renamed = !RefusedTarget(target, error);
  if (renamed && (!WriteStepProceeds(WriteStep::kRename) || RenameBeneathDrive(temp.path, target) != 0)) {
    SetError(error, "cannot replace " + target.string());
    renamed = false;
  }
  if (!renamed) {
    DiscardTempFile(temp);
    return {};
  }
  // Closed only now: while its lock is held, no other writer takes the file
  // for a dead writer's leftover and removes it before the rename. What the
  // close reports comes after the rename, so the new file stands.
  const bool closeProceeds = WriteStepProceeds(WriteStep::kClose);
  const int planned = errno;
  const bool closed = ::close(temp.fd) == 0 && closeProceeds;
  temp.fd = -1;
  if (closed) return {FileWriteState::kWritten};
  if (!closeProceeds) errno = planned;
  if (error) *error = UnconfirmedWriteText(target.string(), errno);
  return {FileWriteState::kUnconfirmed};
}

void DiscardTempFile(TempFile& temp) {
  if (temp.fd < 0) return;
  const int saved = errno;
  ::close(temp.fd);
  temp.fd = -1;
  UnlinkBeneathDrive(temp.path);
  errno = saved;
}

}  // namespace korv
