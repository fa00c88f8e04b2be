// Every open of a nesting file a user names: a named pipe, a device or a
// folder in its place gets the program's "Can't open file" answer at once,
// and so does a file whose read fails; nothing of it is loaded. Each box
// goes on to say what stands there and what to do (the device and the file
// whose reads fail are links off the drive: refused as such, never read).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "common/component/component.h"
#include "nest/files/group_file.h"
#include "nest/files/nest_file.h"
#include "nest/tests/files/nest_files_fixture.h"
#include "platform/testing/not_a_file.h"

namespace korv::testing {
namespace {

class NestFileOpensTest : public NestFilesTest {};

TEST_F(NestFileOpensTest, WhatIsNoFileToReadIsRefusedAtOnce) {
  struct Open {
    const char* name;
    std::filesystem::path file;
    // Opens it; the text the user is shown.
    std::function<std::string()> open;
    std::string answer;
  };
  const Open opens[] = {
      {"nest", Folder("nest") / "every.nst",
       [&] {
         NewNestHeaderOnly(design_);
         EXPECT_EQ(ReadNestFile(nullptr, design_, files_), 0);
         return boxes_.boxes.empty() ? std::string() : boxes_.boxes.back().text;
       },
       "Can't open file\nC:\\NEST\\USER\\PROD\\JOB1\\NEST\\EVERY.NST"},
      {"group", Folder("group") / "cluster.grp",
       [&] {
         Element* group = CreateGroupDefinition(design_, "c:", "job1", "cluster.grp", "", 0);
         EXPECT_EQ(LoadGroupDefinition(design_, group, files_), 0);
         return errors_.empty() ? std::string() : errors_.back();
       },
       "Can't open file\nC:\\NEST\\USER\\PROD\\JOB1\\GROUP\\CLUSTER.GRP"},
      {"group of an old nest", Folder("group") / "old.grp",
       [&] {
         Element* group = CreateComponent(design_, "c:", "job1", "old.grp", "", 0);
         EXPECT_EQ(ReadLegacyGroupFile(design_, group, files_), 0);
         return boxes_.boxes.empty() ? std::string() : boxes_.boxes.back().text;
       },
       "Can't open file\nC:\\NEST\\USER\\PROD\\JOB1\\GROUP\\OLD.GRP"},
  };
  const std::map<std::string, std::string> said = {
      {"a named pipe", "It is a named pipe, not a plain file"},
      {"a device", "It is a link to /dev/zero, which leads off the drive"},
      {"a folder", "It is a folder, not a plain file"},
      {"a file whose reads fail", "It is a link to /proc/self/mem, which leads off the drive"},
  };
  for (const Open& o : opens) {
    for (const FileStandIn& stand : FileStandIns()) {
      SCOPED_TRACE(std::string(o.name) + ", " + stand.name);
      stand.place(o.file);
      boxes_.boxes.clear();
      errors_.clear();
      std::string answer;
      EXPECT_FALSE(WaitedOnPipe(o.file, [&] { answer = o.open(); }));
      EXPECT_EQ(answer, o.answer + "\n" + said.at(stand.name) + ": remove it, then try again.");
    }
  }
}

}  // namespace
}  // namespace korv::testing
