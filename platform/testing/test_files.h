#pragma once
// Small helpers for tests: a private temporary folder and whole-file reads
// and writes, so fixtures can be compared byte for byte.
#include <cstdint>
#include <filesystem>
#include <string>

namespace korv::testing {

// Where tests keep their scratch folders: the memory file system
// (/dev/shm) where the machine has one, else the system's temporary folder.
// Tests write, flush and rename thousands of files (the write-fault sweeps
// above all); in memory a flush costs nothing, and the fault layer still
// counts and fails every step as on a disk.
std::filesystem::path ScratchRoot();

// A fresh folder under ScratchRoot(), removed with its contents when the
// object goes out of scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);
// Absolute path of a fixture below the checked-in testdata/ folder.
std::filesystem::path TestDataPath(const std::string& relative);
// The folder the programs, libraries and plug-ins are built into.
std::filesystem::path BinDir();

// The bytes this process has read through the system so far (its rchar), so
// a test can tell a file read once from one read again and again, or one
// read whole from one of which only the head was read.
std::int64_t ProcessBytesRead();

}  // namespace korv::testing
