#include "platform/fs/drive_map.h"
#include "platform/fs/windows_dir.h"
#include "platform/testing/test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <thread>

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
  EXPECT_EQ(GetLogicalDriveLetters(), (std::vector<char>{'C', 'D', 'F'}));
  EXPECT_EQ(LookupDeviceMapping("COM1"), "/dev/ttyUSB0");
  EXPECT_EQ(LookupDeviceMapping("com2"), "/dev/ttyS7");
  EXPECT_EQ(LookupDeviceMapping("COM3"), std::nullopt);
  EXPECT_EQ(LookupDeviceMapping("LPT1"), std::nullopt);
  EXPECT_EQ(LookupDeviceMapping("D:"), std::nullopt);

  WriteFileBytes(win / "drives.map", "C:=" + (win / "d").string() + "\n");
  EXPECT_EQ(DriveRootFor('C'), win / "d");  // read anew on every call
}

// The server resolves paths through the map several times a transfer: the
// map is read again only when the file changed, and any change is seen at
// the next look-up, also one that keeps the file's size and comes at once.
TEST(DriveMap, IsReadAgainOnlyWhenTheFileChanged) {
  TempDir win;
  TempDir home;
  ::setenv("HOME", home.path().c_str(), 1);
  ::setenv("KORVALINE_WINDIR", win.path().c_str(), 1);
  const std::filesystem::path map = win / "drives.map";
  // A shop's map with its comments: far more bytes than reading the
  // process's own counters takes.
  const std::string first = "; " + std::string(2000, '=') + "\nC:=/srv/first\nD:=/srv/drive\n";
  WriteFileBytes(map, first);
  EXPECT_EQ(DriveRootFor('C'), std::filesystem::path("/srv/first"));
  // Read again once the file's last change is a while ago: no change with
  // the same size and times can come after that.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(DriveRootFor('C'), std::filesystem::path("/srv/first"));
  const std::int64_t before = korv::testing::ProcessBytesRead();
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(DriveRootFor('D'), std::filesystem::path("/srv/drive"));
    ASSERT_EQ(LookupDeviceMapping("COM1"), std::nullopt);
  }
  EXPECT_LT(korv::testing::ProcessBytesRead() - before, static_cast<std::int64_t>(first.size()));

  struct Change {
    const char* what;
    std::function<void()> make;
    std::filesystem::path c;
  };
  const std::filesystem::path renamed = win / "next.map";
  const Change changes[] = {
      {"rewritten in place, same size", [&] { WriteFileBytes(map, "C:=/srv/secnd\nD:=/srv/drive\n"); }, "/srv/secnd"},
      {"again at once, same size", [&] { WriteFileBytes(map, "C:=/srv/third\nD:=/srv/drive\n"); }, "/srv/third"},
      {"replaced by a rename",
       [&] {
         WriteFileBytes(renamed, "C:=/srv/fourth\n");
         std::filesystem::rename(renamed, map);
       },
       "/srv/fourth"},
      {"removed", [&] { std::filesystem::remove(map); }, home.path() / "korvaline" / "c"},
      {"made again", [&] { WriteFileBytes(map, "C:=/srv/fifth\n"); }, "/srv/fifth"},
  };
  for (const Change& change : changes) {
    change.make();
    EXPECT_EQ(DriveRootFor('C'), change.c) << change.what;
  }
  // Another installation's map is its own.
  TempDir other;
  WriteFileBytes(other / "drives.map", "C:=/srv/other\n");
  ::setenv("KORVALINE_WINDIR", other.path().c_str(), 1);
  EXPECT_EQ(DriveRootFor('C'), std::filesystem::path("/srv/other"));
}

}  // namespace
}  // namespace korv
