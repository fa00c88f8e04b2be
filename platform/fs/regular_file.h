#pragma once
// Opening a file that is read: a file the user names (a design, a nest, an
// import, a tape), one someone else put in a folder (a tape in a tape
// folder, a batch response in an output folder) or a file of settings.
// Only a regular file is read: a named pipe would block the opening program
// until a writer comes, a device (/dev/zero, a serial line) never ends or
// acts on being opened, and a folder has nothing to read. The type is
// looked at before the open, so no device that is there is opened, and
// again on the open descriptor, so nothing put in its place meanwhile is
// read. The open itself never blocks.
//
// A file that is written (made, emptied, appended to, changed in place) is
// opened only where a plain file stands at its own name: a symbolic link
// there is refused, never followed, as is anything that is no regular
// file. On a drive that several users write, a link another user put in
// place of a file would otherwise make this user's program write the file
// the link leads to, one of this user's own. A file such an open makes
// gets its rights from its folder (platform/fs/new_file_rights.h); one
// that was there keeps its own. A file on a mapped drive is reached beneath
// the drive's folder (platform/fs/drive_place.h): a link on the way, or a
// link read at the name, is followed only while it stays on the drive.
#include <cstdio>
#include <filesystem>
#include <string>

namespace korv {

// What a user is told of a file that a writer refused because a link or
// something else than a plain file stands at its name, after the file's
// name and a colon.
inline constexpr const char kLinkOrNotAFileCause[] = "a link or not a plain file: remove it, then try again";

struct RegularFileOpen {
  std::FILE* file = nullptr;  // open in binary mode (for reading unless asked); the caller closes it
  // Why it did not open: the open's errno (ENOENT for a missing file), or 0
  // with notRegular set for something that is there but no regular file
  // (or, for an open that writes, a link).
  int error = 0;
  bool notRegular = false;
  explicit operator bool() const { return file != nullptr; }
};

RegularFileOpen OpenRegularFile(const std::filesystem::path& path);

// The open beneath every open of a file that is read, for a caller that
// keeps the descriptor: `flags` as open(2) takes them (O_RDONLY, O_RDWR,
// O_CREAT for a file that may be made there); close-on-exec is always set.
// The descriptor, once open, blocks as any other. Flags that write or make
// the file make it an open of a file that is written (above): a link at
// the name is refused, and a file made gets its folder's rights, within
// `createMode`. A read with O_NOFOLLOW among the flags (a shared file read
// to be changed) refuses a link at the name too.
struct RegularDescriptorOpen {
  int fd = -1;  // the caller closes it
  int error = 0;  // as RegularFileOpen's
  bool notRegular = false;
  explicit operator bool() const { return fd >= 0; }
};

RegularDescriptorOpen OpenRegularDescriptor(const std::filesystem::path& path, int flags, unsigned createMode = 0666);

// The open beneath every open of a file that is written: a file marked
// read-only (platform/fs/write_protection.h) is refused with EACCES, to the
// superuser as well, and what is no regular file is refused as above, so a
// named pipe in place of a log or a settings file never holds the writer.
// `flags` as open(2) takes them (O_WRONLY, O_RDWR, O_APPEND, O_CREAT).
RegularDescriptorOpen OpenRegularForWriting(const std::filesystem::path& path, int flags, unsigned createMode = 0666);

// The same as a stream: `mode` "wb" (made or emptied), "ab" (made or
// appended to) or "r+b" (an existing file, read and written).
RegularFileOpen OpenRegularFileForWriting(const std::filesystem::path& path, const char* mode);

// True when `path` names a regular file now (following links), without
// opening it.
bool IsRegularFileNow(const std::filesystem::path& path);

// True when something stands at `path` that a writer refuses: a symbolic
// link (wherever it leads) or anything that is no regular file. False for
// a plain file and for a name where nothing stands.
bool IsLinkOrNotAFile(const std::filesystem::path& path);

// `text` (a message that names the file) with a line saying what stands at
// `path` or on its way and what to do (platform/fs/refusal_reason.h): "It
// is a link to /home/ann/own.ini: remove it, then try again." `text` as it
// is when a plain file the user may read and write, or nothing, stands
// there.
std::string WithLinkOrNotAFileLine(std::string text, const std::filesystem::path& path);

// What a writer says after a refused file's name and a colon: what stands
// there and what to do, or kLinkOrNotAFileCause when it is gone meanwhile.
std::string LinkOrNotAFileCause(const std::filesystem::path& path);

}  // namespace korv
