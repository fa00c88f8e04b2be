/*
 * Reads files through pread with explicit offsets, so a caller's descriptor keeps its position.
 * The path readers share one helper that clears the output, opens the file, runs the given read on
 * the descriptor and closes it; the descriptor readers do the work and return 0 or an errno.
 * Interrupted reads are retried, and a read of zero bytes marks the end of the file. The result's
 * fields then choose the message text.
 */
#include "platform/fs/whole_file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fs/regular_file.h"

namespace korv {

int ReadWholeDescriptor(int fd, std::string& bytes) {
  bytes.clear();
  struct stat st{};
  if (::fstat(fd, &st) != 0) return errno;
  // A byte more than the size, so the read that finds the end needs no more
  // room; a file that grew meanwhile is read on to its new end.
  bytes.resize(st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 4096);
  size_t used = 0;
  for (;;) {
    // pread asked for zero bytes returns 0, which would pass for the end of the file, so a full
    // buffer grows first. A 100-byte file starts with room for 101 and needs no growth.
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = ::pread(fd, bytes.data() + used, bytes.size() - used, static_cast<off_t>(used));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno != 0 ? errno : EIO;
      // Swapping with an empty string gives up the buffer, where clear could keep a large file's
      // worth of memory.
      std::string().swap(bytes);
      return error;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  bytes.resize(used);
  return 0;
}

int ReadDescriptorHead(int fd, size_t size, std::string& bytes) {
  bytes.assign(size, '\0');
  size_t used = 0;
  while (used < size) {
    const ssize_t n = ::pread(fd, bytes.data() + used, size - used, static_cast<off_t>(used));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno != 0 ? errno : EIO;
      bytes.clear();
      return error;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  bytes.resize(used);
  return 0;
}

bool DescriptorHolds(int fd, std::string_view bytes) {
  char piece[16 * 1024];
  size_t at = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, piece, sizeof piece, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return at == bytes.size();
    const auto got = static_cast<size_t>(n);
    // Each piece is checked before at moves, so at never passes bytes.size() and the subtraction
    // cannot wrap. With 5 bytes of 5 matched, a further 3 from the file exceed the 0 left and the
    // answer is false.
    if (got > bytes.size() - at || bytes.compare(at, got, std::string_view(piece, got)) != 0) return false;
    at += got;
  }
}

namespace {

// Opens the regular file at `path` and reads from it with `read`.
template <typename Read>
WholeFileRead ReadRegularFile(const std::filesystem::path& path, std::string& bytes, Read read, int flags = O_RDONLY) {
  bytes.clear();
  WholeFileRead result;
  const RegularDescriptorOpen opened = OpenRegularDescriptor(path, flags);
  result.error = opened.error;
  result.notRegular = opened.notRegular;
  if (!opened) return result;
  result.opened = true;
  result.error = read(opened.fd);
  ::close(opened.fd);
  return result;
}

}  // namespace

WholeFileRead ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
  return ReadRegularFile(path, bytes, [&](int fd) { return ReadWholeDescriptor(fd, bytes); });
}

WholeFileRead ReadWholeFileToChange(const std::filesystem::path& path, std::string& bytes) {
  return ReadRegularFile(path, bytes, [&](int fd) { return ReadWholeDescriptor(fd, bytes); }, O_RDONLY | O_NOFOLLOW);
}

std::string ReadToChangeError(const std::filesystem::path& path, const WholeFileRead& read) {
  if (read.notRegular) return path.string() + ": " + LinkOrNotAFileCause(path);
  return "cannot read " + path.string() + ": " + WholeFileReadError(read);
}

WholeFileRead ReadFileHead(const std::filesystem::path& path, size_t size, std::string& bytes) {
  return ReadRegularFile(path, bytes, [&](int fd) { return ReadDescriptorHead(fd, size, bytes); });
}

std::string WholeFileReadError(const WholeFileRead& read) {
  if (read.notRegular) return "not a file";
  // An error of 0 is worded as EIO, so the text never reads as success.
  return std::strerror(read.error != 0 ? read.error : EIO);
}

}  // namespace korv
