#pragma once
// File failures of the design program as one value: the cause of the
// failure in the numbering the file-error messages are looked up by, and
// the file it happened to. Text files throw it when a write fails; the
// commands catch it and show its message (ReportFileException).
#include <string>
#include <system_error>

#include "platform/fs/shared_open.h"

namespace korv {

enum class FileCause : int {
  None = 0,
  Generic = 1,
  FileNotFound = 2,
  BadPath = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidFile = 6,
  RemoveCurrentDir = 7,
  DirectoryFull = 8,
  BadSeek = 9,
  HardIo = 10,
  SharingViolation = 11,
  LockViolation = 12,
  DiskFull = 13,
  EndOfFile = 14,
};

struct FileException {
  FileCause cause = FileCause::None;
  std::string fileName;
};

// The cause of a refused open.
FileCause FileCauseOf(OpenError error);
// The cause of a failed read, write or seek, from the system's error.
FileCause FileCauseOf(std::error_code error);

// The string of the common resource library that tells the cause, 0 for
// the causes that have none (none, generic).
unsigned FileCauseStringId(FileCause cause);

}  // namespace korv
