#include "formshared/config_ini.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/testing/scratch_install.h"

namespace korv {
namespace {

TEST(LocateConfigIni, PrefersTheCurrentNameAndFallsBackToTheOldOne) {
  testing::ScratchInstall install("");
  const std::filesystem::path win = install.windowsDir();
  // Neither file: the old name, though it does not exist either.
  EXPECT_EQ(LocateConfigIni(), win / "zovazer.ini");
  testing::WriteFileBytes(win / "zovazer.ini", "[system]\r\n");
  EXPECT_EQ(LocateConfigIni(), win / "zovazer.ini");
  // The current name wins, found without regard to case.
  testing::WriteFileBytes(win / "DEDEVER32.INI", "");
  EXPECT_EQ(LocateConfigIni(), win / "DEDEVER32.INI");
}

}  // namespace
}  // namespace korv
