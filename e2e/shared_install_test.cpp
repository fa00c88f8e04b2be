// Workstations made by scripts/make-shared-installation.sh on one network
// drive N: each program family, reading a workstation's Windows folder as
// it does at start-up, finds that workstation's own user settings and the
// one set of shared files on the drive (system settings, tables, program
// numbers, job queue, transaction log, production data); a second run
// changes nothing, and what the script cannot make is refused before it
// writes anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/settings/settings.h"
#include "e2e/installation_scripts.h"
#include "jobqueue/manager/manager_settings.h"
#include "jobqueue/store/job_queue_store.h"
#include "jobqueue/store/program_path.h"
#include "platform/fs/data_tree_path.h"
#include "platform/testing/test_files.h"
#include "sysman/core/material_list_store.h"
#include "sysman/core/sysman_settings.h"

namespace korv::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kScript = "make-shared-installation.sh";

// Every file below `folder` with its bytes, and every folder (with none).
std::map<fs::path, std::string> EntriesBelow(const fs::path& folder) {
  std::map<fs::path, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    entries[entry.path()] = entry.is_regular_file() ? testing::ReadFileBytes(entry.path()) : "";
  }
  return entries;
}

// Whether a path the programs resolved names the file `expected`.
::testing::AssertionResult Names(const std::optional<fs::path>& resolved, const fs::path& expected) {
  std::error_code ec;
  if (!resolved) return ::testing::AssertionFailure() << "no path, " << expected << " expected";
  if (!fs::equivalent(*resolved, expected, ec)) {
    return ::testing::AssertionFailure() << *resolved << " is not " << expected;
  }
  return ::testing::AssertionSuccess();
}

class SharedInstallationTest : public ::testing::Test {
 protected:
  fs::path Shared() const { return dir_ / "n"; }
  fs::path Root() const { return Shared() / "nest"; }
  fs::path System() const { return Root() / "system"; }
  fs::path Windows(const std::string& station) const { return dir_ / station / "windows"; }
  fs::path UserSettings(const std::string& station, int user = 1) const {
    return Root() / "stations" / station / "network" / ("user" + std::to_string(user)) / "nestuser.ini";
  }
  int Make(const std::string& station, const fs::path& shared, const fs::path& windows) {
    return RunAndWait(ScriptPath(kScript), {shared.string(), station, windows.string()});
  }
  int Make(const std::string& station) { return Make(station, Shared(), Windows(station)); }

  testing::TempDir dir_;
};

TEST_F(SharedInstallationTest, EachWorkstationFindsItsOwnUserSettingsAndTheSharedFiles) {
  for (const std::string station : {"design1", "design2", "shopfloor"}) ASSERT_EQ(Make(station), 0) << station;

  for (const std::string station : {"design1", "design2", "shopfloor"}) {
    SCOPED_TRACE(station);
    ScopedEnv windows("KORVALINE_WINDIR", Windows(station).c_str());
    const fs::path configFile = Windows(station) / "dedever32.ini";

    // The CAD programs.
    Configuration cad;
    ReadConfiguration(cad, Windows(station));
    EXPECT_TRUE(Names(HostPathFor(cad.userSettingsFile), UserSettings(station)));
    EXPECT_EQ(cad.user.CurrentDesignDrive, "n:");
    EXPECT_EQ(cad.user.CurrentProdDrive, "n:");
    EXPECT_EQ(cad.user.CurrentProdDir, "job1");
    EXPECT_TRUE(Names(HostPathFor(cad.systemSettingsFile), System() / "nest.ini"));
    EXPECT_EQ(cad.site.UserName, "Demo User");
    EXPECT_TRUE(Names(HostPathFor(cad.system.NetworkIniFile), System() / "vodozed.ini"));
    EXPECT_TRUE(Names(HostPathFor(cad.system.JobQueueFile), System() / "jobqueue.dat"));
    EXPECT_TRUE(cad.system.JobQueueFileExists);
    const SystemSettings& s = cad.system;
    for (const char* table : {"mattypes.dat", "process.dat"}) {
      EXPECT_TRUE(Names(HostPathFor(SystemFilePath(s.NestHomeDrive, s.NestRootDir, table)), System() / table));
    }
    const auto materials =
        DataTreePath(cad.user.CurrentProdDrive, s.NestRootDir).Production().Directory("job1").File("material.dat").Text();
    ASSERT_TRUE(materials.has_value());
    EXPECT_TRUE(Names(HostPathFor(*materials), Root() / "user" / "prod" / "job1" / "material.dat"));

    // The job queue manager, and the DNC server, which shares its store.
    JobQueueConfig queueConfig;
    ReadInstallation(configFile, queueConfig);
    queueConfig.transactionLogging = -1;
    JobQueueStore store(queueConfig);
    EXPECT_TRUE(Names(ResolveProgramPath(store.jobQueueFile()), System() / "jobqueue.dat"));
    EXPECT_TRUE(Names(ResolveProgramPath(store.CounterFile()), System() / "vodozed.ini"));
    store.log().LogQueueTransaction(-1, "a line from " + station);
    EXPECT_NE(testing::ReadFileBytes(Root() / "YARLOW.LOG").find("a line from " + station), std::string::npos);

    // The system manager: the shared tables, and the nesting options of the
    // user folder below the root.
    const SysManSettings manager = ReadSysManSettings(configFile);
    EXPECT_TRUE(Names(HostPath(ProcessFile(manager)), System() / "process.dat"));
    EXPECT_TRUE(Names(HostPath(MaterialTypesFile(manager)), System() / "mattypes.dat"));
    EXPECT_TRUE(Names(HostPath(UserSettingsFile(manager)), Root() / "network" / "user1" / "nestuser.ini"));

    // The demo's job names its tape on the shared drive.
    const std::string queue = testing::ReadFileBytes(System() / "jobqueue.dat");
    const std::size_t at = queue.find("=n:\\");
    ASSERT_NE(at, std::string::npos) << queue;
    EXPECT_TRUE(Names(ResolveProgramPath(queue.substr(at + 1, queue.find(',', at) - at - 1)),
                      Root() / "user" / "prod" / "job1" / "tape" / "HANGERS.TAP"));
  }
}

