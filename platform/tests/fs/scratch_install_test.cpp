#include "platform/testing/scratch_install.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/fs/drive_map.h"
#include "platform/fs/windows_dir.h"

namespace korv {
namespace {

// Installations nest (a fixture's and a pseudo-terminal's inside it): each
// puts back the Windows directory it found, and a name mapped again takes
// the new folder rather than a second line the first would win over.
TEST(ScratchInstall, MapsItsDrivesAndPutsBackTheWindowsDirectoryItFound) {
  setenv("KORVALINE_WINDIR", "/before", 1);
  {
    testing::ScratchInstall outer("CD");
    EXPECT_EQ(WindowsDirectory(), outer.windowsDir());
    EXPECT_EQ(DriveRootFor('d'), outer.Drive('D'));
    EXPECT_TRUE(std::filesystem::is_directory(outer.Drive('c')));
    {
      testing::ScratchInstall inner("");
      EXPECT_EQ(WindowsDirectory(), inner.windowsDir());
      EXPECT_FALSE(DriveRootFor('d'));
      inner.Map("c:", "/elsewhere");
      EXPECT_EQ(DriveRootFor('C'), std::filesystem::path("/elsewhere"));
      inner.Map("C:", outer.Drive('c').string());
      EXPECT_EQ(DriveRootFor('C'), outer.Drive('c'));
    }
    EXPECT_EQ(WindowsDirectory(), outer.windowsDir());
  }
  EXPECT_EQ(WindowsDirectory(), std::filesystem::path("/before"));
  unsetenv("KORVALINE_WINDIR");
}

}  // namespace
}  // namespace korv
