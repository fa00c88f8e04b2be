#include "platform/fs/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/fs/drive_place.h"
#include "platform/fs/new_file_rights.h"
#include "platform/fs/refusal_reason.h"
#include "platform/fs/write_protection.h"

namespace korv {

bool IsRegularFileNow(const std::filesystem::path& path) {
  struct stat st{};
  return StatBeneathDrive(path, &st, LastLink::Follow) == 0 && S_ISREG(st.st_mode);
}

bool IsLinkOrNotAFile(const std::filesystem::path& path) {
  struct stat st{};
  if (StatBeneathDrive(path, &st, LastLink::Keep) == 0) return !S_ISREG(st.st_mode);
  return errno == EXDEV;
}

std::string WithLinkOrNotAFileLine(std::string text, const std::filesystem::path& path) {
  if (const std::string said = RefusalSentence(path); !said.empty()) text += "\n" + said;
  return text;
}

std::string LinkOrNotAFileCause(const std::filesystem::path& path) {
  const std::string reason = RefusalReason(path);
  return reason.empty() ? std::string(kLinkOrNotAFileCause) : reason;
}

namespace {

bool Writes(int flags) { return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC | O_APPEND)) != 0; }

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
}

// Opens the file at `path` with `flags` (O_CREAT among them), making it
// when nothing stands there; *made says whether this open made it. A file
// made is made for its maker alone, to be given its rights by the caller;
// one another program makes or removes meanwhile is tried again.
int OpenOrMake(const std::filesystem::path& path, int flags, bool* made) {
  *made = false;
  for (int tries = 0; tries < 8; ++tries) {
    int fd = OpenBeneathDrive(path, (flags | O_EXCL) & ~O_TRUNC, 0600);
    if (fd >= 0) {
      *made = true;
      return fd;
    }
    if (errno != EEXIST) return -1;
    fd = OpenBeneathDrive(path, flags & ~O_CREAT);
    if (fd >= 0 || errno != ENOENT) return fd;
  }
  return -1;
}

}  // namespace

RegularDescriptorOpen OpenRegularDescriptor(const std::filesystem::path& path, int flags, unsigned createMode) {
  RegularDescriptorOpen result;
  const bool writes = Writes(flags);
  // Looked at and opened without following a link: a file that is written,
  // or one read to be changed (O_NOFOLLOW asked).
  const bool noFollow = writes || (flags & O_NOFOLLOW) != 0;
  // What is there is looked at first, so no device there is opened. A path
  // the look does not find is still opened: the open tells why it fails
  // (a process out of descriptors is told as such, not as a missing file),
  // and the look on its descriptor below still refuses what is no file. A
  // file that is written is looked at without following a link, and opened
  // so: a link at its name is refused.
  struct stat st{};
  const int looked = StatBeneathDrive(path, &st, noFollow ? LastLink::Keep : LastLink::Follow);
  // A link on the way (or at the name) that leads off the drive.
  if (looked != 0 && errno == EXDEV) {
    result.notRegular = true;
    return result;
  }
  if (looked == 0 && !S_ISREG(st.st_mode)) {
    result.notRegular = true;
    return result;
  }
  const int openFlags = flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0);
  bool made = false;
  const int fd = writes && (flags & O_CREAT) != 0
                     ? OpenOrMake(path, openFlags, &made)
                     : OpenBeneathDrive(path, openFlags, createMode);
  if (fd < 0) {
    // A link put at the name between the look and the open, or one on the
    // way that leads off the drive.
    if ((noFollow && errno == ELOOP) || errno == EXDEV) {
      result.notRegular = true;
    } else {
      result.error = errno;
    }
    return result;
  }
  // Replaced between the look and the open.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    result.notRegular = true;
    return result;
  }
  if (made) GiveNewFileItsRights(fd, FolderOf(path), static_cast<mode_t>(createMode));
  // A regular file reads the same either way; the descriptor is an ordinary
  // blocking one from here on.
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  result.fd = fd;
  return result;
}

RegularDescriptorOpen OpenRegularForWriting(const std::filesystem::path& path, int flags, unsigned createMode) {
  // A link is refused as a link, whatever the file it leads to.
  if (!IsLinkOrNotAFile(path) && IsWriteProtected(path)) {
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
