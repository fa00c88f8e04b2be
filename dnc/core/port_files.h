#pragma once
// The files and child programs a port holds while it serves a transfer:
// shared by the serving code and the server's own set-up and tear-down.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/fs/atomic_file.h"
#include "platform/fs/file_identity.h"
#include "platform/process/process.h"

namespace korv {

// The open tape or upload file of a port. An upload is written straight to
// a unique temporary file beside its destination, every write checked, and
// is renamed over the destination only when all of it was written.
struct PortFile {
  std::FILE* file = nullptr;  // a tape being read
  bool upload = false;
  // The tape met a line longer than any a control takes: nothing more is
  // read from it, and the transfer fails.
  bool lineTooLong = false;
  // A read of the tape failed: nothing more is read from it either, and the
  // transfer fails rather than end as if the tape had.
  bool readFailed = false;
  TempFile temp;                      // upload: the unique file being written
  std::filesystem::path destination;  // upload: where it goes when complete
  // upload: a write failed; the temporary file is gone and nothing is stored.
  bool failed = false;
  std::string failure;  // why, for the log
  long linesWritten = 0;  // upload: lines written so far
  ~PortFile() {
    if (file) std::fclose(file);
    if (temp.fd >= 0) ::close(temp.fd);
  }
};

// A job being served: what its stamp needs once its tape has opened.
struct JobStamp {
  bool fromQueue = false;
  std::string queue;
  std::string key;
  std::string tapePath;
  // The tape file sent (the filter's input for a filtered tape): the job is
  // stamped only while it still names this file.
  std::optional<FileIdentity> sentTape;
};

// An output filter started for a port.
struct FilterRun {
  ChildProcess child;
  std::filesystem::path input;  // the tape the filter reads
  std::filesystem::path output;
  std::string outputName;
  std::int64_t startedMs = 0;
  JobStamp job;
};

}  // namespace korv
