// The DNC server's writers of the shared drive, run by the users of two
// workstations of one shop (a shop floor PC started by one user one day and
// by another the next, or a second server): the transaction log one user's
// server began, the other's appends to, and an upload one user's server
// stored, the other's replaces, whatever the umask either runs with.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dnc/tests/core/dnc_fixture.h"
#include "platform/testing/shared_writers.h"
#include "platform/testing/stderr_capture.h"

namespace korv::dnctest {
namespace {

namespace fs = std::filesystem;
using testing::SharedWriter;

class DncSharedRightsTest : public DncFixture {
 protected:
  void SetUp() override {
    if (!testing::CanActAsOtherUsers()) {
      GTEST_SKIP() << "runs only as root, able to become other users: it writes the shared files as two of them";
    }
    WriteSettings("[JobQueue]\r\nTransactionLogging=-1\r\n");
    ASSERT_TRUE(Load());
    testing::ShareFolderTree(DriveC());
    for (const auto& entry : fs::recursive_directory_iterator(dir_.windowsDir())) {
      fs::permissions(entry.path(), fs::perms::others_read | fs::perms::group_read, fs::perm_options::add);
    }
    fs::permissions(dir_.windowsDir(), fs::perms::others_exec | fs::perms::others_read, fs::perm_options::add);
  }
};

TEST_F(DncSharedRightsTest, WhatOneUsersServerMakesTheOthersAppendsToOrReplaces) {
  const std::vector<SharedWriter> writers = {
      {"the transaction log", DriveC() / "vendrake" / "YARLOW.LOG",
       [this](int round) {
         testing::StandardErrorCapture told;
         server_->LogTransaction(-1, "line " + std::to_string(round));
         // A line the log did not take is told on standard error.
         return told.Text().empty() ? std::string("written") : told.Text();
       },
       {}},
      {"an upload", DriveC() / "vendrake" / "user" / "prod" / "UPL" / "tape" / "77.udl",
       [this](int round) {
         const bool stored = server_->OpenUploadAs(1, "c:\\vendrake\\user\\prod\\UPL\\tape\\77.udl") &&
                             server_->WriteUploadLine(1, "N" + std::to_string(round)) && server_->CompleteUpload(1);
         return stored ? std::string("written") : "not stored: " + LogBytes();
       },
       {}},
  };
  for (const SharedWriter& writer : writers) {
    SCOPED_TRACE(writer.name);
    EXPECT_EQ(testing::TwoUsersWrite(writer), "");
  }
}

}  // namespace
}  // namespace korv::dnctest
