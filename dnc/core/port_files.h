#pragma once
// The files and child programs a port holds while it serves a transfer:
// shared by the serving code and the server's own set-up and tear-down.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/process/process.h"

namespace korv {

// The open tape or upload file of a port.
struct PortFile {
  std::FILE* file = nullptr;
  bool upload = false;
  std::filesystem::path tempPath;     // upload: the unique file being written
  std::filesystem::path destination;  // upload: where it goes when complete
  ~PortFile() {
    if (file) std::fclose(file);
  }
};

// A job being served: what its stamp needs once its tape has opened.
struct JobStamp {
  bool fromQueue = false;
  std::string queue;
  std::string key;
  std::string tapePath;
  long transmissions = 0;
  bool hasAvlName = false;
  std::string avlName;
};

// An output filter started for a port.
struct FilterRun {
  ChildProcess child;
  std::filesystem::path output;
  std::string outputName;
  std::int64_t startedMs = 0;
  JobStamp job;
};

}  // namespace korv
