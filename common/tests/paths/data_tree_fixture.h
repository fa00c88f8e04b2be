#pragma once
// A scratch installation with two mapped drives, C: and D:, and the program
// configuration reset to its defaults (root "\nest", current folders
// "root"). Files are made by program path.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "common/settings/settings.h"
#include "platform/fs/win_path.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"
#include "platform/text/ansi_case.h"

namespace korv::testing {

class DataTreeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramConfiguration() = Configuration{};
    SetCurrentDrive('C');
  }
  void TearDown() override {
    SetCurrentDrive('C');
    ProgramConfiguration() = Configuration{};
  }

  std::filesystem::path Drive(char letter) const { return dir_.Drive(letter); }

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

  ScratchInstall dir_{"CD"};
};

}  // namespace korv::testing
