#pragma once
// A throw-away installation with two mapped drives, C: and D:, each a
// temporary folder, and the program configuration reset to its defaults
// (root "\nest", current folders "root"). Files are made by program path.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/settings/settings.h"
#include "platform/fs/win_path.h"
#include "platform/testing/test_files.h"
#include "platform/text/ansi_case.h"

namespace korv::testing {

class DataTreeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("KORVALINE_WINDIR");
    hadWindir_ = old != nullptr;
    if (old) oldWindir_ = old;
    std::filesystem::create_directories(dir_.path() / "windows");
    std::filesystem::create_directories(Drive('c'));
    std::filesystem::create_directories(Drive('d'));
    WriteFileBytes(dir_.path() / "windows" / "drives.map",
                   "C:=" + Drive('c').string() + "\nD:=" + Drive('d').string() + "\n");
    setenv("KORVALINE_WINDIR", (dir_.path() / "windows").c_str(), 1);
    ProgramConfiguration() = Configuration{};
    SetCurrentDrive('C');
  }
  void TearDown() override {
    SetCurrentDrive('C');
    if (hadWindir_) {
      setenv("KORVALINE_WINDIR", oldWindir_.c_str(), 1);
    } else {
      unsetenv("KORVALINE_WINDIR");
    }
    ProgramConfiguration() = Configuration{};
  }

  std::filesystem::path Drive(char letter) const { return dir_.path() / std::string(1, letter); }

  // The host path of a program path such as "c:\nest\user\prod\root\comp\a.cmp"
  // (folders separated by backslashes, spelt as given).
  std::filesystem::path Host(const std::string& programPath) const {
    std::filesystem::path host = Drive(LowerAnsiChar(programPath[0]));
    std::string rest = programPath.substr(2);
    size_t pos = 0;
    while (pos < rest.size()) {
      size_t end = rest.find('\\', pos);
      if (end == std::string::npos) end = rest.size();
      if (end > pos) host /= rest.substr(pos, end - pos);
      pos = end + 1;
    }
    return host;
  }
  void MakeFolder(const std::string& programPath) const { std::filesystem::create_directories(Host(programPath)); }
  void MakeFile(const std::string& programPath, const std::string& bytes = "x") const {
    std::filesystem::create_directories(Host(programPath).parent_path());
    WriteFileBytes(Host(programPath), bytes);
  }
  std::string Read(const std::string& programPath) const { return ReadFileBytes(Host(programPath)); }
  bool Exists(const std::string& programPath) const { return std::filesystem::exists(Host(programPath)); }

  TempDir dir_;
  bool hadWindir_ = false;
  std::string oldWindir_;
};

}  // namespace korv::testing
