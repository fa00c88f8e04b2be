#include "design/exchange/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/fs/regular_file.h"
#include "platform/fs/win_path.h"
#include "platform/text/byte_order_mark.h"

namespace korv {

namespace {

namespace fs = std::filesystem;

std::error_code LastError() { return std::error_code(errno, std::generic_category()); }

void ResetCounters(TextFile& file) {
  file.lineCount = 0;
  file.tail = LineEndTail::None;
  file.lastLineCut = false;
  file.position = 0;
  file.bufferIndex = 0;
  file.bufferFill = 0;
  file.buffer[0] = 0;
}

// Reads the next block into the buffer; false at the end of the file.
bool FillBuffer(TextFile& file) {
  file.bufferIndex = 0;
  file.bufferFill = 0;
  if (file.stream == nullptr) return false;
  errno = 0;
  file.bufferFill = std::fread(file.buffer.data(), 1, file.buffer.size(), file.stream);
  if (file.bufferFill == 0 && std::ferror(file.stream) != 0) file.readError = errno != 0 ? errno : EIO;
  return file.bufferFill > 0;
}

}  // namespace

TextFile::TextFile() : buffer(kTextFileBufferSize, 0) {}

TextFile::~TextFile() { CloseTextFile(*this); }

bool IsTextFileOpen(const TextFile& file) { return file.stream != nullptr; }

FileCause OpenTextFile(TextFile& file, std::string_view winPath, int openMode) {
  PathError why = PathError::None;
  std::optional<fs::path> host = ResolveWinPath(winPath, &why);
  if (!host) return FileCause::BadPath;
  FileCause cause = OpenTextFileHost(file, *host, openMode);
  file.path = std::string(winPath.substr(0, kTextFilePathLength - 1));
  return cause;
}

FileCause OpenTextFileHost(TextFile& file, const fs::path& hostPath, int openMode) {
  CloseTextFile(file);
  file.path = hostPath.string().substr(0, kTextFilePathLength - 1);
  file.fileSize = 0;
  file.readError = 0;
  ResetCounters(file);
  const bool write = openMode == kOpenCreate;
  if (!write && openMode != kOpenRead) return FileCause::Generic;
  std::error_code ec;
  if (!file.lock.Open(hostPath, write ? FileAccess::Write : FileAccess::Read, FileShare::None,
                      write ? FileDisposition::OpenAlways : FileDisposition::OpenExisting)) {
    return FileCauseOf(file.lock.error());
  }
  // The file is emptied once the lock is ours (the lock's open refused
  // anything but a regular file).
  if (write) {
    fs::resize_file(hostPath, 0, ec);
    if (ec) {
      file.lock.Close();
      return FileCauseOf(ec);
    }
  }
  // The file held is opened through the one open of regular files: what
  // stands there now is a regular file, or nothing is read or written.
  const RegularFileOpen opened = write ? OpenRegularFileForWriting(hostPath, "r+b") : OpenRegularFile(hostPath);
  file.stream = opened.file;
  errno = opened.notRegular ? EACCES : opened.error;
  if (file.stream == nullptr) {
    FileCause cause = FileCauseOf(LastError());
    file.lock.Close();
    return cause == FileCause::None ? FileCause::Generic : cause;
  }
  // Every write goes straight to the file, so each one is checked.
  if (write) std::setvbuf(file.stream, nullptr, _IONBF, 0);
  file.hostPath = hostPath;
  if (!write && std::fseek(file.stream, 0, SEEK_END) == 0) {
    long size = std::ftell(file.stream);
    file.fileSize = size > 0 ? size : 0;
    std::fseek(file.stream, 0, SEEK_SET);
  }
  return FileCause::None;
}

void CloseTextFile(TextFile& file) {
  if (file.stream != nullptr) std::fclose(file.stream);
  file.stream = nullptr;
  file.lock.Close();
}

void RewindTextFile(TextFile& file) {
  if (file.stream != nullptr) std::fseek(file.stream, 0, SEEK_SET);
  ResetCounters(file);
}

namespace {

// Takes what the line end before still takes from the bytes at `at` (the
// rest of a CR LF, CR CR LF or LF CR whose first byte ended the line
// before, perhaps in the block before). True when that line end turns out
// to have been two: a CR CR not followed by an LF ended an empty line.
bool TakeLineEndTail(TextFile& file, const char* bytes, std::size_t fill, std::size_t& at) {
  while (file.tail != LineEndTail::None && at < fill) {
    const char c = bytes[at];
    switch (file.tail) {
      case LineEndTail::AfterCr:
        file.tail = LineEndTail::None;
        if (c == '\n') ++at;
        if (c == '\r') {
          ++at;
          file.tail = LineEndTail::AfterCrCr;
        }
        break;
      case LineEndTail::AfterCrCr:
        if (c == '\n') {
          ++at;
          file.tail = LineEndTail::None;
          break;
        }
        // The second CR ended a line of its own; an LF may still follow
        // it.
        file.tail = LineEndTail::AfterCr;
        return true;
      case LineEndTail::AfterLf:
        file.tail = LineEndTail::None;
        if (c == '\r') ++at;
        break;
      case LineEndTail::None:
        break;
    }
  }
  return false;
}

// A byte-order mark is no part of the text: the first line read from the
// file's start begins after one.
void SkipByteOrderMark(TextFile& file) {
  if (file.position != 0 || file.tail != LineEndTail::None) return;
  if (file.bufferIndex >= file.bufferFill && !FillBuffer(file)) return;
  const std::size_t mark =
      ByteOrderMarkLength(std::string_view(file.buffer.data() + file.bufferIndex, file.bufferFill - file.bufferIndex));
  file.bufferIndex += mark;
  file.position += static_cast<std::int64_t>(mark);
}

}  // namespace

int ReadLine(TextFile& file, char* buffer, int size) {
  SkipByteOrderMark(file);
  int stored = 0;
  bool ended = false;
  bool cut = false;
  while (!ended) {
    if (file.bufferIndex >= file.bufferFill && !FillBuffer(file)) {
      // A CR CR at the end of the file: the second CR ended an empty line.
      const bool emptyLine = file.tail == LineEndTail::AfterCrCr;
      file.tail = LineEndTail::None;
      if (stored == 0 && !cut && !emptyLine) {
        if (size > 0) buffer[0] = 0;
        file.lastLineCut = false;
        return -1;
      }
      break;
    }
    // The bytes of the buffer are taken in a loop of locals: the file's
    // counters are brought up to date once per buffer, not once per byte.
    const char* bytes = file.buffer.data();
    const std::size_t fill = file.bufferFill;
    std::size_t at = file.bufferIndex;
    ended = TakeLineEndTail(file, bytes, fill, at);
    while (!ended && at < fill) {
      const char c = bytes[at++];
      if (c == '\r' || c == '\n') {
        file.tail = c == '\r' ? LineEndTail::AfterCr : LineEndTail::AfterLf;
        ended = true;
        break;
      }
      if (stored < size - 1) {
        buffer[stored++] = c;
      } else {
        cut = true;
      }
    }
    file.position += static_cast<std::int64_t>(at - file.bufferIndex);
    file.bufferIndex = at;
  }
  if (size > 0) buffer[stored] = 0;
  file.lastLineCut = cut;
  ++file.lineCount;
  return stored;
}

int ReadLineString(TextFile& file, std::string& line, int size) {
  std::vector<char> text(static_cast<std::size_t>(std::max(size, 1)), 0);
  int n = ReadLine(file, text.data(), size);
  line.assign(text.data(), n > 0 ? static_cast<std::size_t>(n) : 0);
  return n;
}

void WriteLine(TextFile& file, std::string_view text) {
  std::string line(text);
  if (line.empty() || line.back() != '\n') line += '\n';
  line.insert(line.size() - 1, 1, '\r');
  if (file.stream == nullptr) throw FileException{FileCause::InvalidFile, file.path};
  errno = 0;
  const std::size_t written = std::fwrite(line.data(), 1, line.size(), file.stream);
  if (written != line.size() || std::fflush(file.stream) != 0) {
    FileCause cause = FileCauseOf(LastError());
    throw FileException{cause == FileCause::None ? FileCause::Generic : cause, file.path};
  }
  file.position += static_cast<std::int64_t>(written);
  ++file.lineCount;
}

int GetPercentDone(const TextFile& file) {
  if (file.fileSize <= 0) return 100;
  const std::int64_t percent = file.position * 100 / file.fileSize;
  return static_cast<int>(std::min<std::int64_t>(percent, 100));
}

std::int64_t GetFilePosition(const TextFile& file) { return file.position; }

std::int64_t SeekTextFile(TextFile& file, std::int64_t offset) {
  const std::int64_t block = offset / static_cast<std::int64_t>(kTextFileBufferSize);
  const std::int64_t blockStart = block * static_cast<std::int64_t>(kTextFileBufferSize);
  file.bufferIndex = 0;
  file.bufferFill = 0;
  // A line that ended with the CR or LF before the offset has the rest of
  // its line end still to come: it is no line of its own.
  file.tail = LineEndTail::None;
  if (file.stream != nullptr && offset > 0 && std::fseek(file.stream, static_cast<long>(offset - 1), SEEK_SET) == 0) {
    const int before = std::fgetc(file.stream);
    if (before == '\r') file.tail = LineEndTail::AfterCr;
    if (before == '\n') file.tail = LineEndTail::AfterLf;
  }
  if (file.stream != nullptr && std::fseek(file.stream, static_cast<long>(blockStart), SEEK_SET) == 0) {
    FillBuffer(file);
  }
  file.bufferIndex = static_cast<std::size_t>(offset - blockStart);
  file.position = offset;
  return offset;
}

void GetFilePath(const TextFile& file, char* buffer, int size) {
  if (size <= 0) return;
  const std::size_t n = std::min(file.path.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, file.path.data(), n);
  buffer[n] = 0;
}

}  // namespace korv
