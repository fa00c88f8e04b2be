/*
 * Carries out the numbered file statements and the functions on whole files, turning host failures
 * into the runtime's errors. A Windows path is first resolved to a host path, and a default
 * RuntimeError means success. RuntimeFiles owns its C streams in files_, from a successful Open
 * until Close, CloseAll or the destructor. The free functions such as Kill and FileCopy resolve
 * their paths themselves and do not consult files_.
 */
#include "platform/forms/runtime/file_statements.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/fs/drive_place.h"
#include "platform/fs/new_file_rights.h"
#include "platform/fs/regular_file.h"
#include "platform/fs/whole_file_read.h"
#include "platform/fs/win_path.h"
#include "platform/fs/write_protection.h"

namespace korv {

namespace {

// Any failure other than a missing drive or a path outside the root counts as a bad file name.
RuntimeError PathFailure(PathError error) {
  switch (error) {
    case PathError::NoSuchDrive:
      return RuntimeError::Of(kErrDeviceUnavailable);
    case PathError::OutsideRoot:
      return RuntimeError::Of(kErrPathFileAccess);
    default:
      return RuntimeError::Of(kErrBadFileNameOrNumber);
  }
}

// The host path of a Windows path, or the error the runtime gives for it.
RuntimeError Resolve(const std::string& winPath, std::filesystem::path* host) {
  PathError error = PathError::None;
  std::optional<std::filesystem::path> resolved = ResolveWinPath(winPath, &error);
  // On failure *host keeps its old value, so callers must test the result before using it.
  if (!resolved) return PathFailure(error);
  *host = *resolved;
  return {};
}

RuntimeError FromErrno(int err) { return RuntimeError::Of(ErrorFromErrno(err)); }

// 0 must stay invalid, because FreeFile returns it when no number is left.
bool ValidNumber(int number) { return number >= 1 && number <= RuntimeFiles::kMaxFiles; }

}  // namespace

RuntimeFiles::~RuntimeFiles() { CloseAll(); }

// Reserves nothing: two calls without an Open between them give the same number. A closed number
// becomes free again.
int RuntimeFiles::FreeFile() const {
  for (int n = 1; n <= kMaxFiles; ++n) {
    if (!files_.count(n)) return n;
  }
  return 0;
}

// The refusals come before the file is opened, since opening for output may already empty it.
// files_ changes only at the end, so a failed Open leaves the number free.
RuntimeError RuntimeFiles::Open(const std::string& winPath, FileMode mode, int number) {
  if (!ValidNumber(number)) return RuntimeError::Of(kErrBadFileNameOrNumber);
  if (files_.count(number)) return RuntimeError::Of(kErrFileAlreadyOpen);
  std::filesystem::path host;
  if (RuntimeError e = Resolve(winPath, &host); !e.ok()) return e;
  // One file open for writing at a time, as the runtime locks it.
  for (const auto& [n, open] : files_) {
    // Several numbers may read the same host path. If either side writes, the second Open fails: a
    // log open for append cannot also be opened for input.
    if (open.hostPath == host.string() && (mode != FileMode::kInput || open.mode != FileMode::kInput)) {
      return RuntimeError::Of(kErrFileAlreadyOpen);
    }
  }
  std::error_code ec;
  if (std::filesystem::is_directory(host, ec)) return RuntimeError::Of(kErrPathFileAccess);
  if (mode != FileMode::kInput && IsWriteProtected(host)) return RuntimeError::Of(kErrPermissionDenied);
  const char* how = mode == FileMode::kInput ? "rb" : mode == FileMode::kOutput ? "wb" : "ab";
  errno = 0;
  std::FILE* file = nullptr;
  if (mode == FileMode::kInput) {
    // What is read is a regular file, opened without waiting: a pipe or a
    // device is refused as a folder is.
    const RegularFileOpen opened = OpenRegularFile(host);
    if (opened.notRegular) return RuntimeError::Of(kErrPathFileAccess);
    file = opened.file;
    // Put back into errno so that both branches share the failure check below.
    errno = opened.error;
  } else {
    // Written through the same open: a pipe or a device is refused too,
    // never waited on or written into.
    const RegularFileOpen opened = OpenRegularFileForWriting(host, how);
    if (opened.notRegular) return RuntimeError::Of(kErrPathFileAccess);
    file = opened.file;
    errno = opened.error;
  }
  if (!file) {
    int err = errno;
    // Writing would create a missing file, so here ENOENT points to the folder. For input it stays
    // "file not found".
    if (err == ENOENT && mode != FileMode::kInput) return RuntimeError::Of(kErrPathNotFound);
    if (err == EMFILE || err == ENFILE) return RuntimeError::Of(kErrTooManyFiles);
    return FromErrno(err);
  }
  // From here the map owns the stream, and Close is what releases it. The host path is kept for
  // the conflict check in later calls to Open.
  files_[number] = OpenFile{file, mode, host.string()};
  return {};
}

// Reads one character at a time up to LF, CR LF, a lone CR or the end of the file. "a\r\n\r\nb"
// gives "a", then an empty line, then "b".
RuntimeError RuntimeFiles::LineInput(int number, std::string* line) {
  auto it = files_.find(number);
  if (it == files_.end()) return RuntimeError::Of(kErrBadFileNameOrNumber);
  if (it->second.mode != FileMode::kInput) return RuntimeError::Of(kErrBadFileMode);
  std::FILE* file = it->second.file;
  line->clear();
  int c = std::fgetc(file);
  // Only an end met before the first character is an error, so a last line without a line end is
  // still returned.
  if (c == EOF) return RuntimeError::Of(std::ferror(file) ? kErrDeviceIo : kErrInputPastEnd);
  for (; c != EOF; c = std::fgetc(file)) {
    if (c == '\n') break;
    if (c == '\r') {
      int next = std::fgetc(file);
      // After a lone CR the character read ahead belongs to the next line and goes back to the
      // stream.
      if (next != '\n' && next != EOF) std::ungetc(next, file);
      break;
    }
    line->push_back(static_cast<char>(c));
  }
  // On a read error partway, *line already holds the characters read before it.
  if (std::ferror(file)) return RuntimeError::Of(kErrDeviceIo);
  return {};
}

// Adds no line end. The stream buffers what it is given, so a full disk may show up only when
// Close writes the rest out.
RuntimeError RuntimeFiles::Print(int number, const std::string& text) {
  auto it = files_.find(number);
  if (it == files_.end()) return RuntimeError::Of(kErrBadFileNameOrNumber);
  if (it->second.mode == FileMode::kInput) return RuntimeError::Of(kErrBadFileMode);
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), it->second.file) != text.size()) return FromErrno(errno);
  return {};
}