// A workstation added to an installation whose system settings name user 3
// keeps its settings in a folder of user 3, where the programs look.
TEST_F(SharedInstallationTest, AWorkstationTakesTheUserTheSharedSystemSettingsName) {
  ASSERT_EQ(Make("design1"), 0);
  testing::WriteFileBytes(System() / "nest.ini", "[UserInfo]\r\nUserNumber = 3 \r\n");
  ASSERT_EQ(Make("design2"), 0);
  EXPECT_TRUE(fs::exists(UserSettings("design2", 3)));
  ScopedEnv windows("KORVALINE_WINDIR", Windows("design2").c_str());
  Configuration cad;
  ReadConfiguration(cad, Windows("design2"));
  EXPECT_TRUE(Names(HostPathFor(cad.userSettingsFile), UserSettings("design2", 3)));
  EXPECT_EQ(cad.user.CurrentProdDrive, "n:");
}

// Run again, the script keeps everything as it is, the settings a
// workstation's programs changed included.
TEST_F(SharedInstallationTest, ARunAgainChangesNothing) {
  ASSERT_EQ(Make("design1"), 0);
  testing::WriteFileBytes(UserSettings("design1"), "[PostProcess]\r\nStart=Left\r\n");
  const auto before = EntriesBelow(dir_.path());
  ASSERT_EQ(Make("design1"), 0);
  EXPECT_EQ(EntriesBelow(dir_.path()), before);
}

// What the script refuses, each before it writes or makes anything: a
// Windows folder that holds another installation's settings, and a name
// that is no folder of the data tree.
TEST_F(SharedInstallationTest, WhatCannotBeMadeIsRefusedBeforeAnythingIsWritten) {
  ASSERT_EQ(Make("design1"), 0);
  struct Case {
    const char* what;
    std::string station;
    fs::path shared;
    fs::path windows;
  };
  const fs::path foreign = dir_ / "foreign";
  fs::create_directories(foreign);
  testing::WriteFileBytes(foreign / "dedever32.ini", "[system]\r\nNestHomeDrive=c:\r\n");
  const std::vector<Case> cases = {
      {"a Windows folder made for another shared drive", "design1", dir_ / "elsewhere", Windows("design1")},
      {"a Windows folder of another installation", "design2", Shared(), foreign},
      {"a name that climbs out of the tree", "..", Shared(), dir_ / "up" / "windows"},
      {"a name with a path in it", "a\\b", Shared(), dir_ / "path" / "windows"},
      {"an empty name", "", Shared(), dir_ / "empty" / "windows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = EntriesBelow(dir_.path());
    EXPECT_NE(Make(c.station, c.shared, c.windows), 0);
    EXPECT_EQ(EntriesBelow(dir_.path()), before);
  }
}

}  // namespace
}  // namespace korv::e2e
