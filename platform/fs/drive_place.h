#pragma once
// Where a host path lies, found beneath the folder of the mapped drive it is
// on. Several users write one drive, and any of them may put a symbolic link
// in place of a folder or a file of the data tree; a program that followed
// it would read, write or remove a file of its own user outside the drive.
// So every file and folder on a drive is reached from the drive's folder one
// name at a time, each name opened relative to the folder before it without
// following a link (openat with O_NOFOLLOW). A link met on the way is read
// and followed only when where it leads stays inside the drive's folder (a
// folder of the data tree may be a link to another place on the drive); one
// that leads off the drive is refused. The folder that holds the last name
// is kept open, so what the caller then does there (open, make, rename,
// remove: the *at calls) acts on that folder, whatever is swapped in on the
// way afterwards.
//
// A path on no mapped drive (the Windows directory, a file picked anywhere
// in a dialog that only reads it) is given back whole, relative to the
// current folder, and the caller acts on it as the system resolves it.
#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace korv {

// Whether a link at the last name itself is followed (to a file on the
// drive) or left for the caller to see (a writer refuses it).
enum class LastLink { Keep, Follow };

// The folder that holds a path's last name, open, and that name: the
// `folder` and `name` of openat(2), renameat(2), unlinkat(2), mkdirat(2).
class DrivePlace {
 public:
  DrivePlace() = default;
  ~DrivePlace();
  DrivePlace(DrivePlace&& other) noexcept;
  DrivePlace& operator=(DrivePlace&& other) noexcept;
  DrivePlace(const DrivePlace&) = delete;
  DrivePlace& operator=(const DrivePlace&) = delete;

  // A place was found: `folder` and `name` may be used.
  explicit operator bool() const { return error == 0; }

  // The folder, opened with O_PATH beneath the drive, or AT_FDCWD for a path
  // on no drive (`name` is then the whole path).
  int folder = -100;  // AT_FDCWD
  std::string name;
  bool onDrive = false;
  // 0, or why no place was found: EXDEV for a link that leads off the
  // drive, ELOOP for links that lead round, ENOENT for a folder on the way
  // that is not there, ENOTDIR for a file where a folder should be, or the
  // errno of an open on the way.
  int error = 0;
  // For EXDEV: the link on the way, as a host path, and what it holds.
  std::filesystem::path link;
  std::string linkTarget;

 private:
  void Close();
};

// The one way to the place of `hostPath`: every open, make, rename, remove
// and lock of a file or folder on a mapped drive goes through here.
DrivePlace PlaceBeneathDrive(const std::filesystem::path& hostPath, LastLink last = LastLink::Keep);

// The system calls on a path, made through its place (-1 with errno, EXDEV
// for a link on the way that leads off the drive). A link at the last name
// is followed within the drive unless `flags` hold O_NOFOLLOW; one another
// program puts there after the place was found is looked up again.
int OpenBeneathDrive(const std::filesystem::path& path, int flags, unsigned mode = 0);
// lstat(2) with `last` Keep, stat(2) with Follow.
int StatBeneathDrive(const std::filesystem::path& path, struct stat* st, LastLink last);
int UnlinkBeneathDrive(const std::filesystem::path& path, int flags = 0);  // AT_REMOVEDIR for a folder
// std::filesystem::remove through the place: a file, a link as it stands
// or an empty folder removed (true), nothing there (false, no error), or
// why not in `error`.
bool RemoveBeneathDrive(const std::filesystem::path& path, std::error_code& error);
int MakeFolderBeneathDrive(const std::filesystem::path& path, unsigned mode);
// renameat2(2) (RENAME_NOREPLACE among `renameFlags`) and linkat(2), links
// at either name taken as they stand.
int RenameBeneathDrive(const std::filesystem::path& from, const std::filesystem::path& to, unsigned renameFlags = 0);
int LinkBeneathDrive(const std::filesystem::path& from, const std::filesystem::path& to);
// A file made new in its folder under `pattern`, whose last six characters
// "XXXXXX" are replaced by a unique suffix as mkostemp(3) does; O_RDWR,
// O_CREAT, O_EXCL and O_NOFOLLOW are added to `flags`, mode 0600.
int MakeUniqueFileBeneathDrive(std::string& pattern, int flags);
// A folder opened for reading its names (opendir(3) through the place), or
// nullptr with errno.
DIR* OpenFolderListing(const std::filesystem::path& folder);

// The folder of the mapped drive `hostPath` lies in, as the drive map spells
// it (the longest one when drives nest), or empty when it is on none.
std::filesystem::path DriveFolderOf(const std::filesystem::path& hostPath);

}  // namespace korv
