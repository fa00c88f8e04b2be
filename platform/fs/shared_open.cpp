#include "platform/fs/shared_open.h"

#include "platform/fs/drive_place.h"
#include "platform/fs/file_lock.h"
#include "platform/fs/regular_file.h"
#include "platform/fs/win_path.h"
#include "platform/fs/write_protection.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korv {
namespace {

// One byte per fact about an open, far beyond any real file content: every
// open holds a shared lock on the bytes that describe it, and a new open
// asks whether anyone holds the bytes it conflicts with.
constexpr off_t kSlotBase = 0x7fffffff00000000LL;
constexpr off_t kAccessRead = kSlotBase + 0;
constexpr off_t kAccessWrite = kSlotBase + 1;
constexpr off_t kDenyRead = kSlotBase + 2;
constexpr off_t kDenyWrite = kSlotBase + 3;

bool Has(FileAccess access, FileAccess bit) { return (static_cast<int>(access) & static_cast<int>(bit)) != 0; }
bool Allows(FileShare share, FileShare bit) { return (static_cast<int>(share) & static_cast<int>(bit)) != 0; }

// True when some other open file description holds a lock on `slot`.
bool SlotHeld(int fd, off_t slot, bool* failed) {
  struct flock query {};
  query.l_type = F_WRLCK;
  query.l_whence = SEEK_SET;
  query.l_start = slot;
  query.l_len = 1;
  if (::fcntl(fd, F_OFD_GETLK, &query) != 0) {
    *failed = true;
    return true;
  }
  return query.l_type != F_UNLCK;
}

bool HoldSlot(int fd, off_t slot) {
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = slot;
  lock.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool FolderExists(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path folder = path.parent_path();
  return folder.empty() || std::filesystem::is_directory(folder, ec);
}

}  // namespace

SharedFile::SharedFile(SharedFile&& other) noexcept
    : fd_(other.fd_), error_(other.error_), errorText_(std::move(other.errorText_)), path_(std::move(other.path_)) {
  other.fd_ = -1;
}

SharedFile& SharedFile::operator=(SharedFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    error_ = other.error_;
    errorText_ = std::move(other.errorText_);
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

void SharedFile::Close() {
  if (fd_ >= 0) ::close(fd_);  // releases the share locks with the descriptor
  fd_ = -1;
}

bool SharedFile::Fail(OpenError error, const std::string& text) {
  error_ = error;
  errorText_ = text;
  return false;
}

bool SharedFile::OpenWithin(const std::filesystem::path& hostPath, FileAccess access, FileShare share,
                            FileDisposition disposition, int timeoutMs,
                            const std::function<void()>& whileWaiting) {
  const LockState state = WaitWhileBusy(
      timeoutMs,
      [&] {
        if (Open(hostPath, access, share, disposition)) return LockState::kAcquired;
        // Only a holder can let go; a missing file does not appear by waiting.
        return error_ == OpenError::SharingViolation ? LockState::kBusy : LockState::kCannotCreate;
      },
      whileWaiting);
  return state == LockState::kAcquired;
}

bool SharedFile::OpenWin(std::string_view winPath, FileAccess access, FileShare share,
                         FileDisposition disposition) {
  Close();
  PathError why = PathError::None;
  auto host = ResolveWinPath(winPath, &why);
  if (!host) {
    path_.clear();
    return Fail(OpenError::PathNotFound, "cannot resolve " + std::string(winPath));
  }
  return Open(*host, access, share, disposition);
}

bool SharedFile::Open(const std::filesystem::path& hostPath, FileAccess access, FileShare share,
                      FileDisposition disposition) {
  Close();
  path_ = hostPath;
  error_ = OpenError::None;
  errorText_.clear();
  const bool wantsWrite = Has(access, FileAccess::Write);
  const bool empties =
      disposition == FileDisposition::TruncateExisting || disposition == FileDisposition::CreateAlways;

  const bool makes = disposition == FileDisposition::CreateNew || disposition == FileDisposition::CreateAlways ||
                     disposition == FileDisposition::OpenAlways;
  // An open that writes or makes the file looks at what stands at its name
  // without following a link: a link there is refused (platform/fs/regular_file.h).
  const bool writes = wantsWrite || empties || makes;
  struct stat st;
  bool existed = StatBeneathDrive(hostPath, &st, writes ? LastLink::Keep : LastLink::Follow) == 0;
  // A link on the way (or at the name) that leads off the drive.
  if (!existed && errno == EXDEV) return Fail(OpenError::AccessDenied, hostPath.string() + ": " + LinkOrNotAFileCause(hostPath));
  if (existed && disposition == FileDisposition::CreateNew)
    return Fail(OpenError::AlreadyExists, hostPath.string() + " exists");
  if (existed && writes && !S_ISREG(st.st_mode))
    return Fail(OpenError::AccessDenied, hostPath.string() + ": " + LinkOrNotAFileCause(hostPath));
  if (existed && S_ISDIR(st.st_mode)) return Fail(OpenError::AccessDenied, hostPath.string() + " is a folder");
  if (existed && (wantsWrite || empties) && IsWriteProtected(hostPath))
    return Fail(OpenError::AccessDenied, hostPath.string() + " is read-only");

  int flags = O_CLOEXEC | (wantsWrite || empties ? O_RDWR : O_RDONLY);
  switch (disposition) {
    case FileDisposition::CreateNew: flags |= O_CREAT | O_EXCL; break;
    case FileDisposition::CreateAlways:
    case FileDisposition::OpenAlways: flags |= O_CREAT; break;
    case FileDisposition::OpenExisting:
    case FileDisposition::TruncateExisting: break;
  }
  // Read or written, only a regular file is opened, without blocking: a
  // named pipe would hold the program, a device take what is written.
  const RegularDescriptorOpen opened = OpenRegularDescriptor(hostPath, flags);
  if (opened.notRegular) {
    return Fail(OpenError::AccessDenied, hostPath.string() + (writes ? ": " + LinkOrNotAFileCause(hostPath)
                                                                      : std::string(" is not a file")));
  }
  int fd = opened.fd;
  errno = opened.error;
  if (fd < 0) {
    int err = errno;
    std::string text = hostPath.string() + ": " + std::strerror(err);
    if (err == ENOENT) return Fail(FolderExists(hostPath) ? OpenError::NotFound : OpenError::PathNotFound, text);
    if (err == ENOTDIR) return Fail(OpenError::PathNotFound, text);
    if (err == EEXIST) return Fail(OpenError::AlreadyExists, text);
    if (err == EACCES || err == EPERM || err == EISDIR || err == EROFS) return Fail(OpenError::AccessDenied, text);
    return Fail(OpenError::Other, text);
  }

  // Ours first, then a look at everyone else's: of two conflicting opens
  // made at the same moment each sees the other and at worst both are
  // refused, but never both granted. No lock is held across the two steps
  // (a whole-file lock for that would block on network file systems, where
  // it is mapped onto the same byte locks).
  bool held = (!Has(access, FileAccess::Read) || HoldSlot(fd, kAccessRead)) &&
              (!wantsWrite || HoldSlot(fd, kAccessWrite)) &&
              (Allows(share, FileShare::Read) || HoldSlot(fd, kDenyRead)) &&
              (Allows(share, FileShare::Write) || HoldSlot(fd, kDenyWrite));
  if (!held) {
    std::string text = hostPath.string() + ": cannot lock: " + std::strerror(errno);
    ::close(fd);
    return Fail(OpenError::Other, text);
  }
  bool failed = false;
  bool conflict = (Has(access, FileAccess::Read) && SlotHeld(fd, kDenyRead, &failed)) ||
                  (wantsWrite && SlotHeld(fd, kDenyWrite, &failed)) ||
                  (!Allows(share, FileShare::Read) && SlotHeld(fd, kAccessRead, &failed)) ||
                  (!Allows(share, FileShare::Write) && SlotHeld(fd, kAccessWrite, &failed));
  if (conflict) {
    std::string text = hostPath.string() + (failed ? ": cannot test locks: " + std::string(std::strerror(errno))
                                                   : ": in use by another program");
    ::close(fd);
    return Fail(failed ? OpenError::Other : OpenError::SharingViolation, text);
  }

  if (empties && ::ftruncate(fd, 0) != 0) {
    std::string text = hostPath.string() + ": cannot empty: " + std::strerror(errno);
    ::close(fd);
    return Fail(OpenError::Other, text);
  }
  fd_ = fd;
  return true;
}

}  // namespace korv
