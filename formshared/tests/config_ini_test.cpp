#include "formshared/config_ini.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/testing/test_files.h"

namespace korv {
namespace {

TEST(LocateConfigIni, PrefersTheCurrentNameAndFallsBackToTheOldOne) {
  testing::TempDir win;
  setenv("KORVALINE_WINDIR", win.path().c_str(), 1);
  // Neither file: the old name, though it does not exist either.
  EXPECT_EQ(LocateConfigIni(), win.path() / "zovazer.ini");
  testing::WriteFileBytes(win / "zovazer.ini", "[system]\r\n");
  EXPECT_EQ(LocateConfigIni(), win.path() / "zovazer.ini");
  // The current name wins, found without regard to case.
  testing::WriteFileBytes(win / "DEDEVER32.INI", "");
  EXPECT_EQ(LocateConfigIni(), win.path() / "DEDEVER32.INI");
  unsetenv("KORVALINE_WINDIR");
}

}  // namespace
}  // namespace korv
