/*
 * Checks the paths of the data tree in both directions. A builder chains drive, root, branch,
 * area, directory, folder and name, and a part it refuses shows only at the end, when Text() comes
 * back without a value. A parser takes a finished text apart into the same parts. The first tests
 * pin the builder's texts and refusals, the next ones compare the parser with a table, and the
 * last feeds built paths to the parser, so a change to one side has to be matched in the other.
 */
#include "platform/fs/data_tree_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace korv {
namespace {

// The spelling changes only the words the tree itself supplies, such as USER or geometry; drive,
// root, directory and file name keep the case they were given. Capitals are the default.
// Production() and Design() add the USER level on their own.
TEST(DataTreePath, BuildsEachFormOfTheTreeInEitherSpelling) {
  EXPECT_EQ(DataTreePath("c:", "\\nest").User().Text(), "c:\\nest\\USER");
  EXPECT_EQ(DataTreePath("c:", "\\nest").Production().Pattern("*.*").Text(), "c:\\nest\\USER\\PROD\\*.*");
  EXPECT_EQ(DataTreePath("C:", "\\ROOT").Production().Directory("Job1").Folder(DataFolder::Tape).File("A.TAP").Text(),
            "C:\\ROOT\\USER\\PROD\\Job1\\TAPE\\A.TAP");
  EXPECT_EQ(DataTreePath("c:", "\\nest", TreeSpelling::Small)
                .Design()
                .Directory("Job1")
                .Folder(DataFolder::Geometry)
                .File("P.des")
                .Text(),
            "c:\\nest\\user\\design\\Job1\\geometry\\P.des");
  EXPECT_EQ(DataTreePath("d:", "\\nest", TreeSpelling::Small).System().File("jobqueue.dat").Text(),
            "d:\\nest\\system\\jobqueue.dat");
  EXPECT_EQ(DataTreePath("d:", "").User().Directory("c1").Folder(DataFolder::Comp).Text(), "d:\\USER\\c1\\COMP");
  // The root is joined as it stands, so one that ends in a separator is followed by a second one.
  EXPECT_EQ(DataTreePath("d:", "\\a\\b\\").System().Text(), "d:\\a\\b\\\\SYSTEM");
  // The AVL tree is below the default root whatever root is configured.
  EXPECT_EQ(DataTreePath::AvlTree("C:").File("USERDIR.LIS").Text(), "C:\\NEST\\USER\\USERDIR.LIS");
  EXPECT_EQ(DataTreePath::AvlTree("d:", TreeSpelling::Small).Directory("c12").Folder(DataFolder::Tape).Text(),
            "d:\\nest\\user\\c12\\tape");
  EXPECT_EQ(UserSettingsPath(UserFolderPath("c:", "\\shop", "12")), "c:\\shop\\network\\user12\\nestuser.ini");
  // The helpers that return plain text signal a refusal with an empty text, and UserSettingsPath
  // passes an empty folder on as empty instead of building a path from it.
  EXPECT_EQ(UserFolderPath("c:", "\\nest", "1\\.."), "");
  EXPECT_EQ(UserSettingsPath(""), "");
}

// The first call is accepted, and each later one spoils a single part of it, so a refusal can be
// put down to that part: first the directory, then the name, the drive and the root.
TEST(DataTreePath, RefusesADriveRootOrNameThatCouldLeaveTheTree) {
  const auto tape = [](std::string_view drive, std::string_view root, std::string_view dir, std::string_view name) {
    return DataTreePath(drive, root).Production().Directory(dir).Folder(DataFolder::Tape).File(name).Text();
  };
  EXPECT_TRUE(tape("c:", "\\nest", "job1", "a.tap"));
  EXPECT_FALSE(tape("c:", "\\nest", "..", "a.tap"));
  EXPECT_FALSE(tape("c:", "\\nest", "job1\\..\\..", "a.tap"));
  EXPECT_FALSE(tape("c:", "\\nest", "", "a.tap"));
  EXPECT_FALSE(tape("c:", "\\nest", "job1", "..\\..\\system\\nest.ini"));
  // File() takes no wildcard; a search text such as *.* has to go through Pattern().
  EXPECT_FALSE(tape("c:", "\\nest", "job1", "*.tap"));
  // A drive is one letter and a colon, so an empty one, a server name and a digit are refused.
  EXPECT_FALSE(tape("", "\\nest", "job1", "a.tap"));
  EXPECT_FALSE(tape("\\\\server", "\\nest", "job1", "a.tap"));
  EXPECT_FALSE(tape("1:", "\\nest", "job1", "a.tap"));
  // A root that is not empty has to start with a separator and may hold neither a step upwards nor
  // a colon.
  EXPECT_FALSE(tape("c:", "nest", "job1", "a.tap"));
  EXPECT_FALSE(tape("c:", "\\nest\\..", "job1", "a.tap"));
  EXPECT_FALSE(tape("c:", "\\ne:st", "job1", "a.tap"));
}

TEST(DataTreePath, GoesOnBelowAFolderItBuiltEarlier) {
  const std::string upload =
      DataTreePath("c:", "\\nest", TreeSpelling::Small).Production().Directory("UPL").Text().value_or("");
  EXPECT_EQ(DataTreePath::Below(upload, TreeSpelling::Small).Folder(DataFolder::Tape).File("77.udl").Text(),
            "c:\\nest\\user\\prod\\UPL\\tape\\77.udl");
  EXPECT_EQ(DataTreePath::Below("C:\\R\\USER\\PROD\\J1").Folder(DataFolder::Nest).Pattern("*.*").Text(),
            "C:\\R\\USER\\PROD\\J1\\NEST\\*.*");
  // A refused folder was kept as an empty text; nothing below it is a path.
  EXPECT_FALSE(DataTreePath::Below("", TreeSpelling::Small).Folder(DataFolder::Tape).File("77.udl").Text());
  // A name from the machine still has to be safe below a good folder.
  EXPECT_FALSE(DataTreePath::Below(upload, TreeSpelling::Small).Folder(DataFolder::Tape).File("..\\x.udl").Text());
}

// The expected result of a parse. An empty folder means that the path has no data folder level, as
// below SYSTEM and NETWORK, which differs from a path that is refused altogether.
struct Parts {
  std::string drive, root;
  TreeBranch branch;
  TreeArea area;
  std::string directory;
  std::optional<DataFolder> folder;
  std::string name;
};

// Passing no parts means that the path must be refused. The trace puts the path into each failure
// message, since many cases share these checks.
void ExpectParts(std::string_view path, const std::optional<Parts>& want) {
  SCOPED_TRACE(std::string(path));
  const std::optional<DataTreeParts> got = ParseDataTreePath(path);
  // A mismatch leaves this helper at once, so neither side is read while empty, and the caller
  // still goes on to its next case. After this line both are filled or both are empty, which is
  // why testing one of them is enough.
  ASSERT_EQ(got.has_value(), want.has_value());
  if (!got) return;
  EXPECT_EQ(got->drive, want->drive);
  EXPECT_EQ(got->root, want->root);
  EXPECT_EQ(got->branch, want->branch);
  EXPECT_EQ(got->area, want->area);
  EXPECT_EQ(got->directory, want->directory);
  EXPECT_EQ(got->folder, want->folder);
  EXPECT_EQ(got->name, want->name);
}

TEST(ParseDataTreePath, TakesApartEachFormReadFromItsEnd) {
  using B = TreeBranch;
  using A = TreeArea;
  using F = DataFolder;
  const std::pair<const char*, std::optional<Parts>> cases[] = {
      {"c:\\nest\\user\\design\\job1\\geometry\\part.des", Parts{"c:", "\\nest", B::User, A::Design, "job1", F::Geometry, "part.des"}},
      // Words in any case (job values of the CAD programs mix them); names keep theirs.
      {"C:\\ROOT\\USER\\PROD\\Job1\\TAPE\\A.TAP", Parts{"C:", "\\ROOT", B::User, A::Production, "Job1", F::Tape, "A.TAP"}},
      {"c:\\nest\\USER\\PROD\\J2\\TAPE\\P1.TAP", Parts{"c:", "\\nest", B::User, A::Production, "J2", F::Tape, "P1.TAP"}},
      // A command line may name no drive, no root, no USER; the root is
      // whatever stands before the branch, unchecked.
      {"\\nest\\user\\design\\j2\\geometry\\x.des", Parts{"", "\\nest", B::User, A::Design, "j2", F::Geometry, "x.des"}},
      {"e:\\prod\\j\\nest\\p.nst", Parts{"e:", "", B::None, A::Production, "j", F::Nest, "p.nst"}},
      {"e:\\data\\design\\job1\\geometry\\part.des", Parts{"e:", "\\data", B::None, A::Design, "job1", F::Geometry, "part.des"}},
      {"c:\\..\\user\\prod\\j\\nest\\p.nst", Parts{"c:", "\\..", B::User, A::Production, "j", F::Nest, "p.nst"}},
      // The nest folder below a root itself called \nest.
      {"c:\\nest\\user\\prod\\nest\\nest\\a.nst", Parts{"c:", "\\nest", B::User, A::Production, "nest", F::Nest, "a.nst"}},
      // The AVL tree: directories right below USER, one even called PROD or
      // DESIGN; a design path without its directory reads as one of these.
      {"d:\\nest\\user\\c12\\tape\\f3.tap", Parts{"d:", "\\nest", B::User, A::None, "c12", F::Tape, "f3.tap"}},
      {"C:\\NEST\\USER\\c12\\GTL\\avlkey.gtl", Parts{"C:", "\\NEST", B::User, A::None, "c12", F::Gtl, "avlkey.gtl"}},
      {"c:\\nest\\user\\prod\\tape\\f1.tap", Parts{"c:", "\\nest", B::User, A::None, "prod", F::Tape, "f1.tap"}},
      {"c:\\nest\\user\\design\\geometry\\x.des", Parts{"c:", "\\nest", B::User, A::None, "design", F::Geometry, "x.des"}},
      {"d:\\nest\\system\\jobqueue.dat", Parts{"d:", "\\nest", B::System, A::None, "", std::nullopt, "jobqueue.dat"}},
      {"c:\\nest\\network\\user1\\nestuser.ini", Parts{"c:", "\\nest", B::Network, A::None, "user1", std::nullopt, "nestuser.ini"}},
      // Not a path of the tree.
      {"c:\\nest\\user\\geometry\\design\\x.des", std::nullopt},
      {"c:\\nest\\user\\design\\job1\\part.des", std::nullopt},
      {"c:\\nest\\user\\design\\a\\b\\geometry\\part.des", std::nullopt},
      {"c:\\tapes\\x.tap", std::nullopt},
      {"c:\\user\\tape\\x.tap", std::nullopt},
      {"nest\\user\\prod\\j\\tape\\a.tap", std::nullopt},
      {"c:nest\\user\\prod\\j\\tape\\a.tap", std::nullopt},
      {"1:\\nest\\user\\prod\\j\\tape\\a.tap", std::nullopt},
      {"", std::nullopt},
      // A directory or name that could step out of its folder.
      {"c:\\nest\\user\\design\\..\\geometry\\part.des", std::nullopt},
      {"c:\\nest\\user\\design\\job1\\geometry\\..\\..\\x.des", std::nullopt},
      {"c:\\prod\\\\nest\\p.nst", std::nullopt},
      {"c:\\nest\\user\\j\\tape\\", std::nullopt},
      {"c:\\nest\\user\\j\\tape\\a*.tap", std::nullopt},
      {"c:\\nest\\network\\..\\nestuser.ini", std::nullopt},
  };
  for (const auto& [path, want] : cases) ExpectParts(path, want);
}

// The two spellings, seven folders and three kinds of tree give 42 paths. value() throws if the
// builder refuses one, so a refusal fails the test instead of being compared as a text.
TEST(ParseDataTreePath, ReadsBackEveryPathTheBuilderMakes) {
  for (TreeSpelling spelling : {TreeSpelling::Capitals, TreeSpelling::Small}) {
    // The folders are written out by hand, so a new one is covered only once it is added here.
    for (DataFolder folder : {DataFolder::Geometry, DataFolder::Comp, DataFolder::Group, DataFolder::Nest,
                              DataFolder::Tape, DataFolder::Gtl, DataFolder::Offcut}) {
      const std::string design =
          DataTreePath("c:", "\\r\\s", spelling).Design().Directory("D1").Folder(folder).File("n.x").Text().value();
      ExpectParts(design, Parts{"c:", "\\r\\s", TreeBranch::User, TreeArea::Design, "D1", folder, "n.x"});
      // The root is empty here, and the parser has to report it as empty.
      const std::string prod =
          DataTreePath("C:", "", spelling).Production().Directory("P1").Folder(folder).File("N.X").Text().value();
      ExpectParts(prod, Parts{"C:", "", TreeBranch::User, TreeArea::Production, "P1", folder, "N.X"});
      const std::string avl = DataTreePath::AvlTree("d:", spelling).Directory("A1").Folder(folder).File("f1").Text().value();
      // The AVL tree takes no root from its caller, and the one it supplies follows the spelling,
      // so the expected root does too.
      ExpectParts(avl, Parts{"d:", spelling == TreeSpelling::Small ? "\\nest" : "\\NEST", TreeBranch::User,
                             TreeArea::None, "A1", folder, "f1"});
    }
  }
  // These two branches have no area and no data folder: a system file stands right below its
  // branch, while the settings file has the user's folder as its directory.
  ExpectParts(SystemFilePath("c:", "\\r", "nest.ini"),
              Parts{"c:", "\\r", TreeBranch::System, TreeArea::None, "", std::nullopt, "nest.ini"});
  ExpectParts(UserSettingsPath(UserFolderPath("c:", "\\r", "3")),
              Parts{"c:", "\\r", TreeBranch::Network, TreeArea::None, "user3", std::nullopt, "nestuser.ini"});
}

}  // namespace
}  // namespace korv
