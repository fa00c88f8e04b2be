/*
 * Ends the process with a message when a property fails, and puts fuzz input on disk under one
 * randomly named temporary folder shared by the calls of a process.
 */
#include "fuzz/targets/fuzz_check.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace korv::fuzz {

namespace {

class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("korv-fuzz-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

void FuzzCheck(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

std::filesystem::path ScratchFile(std::string_view name, std::string_view bytes) {
  // Made on the first call and kept until the process exits normally; a later call with the same
  // name overwrites the earlier file.
  static ScratchFolder folder;
  const std::filesystem::path file = folder.path() / std::string(name);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a failed write shows in the stream's state before the check.
  out.close();
  FuzzCheck(static_cast<bool>(out), "scratch file written");
  return file;
}

}  // namespace korv::fuzz
