/*
 * Moves a file without overwriting, telling the caller why a move failed, and measures the free
 * room of a file system.
 */
#include "platform/fs/file_ops.h"

#include "platform/fs/drive_place.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace korv {

MoveResult MoveFileNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                             std::string* error) {
  int rc = RenameBeneathDrive(from, to, RENAME_NOREPLACE);
  if (rc != 0 && errno == EINVAL) {
    // File systems without the no-replace rename: a hard link fails just the
    // same when the target exists, and then the old name is removed.
    rc = LinkBeneathDrive(from, to);
    if (rc == 0 && UnlinkBeneathDrive(from) != 0) {
      // Removing the second name can change errno, so the failure that caused the undo is kept for
      // the message and result below.
      int err = errno;
      UnlinkBeneathDrive(to);
      errno = err;
      rc = -1;
    }
  }
  if (rc == 0) return MoveResult::Moved;
  int err = errno;
  if (error) *error = "cannot rename " + from.string() + " to " + to.string() + ": " + std::strerror(err);
  if (err == EEXIST) return MoveResult::TargetExists;
  // ENOENT also comes when the target's folder is missing, so only a source that is really gone
  // counts as SourceMissing.
  if (err == ENOENT && ::access(from.c_str(), F_OK) != 0) return MoveResult::SourceMissing;
  return MoveResult::Failed;
}

std::optional<std::uint64_t> FreeDiskSpace(const std::filesystem::path& hostPath) {
  std::filesystem::path probe = hostPath;
  struct statvfs info;
  while (::statvfs(probe.c_str(), &info) != 0) {
    // Climbing ends at the root or an empty path, where no parent is left to ask.
    if (!probe.has_relative_path()) return std::nullopt;
    probe = probe.parent_path();
  }
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace korv
