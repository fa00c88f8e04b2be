#include "platform/fs/refusal_reason.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/testing/scratch_install.h"

namespace korv {
namespace {

namespace fs = std::filesystem;
using korv::testing::ScratchInstall;
using korv::testing::WriteFileBytes;

// What stands where a file was refused, said with what to do: each kind
// named, a link with where it leads and whether that is off the drive, a
// link on the way with the folder it stands at.
TEST(RefusalReasonTest, SaysWhatStandsThereAndWhatToDo) {
  ScratchInstall install("C");
  const fs::path nest = install.Drive('C') / "nest";
  const fs::path away = install.path() / "away";
  fs::create_directories(nest / "system");
  fs::create_directories(away);
  WriteFileBytes(away / "own.ini", "own");
  WriteFileBytes(nest / "system" / "PLAIN.DAT", "shop");
  ASSERT_EQ(::mkfifo((nest / "PIPE.DAT").c_str(), 0600), 0);
  fs::create_directory(nest / "FOLDER.DAT");
  fs::create_symlink(away / "own.ini", nest / "OFF.DAT");
  fs::create_symlink("system/PLAIN.DAT", nest / "IN.DAT");
  fs::create_directory_symlink(away, nest / "linked");
  const struct {
    fs::path path;
    std::string said;
  } cases[] = {
      {nest / "system" / "PLAIN.DAT", ""},
      {nest / "system" / "MISSING.DAT", ""},
      {nest / "PIPE.DAT", "it is a named pipe, not a plain file: remove it, then try again"},
      {nest / "FOLDER.DAT", "it is a folder, not a plain file: remove it, then try again"},
      {nest / "OFF.DAT", "it is a link to " + (away / "own.ini").string() +
                             ", which leads off the drive: remove it, then try again"},
      {nest / "IN.DAT", "it is a link to system/PLAIN.DAT: remove it, then try again"},
      {nest / "linked" / "own.ini", "its folder " + (nest / "linked").string() + " is a link to " + away.string() +
                                        ", which leads off the drive: remove the link, then try again"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    EXPECT_EQ(RefusalReason(c.path), c.said);
  }
  EXPECT_EQ(RefusalSentence(nest / "PIPE.DAT"), "It is a named pipe, not a plain file: remove it, then try again.");
}

}  // namespace
}  // namespace korv
