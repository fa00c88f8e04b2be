#pragma once
// The scratch installation of the settings, table and component tests, with
// drive C's system folder made, so files are named the programs' way
// ("c:\nest\system\nest.ini") and land below the test's folder.
#include <filesystem>

#include "platform/testing/scratch_install.h"

namespace korv::testing {

class TestInstall : public ScratchInstall {
 public:
  TestInstall() { std::filesystem::create_directories(driveC() / "nest" / "system"); }

  std::filesystem::path driveC() const { return Drive('c'); }
  const std::filesystem::path& root() const { return path(); }
};

}  // namespace korv::testing
