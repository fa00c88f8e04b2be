#pragma once
// A throw-away installation for tests: a Windows directory with a drive map
// that puts drive C in a temporary folder, so files are named the programs'
// way ("c:\nest\system\nest.ini") and land below the test's folder.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/testing/test_files.h"

namespace korv::testing {

class TestInstall {
 public:
  TestInstall() {
    const char* old = std::getenv("KORVALINE_WINDIR");
    hadWindir_ = old != nullptr;
    if (old) oldWindir_ = old;
    std::filesystem::create_directories(windowsDir());
    std::filesystem::create_directories(driveC() / "nest" / "system");
    WriteFileBytes(windowsDir() / "drives.map", "C:=" + driveC().string() + "\n");
    setenv("KORVALINE_WINDIR", windowsDir().c_str(), 1);
  }
  ~TestInstall() {
    if (hadWindir_) {
      setenv("KORVALINE_WINDIR", oldWindir_.c_str(), 1);
    } else {
      unsetenv("KORVALINE_WINDIR");
    }
  }
  TestInstall(const TestInstall&) = delete;
  TestInstall& operator=(const TestInstall&) = delete;

  std::filesystem::path windowsDir() const { return dir_ / "windows"; }
  std::filesystem::path driveC() const { return dir_ / "c"; }
  const std::filesystem::path& root() const { return dir_.path(); }

 private:
  TempDir dir_;
  bool hadWindir_ = false;
  std::string oldWindir_;
};

}  // namespace korv::testing
