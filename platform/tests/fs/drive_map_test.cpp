/*
 * Checks how the Windows folder is chosen from the environment, and how the drives.map in that
 * folder turns drive letters into host folders and device names into device paths. The lookups
 * take no folder argument, so each test steers them by setting HOME and KORVALINE_WINDIR to
 * temporary folders before the first call. The second test then walks through three states of the
 * map: absent, filled with good and bad lines, and replaced.
 */
#include "platform/fs/drive_map.h"
#include "platform/fs/windows_dir.h"
#include "platform/testing/test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace korv {
namespace {

using korv::testing::TempDir;
using korv::testing::WriteFileBytes;

TEST(WindowsDirectory, ComesFromTheEnvironmentElseTheUsersConfigFolder) {
  TempDir home;
  ::setenv("HOME", home.path().c_str(), 1);
  ::setenv("KORVALINE_WINDIR", "/srv/korvaline/win", 1);
  EXPECT_EQ(WindowsDirectory(), std::filesystem::path("/srv/korvaline/win"));
  ::setenv("KORVALINE_WINDIR", "", 1);
  // An empty variable counts as unset, so this gives the same fallback under HOME as the unset
  // case below.
  EXPECT_EQ(WindowsDirectory(), home.path() / ".config" / "korvaline");
  ::unsetenv("KORVALINE_WINDIR");
  EXPECT_EQ(WindowsDirectory(), home.path() / ".config" / "korvaline");
}

TEST(DriveMap, MapsDrivesAndDevicesFromTheMapFile) {
  TempDir win;
  TempDir home;
  ::setenv("HOME", home.path().c_str(), 1);
  ::setenv("KORVALINE_WINDIR", win.path().c_str(), 1);
  std::filesystem::create_directories(win / "d");

  // No map file: only C, at ~/korvaline/c, which is no drive until it exists.
  EXPECT_EQ(DriveRootFor('c'), home.path() / "korvaline" / "c");
  EXPECT_EQ(GetLogicalDriveLetters(), std::vector<char>{'C'});
  EXPECT_EQ(GetDriveType('C'), DriveType::NoRootDir);
  std::filesystem::create_directories(home.path() / "korvaline" / "c");
  EXPECT_EQ(GetDriveType('C'), DriveType::Fixed);

  // Mixes both line endings, both comment marks, blanks around the equals sign and either letter
  // case. D is given twice, and the first line must win.
  WriteFileBytes(win / "drives.map",
                 "; shop drives\r\n"
                 "d: = " + (win / "d").string() + "\r\n"
                 "# comment\n"
                 "\n"
                 "E:=relative/path\n"
                 "F:=/no/such/folder\n"
                 "com1=/dev/ttyUSB0\n"
                 "COM2 = /dev/ttyS7  \n"
                 "D:=/second/line/ignored\n"
                 "LPT1=relative\n"
                 "junk line\n");
  struct Case {
    char letter;
    std::optional<std::filesystem::path> root;
    DriveType type;
  };
  const Case cases[] = {
      {'C', home.path() / "korvaline" / "c", DriveType::Fixed},  // default kept when the map names no C
      {'d', win / "d", DriveType::Fixed},
      {'E', std::nullopt, DriveType::NoRootDir},  // a relative folder is refused
      {'F', "/no/such/folder", DriveType::NoRootDir},
      {'G', std::nullopt, DriveType::NoRootDir},
      {'1', std::nullopt, DriveType::NoRootDir},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DriveRootFor(c.letter), c.root) << c.letter;
    EXPECT_EQ(GetDriveType(c.letter), c.type) << c.letter;
  }
  // A letter is listed once it has a root, whether or not the folder exists: F stays, while E
  // drops out with its relative folder.
  EXPECT_EQ(GetLogicalDriveLetters(), (std::vector<char>{'C', 'D', 'F'}));
  EXPECT_EQ(LookupDeviceMapping("COM1"), "/dev/ttyUSB0");
  EXPECT_EQ(LookupDeviceMapping("com2"), "/dev/ttyS7");
  EXPECT_EQ(LookupDeviceMapping("COM3"), std::nullopt);
  EXPECT_EQ(LookupDeviceMapping("LPT1"), std::nullopt);
  EXPECT_EQ(LookupDeviceMapping("D:"), std::nullopt);

  WriteFileBytes(win / "drives.map", "C:=" + (win / "d").string() + "\n");
  EXPECT_EQ(DriveRootFor('C'), win / "d");  // read anew on every call
}

}  // namespace
}  // namespace korv
