/*
 * Checks the single slot for an open data file, and the making and freeing of string lists.
 * Opening a file closes the one held before. FileExists reports a held or read-only file as
 * missing, so it answers whether a file can be used rather than whether it is there. The C: paths
 * lead into the test install's drive folder, whatever the case of the name.
 */
#include "common/settings/data_file.h"

#include <gtest/gtest.h>

#include "common/settings/string_list.h"
#include "common/tests/settings/test_install.h"
#include "platform/testing/test_files.h"

namespace korv {
namespace {

using korv::testing::WriteFileBytes;

TEST(DataFile, OneSharedFileHeldWithoutSharing) {
  korv::testing::TestInstall install;
  WriteFileBytes(install.driveC() / "a.des", "A");
  WriteFileBytes(install.driveC() / "b.des", "B");
  EXPECT_FALSE(IsDataFileOpen());
  EXPECT_EQ(CloseDataFile(), 0);

  SharedFile* a = OpenDataFile("c:\\A.DES");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(IsDataFileOpen());
  EXPECT_EQ(FileExists("c:\\a.des"), 0);  // held open without sharing
  EXPECT_EQ(FileExists("c:\\b.des"), 1);
  SharedFile* b = OpenDataFile("c:\\b.des");  // closes the first
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(FileExists("c:\\a.des"), 1);
  EXPECT_EQ(FileExists("c:\\b.des"), 0);
  EXPECT_EQ(CloseDataFile(), 1);
  EXPECT_EQ(CloseDataFile(), 0);

  // A failed open leaves no file held, so IsDataFileOpen stays false.
  EXPECT_EQ(OpenDataFile("c:\\missing.des"), nullptr);
  EXPECT_FALSE(IsDataFileOpen());
  ASSERT_NE(CreateDataFile("c:\\new.des"), nullptr);
  EXPECT_TRUE(std::filesystem::exists(install.driveC() / "new.des"));
  CloseDataFile();

  EXPECT_EQ(FileExists(""), 0);
  EXPECT_EQ(FileExists("c:\\missing.des"), 0);
  std::filesystem::permissions(install.driveC() / "b.des", std::filesystem::perms::owner_read);
  EXPECT_EQ(FileExists("c:\\b.des"), 0);  // read-only counts as missing
  EXPECT_EQ(HostFileExists(install.driveC() / "a.des"), 1);
}

TEST(StringLists, MadeReplacedAndFreed) {
  StringListPtr list;
  NewStringList(list).push_back("one");
  list->push_back("two");
  EXPECT_EQ(GetStringListItem(*list, 1), "two");
  // An index past the end gives an empty string, not an error.
  EXPECT_EQ(GetStringListItem(*list, 2), "");
  NewStringList(list);
  EXPECT_TRUE(list->empty());
  FreeStringList(list);
  EXPECT_EQ(list, nullptr);
  // Freeing sets the pointer to null, and a null list may be freed again.
  FreeStringList(list);

  NewStringList(ProgramStringList(FileNameList::SaveAsFiles)).push_back("x.des");
  NewStringList(ProgramStringList(FileNameList::MaterialDescriptions));
  FreeFileNameLists();
  EXPECT_EQ(ProgramStringList(FileNameList::SaveAsFiles), nullptr);
  EXPECT_EQ(ProgramStringList(FileNameList::MaterialDescriptions), nullptr);
}

}  // namespace
}  // namespace korv
