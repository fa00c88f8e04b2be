#include "jobqueue/store/large_ini.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/text/ansi_case.h"
#include "jobqueue/store/program_path.h"
#include "jobqueue/store/write_failure.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/file_lock.h"
#include "platform/fs/regular_file.h"
#include "platform/fs/write_protection.h"
#include "formshared/text_procedures.h"
#include "platform/forms/runtime/job_line.h"
#include "platform/forms/runtime/runtime_errors.h"

namespace korv {
namespace {

// The lines of a file's bytes, one at a time, as views into them: lines end
// with CR LF (a bare LF is taken as a line end too); the line end is not
// part of the line. A last line without a line end still counts. The job
// queue of a shop holds thousands of jobs and is read for every look-up, so
// no line is copied.
class Lines {
 public:
  explicit Lines(std::string_view bytes) : bytes_(bytes) {}
  bool Next(std::string_view& line) {
    if (pos_ >= bytes_.size()) return false;
    const size_t lf = bytes_.find('\n', pos_);
    const size_t end = lf == std::string_view::npos ? bytes_.size() : lf;
    const size_t cut = end > pos_ && bytes_[end - 1] == '\r' ? end - 1 : end;
    line = bytes_.substr(pos_, cut - pos_);
    pos_ = lf == std::string_view::npos ? bytes_.size() : lf + 1;
    return true;
  }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

constexpr const char* kInvalidEditCause = "a queue or job name or a value it cannot hold";

bool StartsSection(std::string_view line) { return !line.empty() && line[0] == '['; }

// The line, upper-cased, is `upperText` (upper-cased already).
bool IsLine(std::string_view line, std::string_view upperText) { return EqualsAsciiNoCase(line, upperText); }

// "KEY=" at the start of the line, compared upper-cased; blanks count.
bool IsKeyLine(std::string_view line, std::string_view upperKeyText) {
  const size_t eq = line.find('=');
  return eq != std::string_view::npos && EqualsAsciiNoCase(line.substr(0, eq + 1), upperKeyText);
}

// Moves `lines` past the header of `section`; false when the file has none.
bool SeekSection(Lines& lines, std::string_view section) {
  const std::string header = "[" + UpperAscii(section) + "]";
  for (std::string_view line; lines.Next(line);) {
    if (IsLine(line, header)) return true;
  }
  return false;
}

// The value of `key` in `section` of the file's text; none when missing.
std::optional<std::string_view> KeyValueInText(std::string_view text, std::string_view section, std::string_view key) {
  Lines lines(text);
  if (!SeekSection(lines, section)) return std::nullopt;
  const std::string keyText = UpperAscii(key) + "=";
  for (std::string_view line; lines.Next(line) && !StartsSection(line);) {
    if (IsKeyLine(line, keyText)) return line.substr(line.find('=') + 1);
  }
  return std::nullopt;
}

bool HasLineBreakOrNul(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

// Reads the whole file into `room`, kept from call to call (a reader that
// took and gave back a large block on every look-up would spend its time on
// the allocator and the page faults), and gives its bytes in `bytes`; 0 or
// the runtime error number of the open. Memory that cannot be had fails the
// read.
int ReadWhole(const std::filesystem::path& path, PrefaultedBytes& room, std::string_view& bytes, bool& readFailed,
              int flags = O_RDONLY) {
  readFailed = false;
  bytes = {};
  errno = 0;
  // Only a regular file is read, without waiting at its open: a pipe in
  // its place would hold the program for good.
  const RegularDescriptorOpen opened = OpenRegularDescriptor(path, flags);
  if (opened.notRegular) return kErrPathFileAccess;
  if (!opened) return ErrorFromErrno(opened.error);
  const int fd = opened.fd;
  struct stat st;
  size_t used = 0;
  if (!room.Resize(::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 65536)) {
    readFailed = true;
  }
  while (!readFailed) {
    if (used == room.size() && !room.Resize(room.size() * 2)) {
      readFailed = true;
      break;
    }
    const ssize_t n = ::read(fd, room.data() + used, room.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      readFailed = n < 0;
      break;
    }
    used += static_cast<size_t>(n);
  }
  bytes = std::string_view(room.data(), used);
  ::close(fd);
  return 0;
}

// The error of a path that could not be resolved or a lock file that could
// not be made: finding a path takes descriptors too, so a process that has
// none left is told as such rather than as a missing path.
int PathError() { return errno == EMFILE || errno == ENFILE ? kErrTooManyFiles : kErrPathNotFound; }

std::optional<std::filesystem::path> Resolve(std::string_view file) {
  errno = 0;
  return ResolveProgramPath(file);
}

// The file's text with `key` of `section` set to `value` (deleted when the
// value is empty); *written is the length of the line written, or 0.
std::string SetKeyInText(std::string_view bytes, std::string_view section, std::string_view key,
                         std::string_view value, size_t* written) {
  const std::string header = "[" + UpperAscii(section) + "]";
  const std::string keyText = UpperAscii(key) + "=";
  std::vector<std::string_view> lines;
  Lines cursor(bytes);
  for (std::string_view line; cursor.Next(line);) lines.push_back(line);
  std::string out;
  out.reserve(bytes.size() + section.size() + key.size() + value.size() + 16);
  auto put = [&out](std::string_view line) {
    out.append(line);
    out += "\r\n";
  };
  size_t i = 0;
  // Everything before the section's header.
  for (; i < lines.size() && !IsLine(lines[i], header); ++i) put(lines[i]);
  // The header in the caller's spelling.
  if (i == lines.size()) {
    put("");
  } else {
    ++i;
  }
  put("[" + std::string(section) + "]");
  // The section up to the key or the next section; blank lines
  // before the key are dropped.
  std::optional<std::string_view> nextHeader;
  for (; i < lines.size(); ++i) {
    if (IsKeyLine(lines[i], keyText)) {
      ++i;
      break;
    }
    if (StartsSection(lines[i])) {
      nextHeader = lines[i];
      ++i;
      break;
    }
    if (!TrimApiBuffer(lines[i]).empty()) put(lines[i]);
  }
  // The new line, then the held-back header.
  *written = 0;
  if (!value.empty()) {
    std::string line = std::string(key) + "=" + std::string(value);
    put(line);
    *written = line.size();
  }
  if (nextHeader) {
    put("");
    put(*nextHeader);
  }
  // The rest unchanged.
  for (; i < lines.size(); ++i) put(lines[i]);

  return out;
}

bool RefusedEdit(std::string_view key, std::string_view value) {
  return !IsStorableKey(key) || HasLineBreakOrNul(value);
}

}  // namespace

std::string IniTextWithKey(std::string_view text, std::string_view section, std::string_view key,
                           std::string_view value) {
  size_t written = 0;
  return SetKeyInText(text, section, key, value, &written);
}

std::string IniTextValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view fallback) {
  return std::string(KeyValueInText(text, section, key).value_or(fallback));
}

bool IsStorableKey(std::string_view key) {
  return !key.empty() && !HasLineBreakOrNul(key) && key.find_first_of("=[]") == std::string_view::npos &&
         key.front() != ';' && key.front() != ' ' && key.front() != '\t';
}

bool IsQueueSectionName(std::string_view section) {
  return !section.empty() && !HasLineBreakOrNul(section) && section.find_first_of("[]") == std::string_view::npos;
}

void LargeIni::Log(const std::string& text) {
  if (log_) log_(-1, text);
}

void LargeIni::WriteFailed(std::string_view file, std::string_view cause) {
  lastWriteOk_ = false;
  lastFailure_ = WriteFailureText(file, cause);
}

void LargeIni::Refused(std::string_view file, int error, std::string_view cause) {
  ++errors_;
  lastError_ = error;
  Log("**** Update Canceled (" + std::string(file) + "): " + std::string(cause));
}

void LargeIni::Error(const char* operation, std::string_view file, int point, int error) {
  ++errors_;
  lastError_ = error;
  Log("**** " + std::string(operation) + "(" + std::string(file) + "), Point " + std::to_string(point) + " Error " +
      std::to_string(error));
}

int16_t LargeIni::LGPPIni(std::string_view section, std::string_view key, std::string_view defaultValue,
                          std::string& buffer, int16_t size, std::string_view file) {
  ClearLargeIniError();
  std::string result(defaultValue);

  std::string_view bytes;
  bool readFailed = false;
  int err = 0;
  std::optional<std::filesystem::path> host = Resolve(file);
  const int pathError = host ? 0 : PathError();
  for (int retries = kLargeIniRetries;;) {
    err = host ? ReadWhole(*host, fileBytes_, bytes, readFailed) : pathError;
    if (err != kErrPermissionDenied) break;
    Error("LGPPIni", file, 1, err);
    if (retries-- == 0) {
      Log("**** Out of Retries, Default Value Returned");
      break;
    }
  }
  if (err == kErrPermissionDenied) {
    // logged above
  } else if (err == kErrPathFileAccess && host && IsLinkOrNotAFile(*host)) {
    // A link leading off the drive, a pipe or a folder where the file is:
    // the log says which and what to do, not an error number.
    ++errors_;
    lastError_ = err;
    Log("**** Read Refused (" + std::string(file) + "): " + host->string() + ": " + LinkOrNotAFileCause(*host) +
        ", Default Value Returned");
  } else if (err != 0) {
    Error("LGPPIni", file, 1, err);
    bool notFound = err == kErrFileNotFound || err == kErrDeviceIo || err == kErrTooManyFiles;
    Log(notFound ? "**** File Not Found, Default Value Returned" : "**** Unexpected Error, Default Value Returned");
  } else if (readFailed) {
    Error("LGPPIni", file, 2, kErrDeviceIo);
    Log("**** Find App Section Error, Default Value Returned");
  } else if (key.empty()) {
    // The key list; a missing section gives the closing NUL alone.
    Lines lines(bytes);
    const bool found = SeekSection(lines, section);
    result.clear();
    for (std::string_view line; found && lines.Next(line) && !StartsSection(line);) {
      const size_t eq = line.find('=');
      if (eq == std::string_view::npos || result.size() >= kKeyListLimit) continue;
      result += UpperAscii(TrimApiBuffer(line.substr(0, eq)));
      result += '\0';
    }
    result += '\0';
  } else if (std::optional<std::string_view> value = KeyValueInText(bytes, section, key)) {
    result = *value;
  }
  if (result.size() > static_cast<size_t>(size < 0 ? 0 : size)) result.clear();
  buffer = result;
  return static_cast<int16_t>(result.size());
}

std::string LargeIni::FindSection(std::string_view section, std::string_view file) {
  ClearLargeIniError();
  if (!IsQueueSectionName(section)) return {};
  std::optional<std::filesystem::path> host = Resolve(file);
  std::string_view bytes;
  bool readFailed = false;
  int err = host ? ReadWhole(*host, fileBytes_, bytes, readFailed) : PathError();
  if (err != 0 || readFailed) {
    Error("LGPPIni", file, 1, err != 0 ? err : kErrDeviceIo);
    return {};
  }
  const std::string header = "[" + UpperAscii(section) + "]";
  Lines lines(bytes);
  for (std::string_view line; lines.Next(line);) {
    if (IsLine(line, header)) return std::string(line.substr(1, line.size() - 2));
  }
  return {};
}

int16_t LargeIni::LWPPIni(std::string_view section, std::string_view key, std::string_view value,
                          std::string_view file) {
  return WriteKeys(section, {{key, value}}, file, kLargeIniRetries, busyWaitMs_, nullptr);
}

int16_t LargeIni::RenameKey(std::string_view section, std::string_view oldKey, std::string_view newKey,
                            std::string_view value, std::string_view file) {
  if (value.empty()) {
    // Without a value there is nothing to rename to: the update is refused
    // before anything is taken away.
    ClearLargeIniError();
    WriteFailed(file, kInvalidEditCause);
    Error("LWPPIni", file, 0, kErrInvalidCall);
    Log("**** Invalid Section, Key or Value, Update Canceled");
    return 0;
  }
  return WriteKeys(section, {{oldKey, ""}, {newKey, value}}, file, kLargeIniRetries, busyWaitMs_, nullptr);
}

int16_t LargeIni::UpdateKey(std::string_view section, std::string_view oldKey, std::string_view newKey,
                            const ValueFrom& make, std::string_view file) {
  // The value itself is checked once `make` has built it. A key kept under
  // its name keeps its place in the section.
  if (EqualsAsciiNoCase(oldKey, newKey)) {
    return WriteKeys(section, {{newKey, "-"}}, file, kLargeIniRetries, busyWaitMs_, nullptr, &make);
  }
  return WriteKeys(section, {{oldKey, ""}, {newKey, "-"}}, file, kLargeIniRetries, busyWaitMs_, nullptr, &make);
}

int16_t LargeIni::LWPPIniWithin(std::string_view section, std::string_view key, std::string_view value,
                                const LockedStep& step, std::string_view file) {
  return WriteKeys(section, {{key, value}}, file, kLargeIniRetries, busyWaitMs_, nullptr, nullptr, &step);
}

int16_t LargeIni::UpdateKeyWithin(std::string_view section, std::string_view oldKey, std::string_view newKey,
                                  const ValueFrom& make, const LockedStep& step, std::string_view file) {
  if (EqualsAsciiNoCase(oldKey, newKey)) {
    return WriteKeys(section, {{newKey, "-"}}, file, kLargeIniRetries, busyWaitMs_, nullptr, &make, &step);
  }
  return WriteKeys(section, {{oldKey, ""}, {newKey, "-"}}, file, kLargeIniRetries, busyWaitMs_, nullptr, &make,
                   &step);
}

int16_t LargeIni::TryUpdateKeyWithin(std::string_view section, std::string_view key, const ValueFrom& make,
                                     const LockedStep& step, std::string_view file, int retriesLeft, bool* busy) {
  if (busy == nullptr) return WriteKeys(section, {{key, "-"}}, file, kLargeIniRetries, busyWaitMs_, nullptr, &make, &step);
  *busy = false;
  return WriteKeys(section, {{key, "-"}}, file, retriesLeft < 0 ? 0 : retriesLeft, 0, busy, &make, &step);
}

int16_t LargeIni::TryLWPPIni(std::string_view section, std::string_view key, std::string_view value,
                             std::string_view file, int retriesLeft, bool* busy) {
  *busy = false;
  return WriteKeys(section, {{key, value}}, file, retriesLeft < 0 ? 0 : retriesLeft, 0, busy);
}

// The edits are made in order, on one reading of the file, under one lock,
// and written back as one file. `busy` set: one try only, reporting a busy
// file there instead of retrying. With `make`, the last edit's value is
// what it builds from the value of the first edit's key as read under the
// lock. Returns the length of the last edit's line.
int16_t LargeIni::WriteKeys(std::string_view section, std::initializer_list<KeyEdit> edits, std::string_view file,
                            int retries, int waitMs, bool* busy, const ValueFrom* make,
                            const LockedStep* step) {
  ClearLargeIniError();
  lastWriteOk_ = false;
  lastFailure_.clear();
  // A line break or NUL would split the line, and "=" or a bracket in a key
  // would make it read back as another key or as a section header.
  auto refuse = [&] {
    WriteFailed(file, kInvalidEditCause);
    Error("LWPPIni", file, 0, kErrInvalidCall);
    Log("**** Invalid Section, Key or Value, Update Canceled");
    return 0;
  };
  bool refused = !IsQueueSectionName(section);
  for (const KeyEdit& edit : edits) refused = refused || RefusedEdit(edit.key, edit.value);
  if (refused) return refuse();
  std::optional<std::filesystem::path> host = Resolve(file);
  if (!host) {
    const int error = PathError();
    WriteFailed(file, ErrorText(error));
    Error("LWPPIni", file, 1, error);
    Log("**** Non Handled Error (" + std::string(file) + "), Update Canceled");
    return 0;
  }

  // Step 1: the lock for the whole read-modify-write, retried while another
  // program is updating the file.
  FileLock lock;
  for (;;) {
    // A file marked read-only is refused as permission denied (error 70),
    // as one another program holds: retried at once, then given up.
    const bool writeProtected = IsWriteProtected(*host);
    std::string lockError;
    const LockState state = writeProtected ? LockState::kBusy : lock.AcquireWithin(*host, waitMs, {}, &lockError);
    if (state == LockState::kAcquired) break;
    if (state == LockState::kCannotCreate) {
      // Refused, never written without the lock: the cause names the lock
      // file and what to do.
      WriteFailed(file, lockError);
      Refused(file, PathError(), lockError);
      return 0;
    }
    Error("LWPPIni", file, 1, kErrPermissionDenied);
    if (retries-- == 0) {
      WriteFailed(file, writeProtected ? kFileReadOnlyCause : kFileBusyCause);
      Log("**** Out of Retries, Update Canceled");
      return 0;
    }
    if (busy) {
      WriteFailed(file, writeProtected ? kFileReadOnlyCause : kFileBusyCause);
      *busy = true;
      return 0;
    }
  }
  std::string_view bytes;
  bool readFailed = false;
  // Read to be written back: a link at its name is not read through.
  int err = ReadWhole(*host, fileBytes_, bytes, readFailed, O_RDONLY | O_NOFOLLOW);
  if (err == kErrFileNotFound) {
    Error("LWPPIni", file, 1, err);
    Log("**** Creating Empty File");
    bytes = kNewJobQueueFileText;
  } else if (err != 0 || readFailed) {
    if (err == 0) err = kErrDeviceIo;
    if (err == kErrPathFileAccess && IsLinkOrNotAFile(*host)) {
      const std::string cause = LinkOrNotAFileCause(*host);
      WriteFailed(file, cause);
      Refused(file, err, host->string() + ": " + cause);
      return 0;
    }
    WriteFailed(file, ErrorText(err));
    Error("LWPPIni", file, 1, err);
    bool critical = err == kErrDeviceIo || err == kErrTooManyFiles;
    Log(std::string(critical ? "**** Critical I/O Error (" : "**** Non Handled Error (") + std::string(file) +
        "), Update Canceled");
    return 0;
  }

  std::vector<KeyEdit> made(edits);
  if (step != nullptr && step->decide) {
    const std::optional<std::string_view> current = KeyValueInText(bytes, section, made.front().key);
    if (!step->decide(current ? std::optional<std::string>(*current) : std::nullopt, bytes)) {
      lastWriteOk_ = true;
      return 0;
    }
  }
  std::string madeValue;
  if (make != nullptr) {
    const std::optional<std::string_view> old = KeyValueInText(bytes, section, made.front().key);
    madeValue = (*make)(old ? std::optional<std::string>(*old) : std::nullopt);
    if (madeValue.empty() || RefusedEdit(made.back().key, madeValue)) return refuse();
    made.back().value = madeValue;
  }
  size_t written = 0;
  std::string text;
  for (const KeyEdit& edit : made) {
    text = SetKeyInText(text.empty() ? bytes : std::string_view(text), section, edit.key, edit.value,
                        &written);
  }

  errno = 0;
  std::string why;
  const FileWrite wrote = WriteFileAtomically(*host, text, &why);
  const int cause = errno;
  if (!wrote.NewFileStands()) {
    WriteFailed(file, WriteFailureCause(*host, cause));
    Error("LWPPIni", file, 10, ErrorFromErrno(cause));
    Log("**** Update Failed (" + std::string(file) + "), Update Canceled");
    return 0;
  }
  lastWriteOk_ = true;
  if (wrote.Unconfirmed()) {
    // The new file stands: the update is made, and a caller that tried it
    // again would make it twice. What the drive reported is told.
    lastFailure_ = UnconfirmedWriteText(file, cause);
    Error("LWPPIni", file, 11, ErrorFromErrno(cause));
    Log("**** Update Written (" + std::string(file) + "), Drive Reported an Error After It");
  }
  if (step != nullptr && step->afterWrite) step->afterWrite();
  return static_cast<int16_t>(written > 32767 ? 32767 : written);
}

}  // namespace korv
