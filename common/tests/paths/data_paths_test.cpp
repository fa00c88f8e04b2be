/*
 * Checks how data file names, folders and paths are built, refused and taken apart, and how
 * folders are listed for the dialogs. The plain tests compare strings from tables and need no
 * files. Those on the fixture work in a scratch installation with drives C: and D: and settings
 * reset around each test, so they may change the current folder and the configuration freely.
 */
#include "common/paths/data_paths.h"

#include <gtest/gtest.h>

#include <string>

#include "common/paths/dir_lists.h"
#include "common/tests/paths/data_tree_fixture.h"
#include "platform/fs/win_path.h"

namespace korv {
namespace {

// The longest name that still gets an extension has 46 characters, which makes 50 with the dot and
// three letters. One more leaves the name as it was, and so does an unknown kind such as 9.
TEST(DataPaths, ExtensionIsAppendedOnlyToShortNamesWithoutDot) {
  struct Case {
    std::string name;
    int kind;
    std::string expected;
  };
  const Case cases[] = {
      {"part1", kDesignFileKind, "part1.des"},
      {"part1", kComponentFileKind, "part1.cmp"},
      {"part1", kNestFileKind, "part1.nst"},
      {"part1", kTapeFileKind, "part1.tap"},
      {"part1", kGroupFileKind, "part1.grp"},
      {"part1", 9, "part1"},
      {"*.bak", kDesignFileKind, "*.bak"},  // a pattern with a dot keeps its own extension
      {"ab?", kComponentFileKind, "ab?.cmp"},
      {std::string(46, 'a'), kNestFileKind, std::string(46, 'a') + ".nst"},
      {std::string(47, 'a'), kNestFileKind, std::string(47, 'a')},
      {"trail ", kDesignFileKind, "trail "},  // refused as typed, not saved as "trail .des"
  };
  for (const Case& c : cases) {
    // The extension is added in place, so the row's own name stays unchanged for the failure
    // message.
    std::string name = c.name;
    AppendFileExtension(name, c.kind);
    EXPECT_EQ(name, c.expected) << c.name << " kind " << c.kind;
  }
}

// Length is checked on the whole name: 46 characters plus the extension make 50 and pass. Spaces
// are refused at either end of the name but allowed inside it, even right before the dot.
TEST(DataPaths, ValidFileNames) {
  struct Case {
    std::string name;
    bool valid;
  };
  // Two rows depend on how their literals are written. The text after \x7F is a separate literal
  // because the b would otherwise be read as another hex digit, and the name with a zero byte
  // gives its length because it would otherwise end at that byte.
  const Case cases[] = {
      {"part1.des", true},
      {"a.b", true},
      {"ab?.cmp", true},  // a pattern, taken as such by the dialogs
      {std::string(46, 'a') + ".des", true},
      {std::string(47, 'a') + ".des", false},  // 51 characters
      {"", false},
      {"part1", false},  // no dot
      {"a,b.des", false},
      {"*.des", false},
      {"a\\b.des", false},
      {"a/b.des", false},
      {"..", false},
      {"..\\..\\x.des", false},
      {"a..b", false},
      {"a|b.des", false},
      {"a\x7F" "b.des", false},
      {"c:x.des", false},
      {"a\tb.des", false},
      {std::string("a\0b.des", 7), false},
      // Device names and names the system would write under another name.
      {"con.des", false},
      {"AUX.des", false},
      {"CON.NST", false},
      {"con.d?s", false},
      {"ab.des.", false},
      {"ab.des ", false},
      {" ab.des", false},
      {"COM0.des", false},
      {"lpt\xB9.nst", false},
      {"CONIN$.des", false},
      {"trail ", false},
      {".hidden", false},  // a hidden file, which the file list would not show
      {"trail .des", true},
      {"a .b", true},
      {"a b.des", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidFileName(c.name), c.valid) << c.name;
}

// Kind 1 lies under the design folder and kinds 2 to 5 under prod, each in a subfolder of its own.
// The pattern stops above the job folder, since it is used to list the jobs.
TEST(DataPaths, PathsOfEveryKind) {
  DataTreePlace place{"c:", "\\nest", "job1"};
  struct Case {
    int kind;
    std::string folder;
    std::string file;
    std::string pattern;
  };
  const Case cases[] = {
      {1, "c:\\nest\\user\\design\\job1\\geometry", "c:\\nest\\user\\design\\job1\\geometry\\a.x",
       "c:\\nest\\USER\\DESIGN\\*.*"},
      {2, "c:\\nest\\user\\prod\\job1\\comp", "c:\\nest\\user\\prod\\job1\\comp\\a.x", "c:\\nest\\USER\\PROD\\*.*"},
      {3, "c:\\nest\\user\\prod\\job1\\nest", "c:\\nest\\user\\prod\\job1\\nest\\a.x", "c:\\nest\\USER\\PROD\\*.*"},
      {4, "c:\\nest\\user\\prod\\job1\\tape", "c:\\nest\\user\\prod\\job1\\tape\\a.x", "c:\\nest\\USER\\PROD\\*.*"},
      {5, "c:\\nest\\user\\prod\\job1\\group", "c:\\nest\\user\\prod\\job1\\group\\a.x", "c:\\nest\\USER\\PROD\\*.*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(DataFolderPath(place.drive, place.root, place.folder, c.kind).value_or("none"), c.folder);
    EXPECT_EQ(DataFilePath(place, "a.x", c.kind).value_or("none"), c.file);
    EXPECT_EQ(DataFolderPattern(place.drive, place.root, c.kind), c.pattern);
  }
  EXPECT_EQ(DataTreeTestPath("d:", "\\nest"), "d:\\nest\\USER");
  EXPECT_EQ(ComponentMovePath(place, "a.cmp").value_or("none"), "c:\\nest\\USER\\PROD\\job1\\COMP\\a.cmp");

  // Names that would leave their folder build no path.
  EXPECT_FALSE(DataFolderPath("c:", "\\nest", "..", 2));
  // The folder must be a single name: one that begins well and then climbs out is refused too.
  EXPECT_FALSE(DataFolderPath("c:", "\\nest", "job1\\..\\..", 2));
  EXPECT_FALSE(DataFolderPath("c:", "\\nest", "", 2));
  EXPECT_FALSE(DataFolderPath("c:", "\\nest", "job1", 6));
  EXPECT_FALSE(DataFilePath(place, "..\\..\\system\\nest.ini", 2));
  EXPECT_FALSE(ComponentMovePath({"c:", "\\nest", "../x"}, "a.cmp"));
  // A wildcard file name still builds a path, which the file list needs, although IsValidFileName
  // refuses a star.
  EXPECT_EQ(DataFilePath(place, "*.cmp", 2).value_or("none"), "c:\\nest\\user\\prod\\job1\\comp\\*.cmp");
}

// A path is accepted only as design, one job folder, geometry and then a plain file name. Anything
// missing, doubled or climbing between them gives 0.
TEST(DataPaths, SplitDesignPathOfTheCommandLine) {
  struct Case {
    std::string path;
    int result;
    std::string drive, folder, name;
  };
  const Case cases[] = {
      {"e:\\data\\user\\design\\job1\\geometry\\part.des", 1, "e:", "job1", "part.des"},
      {"c:\\nest\\user\\design\\j2\\geometry\\x.des", 1, "c:", "j2", "x.des"},
      {"\\nest\\user\\design\\j2\\geometry\\x.des", 1, "c:", "j2", "x.des"},  // the current drive
      {"c:\\nest\\user\\geometry\\design\\x.des", 0, "", "", ""},  // the name would hold a separator
      {"c:\\nest\\user\\design\\job1\\part.des", 0, "", "", ""},
      {"c:\\nest\\user\\job1\\geometry\\part.des", 0, "", "", ""},
      {"c:\\nest\\user\\design\\..\\geometry\\part.des", 0, "", "", ""},
      {"c:\\nest\\user\\design\\a\\b\\geometry\\part.des", 0, "", "", ""},
      {"c:\\nest\\user\\design\\job1\\geometry\\..\\..\\x.des", 0, "", "", ""},
  };
  // The row without a drive letter takes its c: from here. The drive is set in upper case and
  // comes back in lower case.
  SetCurrentDrive('C');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string drive, folder, name;
    ASSERT_EQ(SplitDesignPath(c.path, drive, folder, name), c.result);
    // After a refusal the three output strings are not looked at, so the test promises nothing
    // about them.
    if (c.result == 0) continue;
    EXPECT_EQ(drive, c.drive);
    EXPECT_EQ(folder, c.folder);
    EXPECT_EQ(name, c.name);
  }
}

using DataTreeTest = testing::DataTreeFixture;

TEST_F(DataTreeTest, RelativeCommandLinePathTakesTheCurrentFolderAndItsDrive) {
  MakeFolder("d:\\nest\\user\\design\\job4\\geometry");
  ASSERT_TRUE(SetCurrentDirectory("d:\\nest\\user\\design\\job4"));
  std::string drive, folder, name;
  ASSERT_EQ(SplitDesignPath("e:geometry\\p.des", drive, folder, name), 1);
  EXPECT_EQ(drive, "d:");
  EXPECT_EQ(folder, "job4");
  EXPECT_EQ(name, "p.des");
}

// Kind 1 reads the design drive and folder, while the production kinds share the other pair. The
// two pairs differ here so that a mix-up shows.
TEST_F(DataTreeTest, CurrentFolderFormsFollowTheSettings) {
  UserSettings& user = ProgramConfiguration().user;
  user.CurrentDesignDrive = "d:";
  user.CurrentDesignDir = "jobd";
  user.CurrentProdDrive = "c:";
  user.CurrentProdDir = "prod7";
  std::string text = "unchanged";
  CurrentFolderText(text, 1);
  EXPECT_EQ(text, "d: jobd");
  CurrentFolderText(text, 5);
  EXPECT_EQ(text, "c: prod7");
  CurrentFolderText(text, 0);
  EXPECT_EQ(text, "c: prod7");
  // These shorter forms take drive and folder from the settings, and the root from the defaults
  // the fixture put back.
  EXPECT_EQ(DataFilePath("a.nst", 3).value_or(""), "c:\\nest\\user\\prod\\prod7\\nest\\a.nst");
  EXPECT_EQ(DataFolderPattern(1), "d:\\nest\\USER\\DESIGN\\*.*");

  SelectCurrentDrive("e:", 1);
  EXPECT_EQ(user.CurrentDesignDrive, "e:");
  // Takes the folder as FolderOfEntry gives it, with a backslash at the end, and stores it
  // without.
  EXPECT_TRUE(SelectCurrentFolder("job9\\", 2));
  EXPECT_EQ(user.CurrentProdDir, "job9");
  EXPECT_FALSE(SelectCurrentFolder("..\\", 2));
  EXPECT_FALSE(SelectCurrentFolder("a\\b", 2));
  // The two refused folders must leave the earlier choice in place.
  EXPECT_EQ(user.CurrentProdDir, "job9");
}

// The tree holds one thing for each reason to leave an entry out: a file among folders, a wrong
// extension, a hidden name, and a folder whose name looks like a component file.
TEST_F(DataTreeTest, ListsDrivesFoldersAndFiles) {
  MakeFolder("c:\\nest\\user\\prod\\root\\comp");
  MakeFolder("c:\\nest\\user\\prod\\Job1");
  MakeFile("c:\\nest\\user\\prod\\notes.txt");
  MakeFile("c:\\nest\\user\\prod\\root\\comp\\B.CMP");
  MakeFile("c:\\nest\\user\\prod\\root\\comp\\a.cmp");
  MakeFile("c:\\nest\\user\\prod\\root\\comp\\a.bak");
  MakeFile("c:\\nest\\user\\prod\\root\\comp\\.c.cmp");
  MakeFolder("c:\\nest\\user\\prod\\root\\comp\\d.cmp");

  EXPECT_EQ(ListDriveEntries(), (std::vector<std::string>{"[-c-]", "[-d-]"}));
  EXPECT_EQ(ListFolderEntries("c:\\nest\\USER\\PROD\\*.*"), (std::vector<std::string>{"[Job1]", "[root]"}));
  // Sorting and matching both ignore case: B.CMP fits the lower-case pattern, and it follows a.cmp
  // although its capital has the smaller byte value.
  EXPECT_EQ(ListFileEntries("c:\\nest\\user\\prod\\root\\comp\\*.cmp"), (std::vector<std::string>{"a.cmp", "B.CMP"}));
  // A folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(ListFileEntries("c:\\nest\\user\\prod\\none\\comp\\*.cmp").empty());

  EXPECT_TRUE(HasDataTree("c:"));
  // Drive d: is mapped but no tree was made on it, while q: is not mapped at all. Both must answer
  // no.
  EXPECT_FALSE(HasDataTree("d:"));
  EXPECT_FALSE(HasDataTree("q:"));
  // The folder was made as Job1, so this lookup also shows that case is ignored.
  EXPECT_TRUE(IsExistingFolder("c:\\nest\\user\\prod\\job1"));
  EXPECT_FALSE(IsExistingFolder("c:\\nest\\user\\prod\\notes.txt"));
  EXPECT_TRUE(IsExistingFile("c:\\nest\\user\\prod\\root\\comp\\b.cmp"));

  EXPECT_EQ(DriveOfEntry("[-d-]").value_or("none"), "d:");
  // Drives and folders share one list, and the dashes inside the brackets tell them apart. Each
  // function must refuse the other's entries.
  EXPECT_FALSE(DriveOfEntry("[job1]"));
  EXPECT_EQ(FolderOfEntry("[job1]").value_or("none"), "job1\\");
  EXPECT_FALSE(FolderOfEntry("[-d-]"));
  EXPECT_FALSE(FolderOfEntry("a.cmp"));
}

}  // namespace
}  // namespace korv
