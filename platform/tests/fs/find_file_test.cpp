/*
 * Checks a Windows-style file search over a host folder: which names a pattern yields and in what
 * order, and the attributes, size and time reported for each. The fixture maps drive C to a
 * temporary folder through drives.map, so patterns go through the same drive lookup and caseless
 * folder matching as a Windows path. A search starts with FindFirst and goes on with FindNext
 * until one of them returns false.
 */
#include "platform/fs/find_file.h"
#include "platform/fs/win_path.h"
#include "platform/testing/test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <utime.h>

namespace korv {
namespace {

using korv::testing::TempDir;
using korv::testing::WriteFileBytes;

class FindFileTest : public ::testing::Test {
 protected:
  // The order matters: the variable and the map must be in place before SetCurrentDirectory can
  // resolve c:. Setting the current directory for each test also undoes the change another test
  // made to it.
  void SetUp() override {
    ::setenv("KORVALINE_WINDIR", win_.path().c_str(), 1);
    WriteFileBytes(win_ / "drives.map", "C:=" + drive_.path().string() + "\n");
    geometry_ = drive_.path() / "design" / "Geometry";
    std::filesystem::create_directories(geometry_ / "Old");
    WriteFileBytes(geometry_ / "PART1.DES", "12");
    WriteFileBytes(geometry_ / "part2.des", "123");
    WriteFileBytes(geometry_ / "Notes.txt", "hello");
    WriteFileBytes(geometry_ / ".hidden.des", "");
    WriteFileBytes(geometry_ / "ro.des", "");
    ::chmod((geometry_ / "ro.des").c_str(), 0444);
    ::mkfifo((geometry_ / "pipe.des").c_str(), 0644);
    // Access and modification time, in seconds; the second is the one expected back as
    // lastWriteTime.
    utimbuf times{1000000000, 1000000000};
    ::utime((geometry_ / "Notes.txt").c_str(), &times);
    ASSERT_TRUE(SetCurrentDirectory("c:\\"));
  }

  static std::vector<std::string> Names(const std::string& pattern) {
    std::vector<std::string> names;
    FileFinder finder;
    FindData data;
    for (bool more = finder.FindFirst(pattern, &data); more; more = finder.FindNext(&data))
      names.push_back(data.name);
    return names;
  }

  TempDir win_;
  TempDir drive_;
  std::filesystem::path geometry_;
};

TEST_F(FindFileTest, ListsMatchingEntriesInNameOrder) {
  using Names_ = std::vector<std::string>;
  struct Case {
    const char* pattern;
    Names_ names;
  };
  // The pattern *.* also takes names without a dot, such as Old. A missing folder, an empty last
  // part, a step above the drive root and an unmapped letter all give an empty list.
  const Case cases[] = {
      {"c:\\DESIGN\\geometry\\*.des", {".hidden.des", "PART1.DES", "part2.des", "pipe.des", "ro.des"}},
      {"c:/design/geometry/*.*",
       {".", "..", ".hidden.des", "Notes.txt", "Old", "PART1.DES", "part2.des", "pipe.des", "ro.des"}},
      {"c:\\design\\geometry\\PART?.DES", {"PART1.DES", "part2.des"}},
      {"c:\\design\\geometry\\notes.TXT", {"Notes.txt"}},
      {"c:\\*.*", {"design"}},  // a drive root has no "." and ".."
      {"c:\\design\\geometry\\*.nst", {}},
      {"c:\\design\\missing\\*.*", {}},
      {"c:\\design\\geometry\\", {}},
      {"c:\\..\\*.*", {}},
      {"q:\\*.*", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Names(c.pattern), c.names) << c.pattern;

  // From here a bare pattern and one with only c: in front both start in geometry, and .. leads to
  // design, which holds just Geometry.
  ASSERT_TRUE(SetCurrentDirectory("c:\\design\\geometry"));
  EXPECT_EQ(Names("*.txt"), Names_{"Notes.txt"});
  EXPECT_EQ(Names("c:*.txt"), Names_{"Notes.txt"});
  EXPECT_EQ(Names("..\\*.*"), (Names_{".", "..", "Geometry"}));
}

TEST_F(FindFileTest, ReportsAttributesSizeAndTime) {
  struct Case {
    const char* name;
    std::uint32_t attributes;
    std::uint64_t size;
  };
  // Sizes are the bytes written in SetUp, so "hello" gives 5 and "123" gives 3; a folder and a
  // pipe report 0.
  const Case cases[] = {
      {"Notes.txt", kFileAttributeNormal, 5},     {"part2.des", kFileAttributeNormal, 3},
      {"ro.des", kFileAttributeReadOnly, 0},      {"Old", kFileAttributeDirectory, 0},
      {".hidden.des", kFileAttributeHidden, 0},   {"pipe.des", kFileAttributeSystem, 0},
      {"..", kFileAttributeDirectory, 0},
  };
  for (const Case& c : cases) {
    FileFinder finder;
    FindData data;
    ASSERT_TRUE(finder.FindFirst("c:\\design\\geometry\\*.*", &data));
    bool found = false;
    do {
      // In a do-while, continue jumps to the condition, so FindNext still moves on to the next
      // entry.
      if (data.name != c.name) continue;
      found = true;
      EXPECT_EQ(data.attributes, c.attributes) << c.name;
      EXPECT_EQ(data.size, c.size) << c.name;
    } while (finder.FindNext(&data));
    EXPECT_TRUE(found) << c.name;
  }
  FindData notes;
  EXPECT_NE(GetFileAttributesOf(geometry_ / "Notes.txt", &notes), 0u);
  EXPECT_EQ(notes.lastWriteTime, 1000000000);
  // Zero stands for no such file, which is why a plain file must report a nonzero attribute.
  EXPECT_EQ(GetFileAttributesOf(geometry_ / "missing"), 0u);
}

}  // namespace
}  // namespace korv
