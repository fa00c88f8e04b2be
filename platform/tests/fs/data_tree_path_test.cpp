#include "platform/fs/data_tree_path.h"

#include <gtest/gtest.h>

#include <string>

namespace korv {
namespace {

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
  EXPECT_EQ(DataTreePath("d:", "\\a\\b\\").System().Text(), "d:\\a\\b\\\\SYSTEM");
}

TEST(DataTreePath, RefusesADriveRootOrNameThatCouldLeaveTheTree) {
  const auto tape = [](std::string_view drive, std::string_view root, std::string_view dir, std::string_view name) {
    return DataTreePath(drive, root).Production().Directory(dir).Folder(DataFolder::Tape).File(name).Text();
  };
  EXPECT_TRUE(tape("c:", "\\nest", "job1", "a.tap"));
  EXPECT_FALSE(tape("c:", "\\nest", "..", "a.tap"));
  EXPECT_FALSE(tape("c:", "\\nest", "job1\\..\\..", "a.tap"));
  EXPECT_FALSE(tape("c:", "\\nest", "", "a.tap"));
  EXPECT_FALSE(tape("c:", "\\nest", "job1", "..\\..\\system\\nest.ini"));
  EXPECT_FALSE(tape("c:", "\\nest", "job1", "*.tap"));
  EXPECT_FALSE(tape("", "\\nest", "job1", "a.tap"));
  EXPECT_FALSE(tape("\\\\server", "\\nest", "job1", "a.tap"));
  EXPECT_FALSE(tape("1:", "\\nest", "job1", "a.tap"));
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

}  // namespace
}  // namespace korv