RuntimeError RuntimeFiles::PrintLine(int number, const std::string& text) { return Print(number, text + "\r\n"); }

// Looks ahead by reading one character and pushing it back, so the next LineInput still sees it. A
// file open for output or append answers true without being read.
bool RuntimeFiles::Eof(int number) const {
  auto it = files_.find(number);
  if (it == files_.end()) return true;
  if (it->second.mode != FileMode::kInput) return true;
  std::FILE* file = it->second.file;
  int c = std::fgetc(file);
  if (c == EOF) return true;
  std::ungetc(c, file);
  return false;
}

std::int64_t RuntimeFiles::Lof(int number) const {
  auto it = files_.find(number);
  if (it == files_.end()) return 0;
  // Text still in the stream's buffer is not yet in the size fstat gives, so it is written out
  // first.
  std::fflush(it->second.file);
  struct stat st {};
  if (fstat(fileno(it->second.file), &st) != 0) return 0;
  return static_cast<std::int64_t>(st.st_size);
}

// Closing a number that is not open succeeds and does nothing.
RuntimeError RuntimeFiles::Close(int number) {
  auto it = files_.find(number);
  if (it == files_.end()) return {};
  errno = 0;
  bool ok = std::fclose(it->second.file) == 0;
  // Saved before the erase, whose freeing of memory could change errno.
  int err = errno;
  // The entry goes even when fclose failed, because the stream may not be used after that call
  // either way.
  files_.erase(it);
  // Output that could not be written out is reported, never lost quietly.
  return ok ? RuntimeError{} : FromErrno(err);
}

