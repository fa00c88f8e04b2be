/*
 * Checks the search for design and nest files in the data trees of one drive or of the fixed
 * drives together. The fixture lays out small trees on c: and d: that mix files to be found with
 * entries that must be passed over. Most tests run SearchDataTrees and compare the hits as sorted
 * text lines, or just their number. A search also moves the current drive, so the order of the
 * drive entries matters. The last test covers the tab-separated line that carries a found file as
 * text.
 */
#include "common/filesearch/file_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/paths/dir_lists.h"
#include "common/tests/paths/data_tree_fixture.h"
#include "platform/fs/win_path.h"

namespace korv {
namespace {

class FileSearchTest : public testing::DataTreeFixture {
 protected:
  // Upper and lower case are mixed in these paths while the expected lines are all lower case, so
  // matching must ignore case and the line must fold it.
  void SetUp() override {
    DataTreeFixture::SetUp();
    MakeFile("c:\\nest\\USER\\DESIGN\\JOB1\\GEOMETRY\\PART1.DES");
    MakeFile("c:\\nest\\USER\\DESIGN\\JOB1\\GEOMETRY\\part2.des");
    MakeFile("c:\\nest\\USER\\DESIGN\\JOB1\\GEOMETRY\\notes.txt");
    // A folder whose name fits *.des; it must not be listed as a file.
    MakeFolder("c:\\nest\\USER\\DESIGN\\JOB1\\GEOMETRY\\old.des");
    MakeFile("c:\\nest\\USER\\DESIGN\\empty\\readme.des");  // no GEOMETRY folder
    MakeFile("c:\\nest\\USER\\DESIGN\\stray.des");          // not a folder
    MakeFile("c:\\nest\\USER\\PROD\\root\\NEST\\plate1.nst");
    MakeFile("c:\\nest\\USER\\PROD\\root\\COMP\\a.cmp");
    MakeFile("d:\\nest\\user\\design\\job9\\geometry\\bracket.des");
    MakeFile("d:\\nest\\user\\prod\\p2\\nest\\plate2.nst");
  }

  // Sorting makes the comparison independent of the order in which folders are read.
  static std::vector<std::string> Lines(const std::vector<FoundFile>& found) {
    std::vector<std::string> lines;
    for (const FoundFile& f : found) lines.push_back(FoundFileLine(f));
    std::sort(lines.begin(), lines.end());
    return lines;
  }
};

TEST_F(FileSearchTest, FindsDesignAndNestFilesOnOneDriveOrAll) {
  std::vector<std::string> drives = ListDriveEntries();
  struct Case {
    std::string scope;
    int kind;
    std::string spec;
    // Must be given in sorted order, as Lines() returns them: bracket.des on d: comes before
    // part1.des on c:.
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"c:", 1, "*.des", {"part1.des\tc:\tjob1", "part2.des\tc:\tjob1"}},
      {"c:", 1, "*.*", {"notes.txt\tc:\tjob1", "part1.des\tc:\tjob1", "part2.des\tc:\tjob1"}},
      {"c:", 1, "part1.des", {"part1.des\tc:\tjob1"}},
      {"d:", 1, "*.des", {"bracket.des\td:\tjob9"}},
      {"c:", 3, "*.nst", {"plate1.nst\tc:\troot"}},
      {kAllFixedDrives, 1, "*.des", {"bracket.des\td:\tjob9", "part1.des\tc:\tjob1", "part2.des\tc:\tjob1"}},
      {kAllFixedDrives, 3, "*.nst", {"plate1.nst\tc:\troot", "plate2.nst\td:\tp2"}},
      {"q:", 1, "*.des", {}},                   // no such drive
      {"c:", 2, "*.cmp", {}},                   // only designs and nests are searched
      {"c:", 1, "..\\*.des", {}},               // a specification never leaves the folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scope + " " + c.spec);
    EXPECT_EQ(Lines(SearchDataTrees(c.scope, drives, c.kind, c.spec)), c.lines);
  }
}

TEST_F(FileSearchTest, AllFixedDrivesSkipsFloppyDrivesAndNonDriveEntries) {
  // Drive a: maps to the same folder as c:; a search of it would list twice.
  testing::WriteFileBytes(dir_.path() / "windows" / "drives.map", "A:=" + Drive('c').string() + "\nC:=" +
                                                                      Drive('c').string() + "\nD:=" + Drive('d').string() + "\n");
  std::vector<std::string> entries = {"[-a-]", "[-b-]", "[-c-]", kAllFixedDrives, "[job1]"};
  // Searching a: as well would give four hits, part1.des and part2.des twice each.
  auto found = SearchDataTrees(kAllFixedDrives, entries, 1, "*.des");
  EXPECT_EQ(found.size(), 2u);
  // The drive searched last stays current.
  EXPECT_EQ(GetCurrentDrive(), 'C');
  SearchDataTrees(kAllFixedDrives, ListDriveEntries(), 1, "*.des");
  EXPECT_EQ(GetCurrentDrive(), 'D');
}

TEST_F(FileSearchTest, StopsAtTheResultLimit) {
  // Needs more matches than kMaxFoundFiles: these 1030 and bracket.des from SetUp make 1031. A
  // limit raised above that would fail the check below.
  for (int i = 0; i < 1030; ++i) MakeFile("d:\\nest\\user\\design\\big\\geometry\\f" + std::to_string(i) + ".des", "");
  auto found = SearchDataTrees("d:", ListDriveEntries(), 1, "*.des");
  EXPECT_EQ(found.size(), kMaxFoundFiles);
}

TEST(FoundFileLine, SplitsIntoNameDriveAndFolder) {
  FoundFile file;
  ASSERT_TRUE(SplitFoundFileLine("part1.des\tc:\tjob1", file));
  EXPECT_EQ(file.name, "part1.des");
  EXPECT_EQ(file.drive, "c:");
  EXPECT_EQ(file.folder, "job1");
  // Two fields are not enough; the folder is required.
  EXPECT_FALSE(SplitFoundFileLine("part1.des\tc:", file));
  // The braces fill FoundFile as drive, folder, name, while the line reads name, drive, folder.
  EXPECT_EQ(FoundFileLine({"C:", "JOB1", "A Long Name Of A Design.DES"}), "a long name of a design.des\tc:\tjob1");
}

}  // namespace
}  // namespace korv
