/*
 * Checks that a move never overwrites its target and tells its failures apart, and that free space
 * can be asked for a folder not made yet. The move steps share one temporary folder and depend on
 * their order, each starting from the files the last one left.
 */
#include "platform/fs/file_ops.h"
#include "platform/testing/test_files.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

using korv::testing::ReadFileBytes;
using korv::testing::TempDir;
using korv::testing::WriteFileBytes;

TEST(MoveFileNoReplace, RenamesButNeverReplacesAnExistingTarget) {
  TempDir dir;
  WriteFileBytes(dir / "a.cmp", "A");
  WriteFileBytes(dir / "b.cmp", "B");
  std::string error;
  EXPECT_EQ(MoveFileNoReplace(dir / "a.cmp", dir / "b.cmp", &error), MoveResult::TargetExists);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFileBytes(dir / "a.cmp"), "A");
  EXPECT_EQ(ReadFileBytes(dir / "b.cmp"), "B");

  EXPECT_EQ(MoveFileNoReplace(dir / "a.cmp", dir / "c.cmp"), MoveResult::Moved);
  EXPECT_FALSE(std::filesystem::exists(dir / "a.cmp"));
  EXPECT_EQ(ReadFileBytes(dir / "c.cmp"), "A");

  // The move above took a.cmp away, so the source is now what is missing.
  EXPECT_EQ(MoveFileNoReplace(dir / "a.cmp", dir / "d.cmp"), MoveResult::SourceMissing);
  EXPECT_EQ(MoveFileNoReplace(dir / "c.cmp", dir / "nofolder" / "d.cmp"), MoveResult::Failed);
  EXPECT_EQ(ReadFileBytes(dir / "c.cmp"), "A");
}

TEST(FreeDiskSpace, MeasuresTheFileSystemOfTheNearestExistingFolder) {
  TempDir dir;
  auto free = FreeDiskSpace(dir.path());
  ASSERT_TRUE(free.has_value());
  EXPECT_GT(*free, 0u);
  // None of these three levels exists, so the answer has to come from the temporary folder above
  // them.
  auto below = FreeDiskSpace(dir / "not" / "yet" / "made");
  ASSERT_TRUE(below.has_value());
  EXPECT_GT(*below, 0u);
}

}  // namespace
}  // namespace korv
