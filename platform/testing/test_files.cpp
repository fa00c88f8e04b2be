/*
 * Gives tests a scratch folder that lives as long as its object, file reads and writes without
 * newline translation, and the places of fixtures and built programs. A file that cannot be opened
 * is an exception, so a test stops at the cause.
 */
#include "platform/testing/test_files.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace korv::testing {

std::filesystem::path ScratchRoot() {
  const std::filesystem::path shm = "/dev/shm";
  std::error_code ec;
  // Creating entries needs both write and search permission, so a /dev/shm closed to this user
  // counts as missing.
  const bool usable = std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK | X_OK) == 0;
  return usable ? shm : std::filesystem::temp_directory_path();
}

TempDir::TempDir() {
  // mkdtemp replaces the six X's in place, so the string must be writable and afterwards holds the
  // real name.
  std::string pattern = (ScratchRoot() / "korvtest-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::filesystem::path TestDataPath(const std::string& relative) {
#ifdef KORV_TESTDATA_DIR
  return std::filesystem::path(KORV_TESTDATA_DIR) / relative;
#else
  return std::filesystem::path("testdata") / relative;
#endif
}

std::filesystem::path BinDir() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : self.parent_path();
}

std::int64_t ProcessBytesRead() {
  std::ifstream in("/proc/self/io");
  std::string key;
  std::int64_t value = 0;
  // Each line is a name and a number; the colon stays in the name.
  while (in >> key >> value) {
    if (key == "rchar:") return value;
  }
  throw std::runtime_error("cannot read /proc/self/io");
}

}  // namespace korv::testing
