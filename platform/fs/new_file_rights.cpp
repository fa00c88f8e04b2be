#include "platform/fs/new_file_rights.h"

#include "platform/fs/drive_place.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace korv {
namespace {

// The group's and others' rights of `folder` (all of them), or none when
// it cannot be looked at.
mode_t FolderUsersRights(const std::filesystem::path& folder) {
  struct stat st {};
  const char* name = folder.empty() ? "." : folder.c_str();
  if (::stat(name, &st) != 0) return 0;
  return st.st_mode & 0077;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
}

}  // namespace

mode_t NewFileMode(const std::filesystem::path& folder) { return 0600 | (FolderUsersRights(folder) & 0066); }

mode_t NewFolderMode(const std::filesystem::path& folder) { return 0700 | FolderUsersRights(folder); }

bool GiveNewFileItsRights(int fd, const std::filesystem::path& folder, mode_t atMost) {
  return ::fchmod(fd, NewFileMode(folder) & atMost & 0666) == 0;
}

bool GiveReplacementItsRights(int fd, const struct stat& replaced) {
  // The group first: a user who is no member of the old file's group keeps
  // the group the new file was made with.
  if (replaced.st_gid != ::getegid()) (void)::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
  return ::fchmod(fd, (replaced.st_mode & 0666) | 0600) == 0;
}

bool MakeFolder(const std::filesystem::path& path) {
  if (MakeFolderBeneathDrive(path, 0700) != 0) return false;
  // Given its rights through a descriptor of the folder just made: what
  // stands at its name now must be a folder of this user's, never a link
  // another user put there meanwhile.
  const int fd = OpenBeneathDrive(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (ok && (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())) {
    errno = EEXIST;
    ok = false;
  }
  // The set-group-ID bit the kernel gave it from its folder stays, so what
  // is made in it gets the folder's group too.
  if (ok) ok = ::fchmod(fd, NewFolderMode(FolderOf(path)) | (st.st_mode & S_ISGID)) == 0;
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return ok;
}

bool MakeFolders(const std::filesystem::path& path) {
  struct stat st {};
  if (StatBeneathDrive(path, &st, LastLink::Follow) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  const std::filesystem::path up = path.parent_path();
  if (!up.empty() && up != path && !MakeFolders(up)) return false;
  // Made meanwhile by another program: there, as it should be.
  if (MakeFolder(path)) return true;
  return errno == EEXIST && StatBeneathDrive(path, &st, LastLink::Follow) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace korv