// Close erases the entry it is given, which invalidates its iterator, so each round starts again
// at the first entry.
void RuntimeFiles::CloseAll() {
  while (!files_.empty()) Close(files_.begin()->first);
}

// A folder is answered as a missing file; RmDir is the way to remove one.
RuntimeError Kill(const std::string& winPath) {
  std::filesystem::path host;
  if (RuntimeError e = Resolve(winPath, &host); !e.ok()) return e;
  std::error_code ec;
  if (std::filesystem::is_directory(host, ec)) return RuntimeError::Of(kErrFileNotFound);
  // A false result without an error code is reported as a missing file.
  if (!RemoveBeneathDrive(host, ec)) return RuntimeError::Of(ec ? ErrorFromErrno(ec.value()) : kErrFileNotFound);
  return {};
}

// The source is read whole into memory before the destination is opened. Copying a file onto
// itself therefore does not empty it before it is read, but a large file needs as much memory.
RuntimeError FileCopy(const std::string& fromWinPath, const std::string& toWinPath) {
  std::filesystem::path from, to;
  if (RuntimeError e = Resolve(fromWinPath, &from); !e.ok()) return e;
  if (RuntimeError e = Resolve(toWinPath, &to); !e.ok()) return e;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(from, ec)) return RuntimeError::Of(kErrFileNotFound);
  std::string bytes;
  if (const WholeFileRead read = ReadWholeFile(from, bytes); !read) {
    return read.notRegular ? RuntimeError::Of(kErrFileNotFound) : FromErrno(read.error);
  }
  // Written through the open of files that are written: a link or what is
  // no file at the copy's name is refused, a copy made there gets the
  // rights its folder gives.
  if (IsWriteProtected(to)) return RuntimeError::Of(kErrPermissionDenied);
  const RegularFileOpen out = OpenRegularFileForWriting(to, "wb");
  if (out.notRegular) return RuntimeError::Of(kErrPathFileAccess);
  if (!out) return RuntimeError::Of(out.error == ENOENT ? kErrPathNotFound : ErrorFromErrno(out.error));
  errno = 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out.file) == bytes.size();
  const int writeError = errno;
  const bool closed = std::fclose(out.file) == 0;
  // A failed write reports the errno saved before fclose, which may overwrite it. If only the
  // close failed, errno is the one fclose set.
  if (!written || !closed) return FromErrno(written ? errno : writeError);
  return {};
}

RuntimeError MkDir(const std::string& winPath) {
  std::filesystem::path host;
  if (RuntimeError e = Resolve(winPath, &host); !e.ok()) return e;
  std::error_code ec;
  // An existing file of that name is refused just as an existing folder is.
  if (std::filesystem::exists(host, ec)) return RuntimeError::Of(kErrPathFileAccess);
  // With the rights its folder gives, whatever the umask.
  if (!MakeFolder(host)) return RuntimeError::Of(errno == ENOENT ? kErrPathNotFound : ErrorFromErrno(errno));
  return {};
}

// The folder check must come first, because RemoveBeneathDrive removes plain files too, as Kill
// uses it. A plain file at this path gives "path not found".
RuntimeError RmDir(const std::string& winPath) {
  std::filesystem::path host;
  if (RuntimeError e = Resolve(winPath, &host); !e.ok()) return e;
  std::error_code ec;
  if (!std::filesystem::is_directory(host, ec)) return RuntimeError::Of(kErrPathNotFound);
  if (!std::filesystem::is_empty(host, ec)) return RuntimeError::Of(kErrPathFileAccess);
  if (!RemoveBeneathDrive(host, ec)) return RuntimeError::Of(ErrorFromErrno(ec.value()));
  return {};
}

// *length is untouched if the path does not resolve or is no regular file, and becomes -1 if the
// size query itself fails. Use it only after a successful result.
RuntimeError FileLen(const std::string& winPath, std::int64_t* length) {
  std::filesystem::path host;
  if (RuntimeError e = Resolve(winPath, &host); !e.ok()) return e;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(host, ec)) return RuntimeError::Of(kErrFileNotFound);
  *length = static_cast<std::int64_t>(std::filesystem::file_size(host, ec));
  return ec ? RuntimeError::Of(ErrorFromErrno(ec.value())) : RuntimeError{};
}

}  // namespace korv
