// Workstations made by scripts/make-shared-installation.sh on one network
// drive N: each program family, reading a workstation's Windows folder as
// it does at start-up, finds that workstation's own user settings and the
// one set of shared files on the drive (system settings, tables, program
// numbers, job queue, transaction log, production data); workstations made
// at the same moment share one data tree; a second run changes nothing, and
// what the script cannot make is refused, in its own words, before it
// writes anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/settings/settings.h"
#include "e2e/installation_scripts.h"
#include "jobqueue/manager/manager_settings.h"
#include "jobqueue/store/job_queue_store.h"
#include "jobqueue/store/program_path.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/path_name.h"
#include "platform/process/process.h"
#include "platform/testing/stderr_capture.h"
#include "platform/testing/test_files.h"
#include "sysman/core/material_list_store.h"
#include "sysman/core/sysman_settings.h"

namespace korv::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kScript = "make-shared-installation.sh";

// Every file below `folder` with its bytes, and every folder (with none),
// by their paths relative to `folder`. The links a test leaves in its
// folder are taken as they are, not followed.
std::map<fs::path, std::string> EntriesBelow(const fs::path& folder) {
  std::map<fs::path, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    entries[entry.path().lexically_relative(folder)] =
        !entry.is_symlink() && entry.is_regular_file() ? testing::ReadFileBytes(entry.path()) : "";
  }
  return entries;
}

// What differs between two takes of EntriesBelow: each path added,
// removed or changed, marked "+", "-" or "~".
std::vector<std::string> Changes(const std::map<fs::path, std::string>& before,
                                 const std::map<fs::path, std::string>& after) {
  std::vector<std::string> changes;
  for (const auto& [path, bytes] : before) {
    const auto now = after.find(path);
    if (now == after.end()) {
      changes.push_back("- " + path.string());
    } else if (now->second != bytes) {
      changes.push_back("~ " + path.string());
    }
  }
  for (const auto& [path, bytes] : after) {
    if (!before.contains(path)) changes.push_back("+ " + path.string());
  }
  return changes;
}
using NoChanges = std::vector<std::string>;

// The script's name, with which it begins each line it says.
const std::string kSaysPrefix = std::string(kScript) + ": ";

// Whether the script said all it said in its own words: each line its own
// (no line of a program it runs, such as "mkdir: cannot create directory"),
// one of them holding `words`.
::testing::AssertionResult SaysInItsOwnWords(const std::string& said, const std::string& words) {
  std::istringstream lines(said);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(kSaysPrefix, 0) != 0 && line.rfind("Putting the installation's data", 0) != 0) {
      return ::testing::AssertionFailure() << "a line not its own: " << line;
    }
  }
  if (said.find(words) == std::string::npos) return ::testing::AssertionFailure() << said << "says no " << words;
  return ::testing::AssertionSuccess();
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
  // Make, with `readOnly` as on a drive mounted read-only: in a mount
  // namespace of the script's own, where the folder is bound onto itself
  // read-only. `command` runs in place of the script when given.
  int MakeWithReadOnly(const fs::path& readOnly, const std::string& station, const fs::path& shared,
                       const fs::path& windows, const std::vector<std::string>& command = {}) {
    std::vector<std::string> arguments = {
        "-rm", "/bin/sh", "-c", "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && exec \"$@\"",
        readOnly.string()};
    if (command.empty()) {
      arguments.insert(arguments.end(), {ScriptPath(kScript).string(), shared.string(), station, windows.string()});
    } else {
      arguments.insert(arguments.end(), command.begin(), command.end());
    }
    return RunAndWait("/usr/bin/unshare", arguments);
  }

  // The shared drive is mounted before a workstation is made.
  void SetUp() override { fs::create_directories(Shared()); }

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
  EXPECT_EQ(Changes(before, EntriesBelow(dir_.path())), NoChanges{});
}

// What the script refuses, each before it writes or makes anything, saying
// in its own words what is wrong and what to give instead: a Windows folder
// that holds another installation's settings; a name that is no folder of
// the data tree, one Windows keeps for a device (the one name rule's, see
// below) or one a Windows server takes for another workstation's; a shared
// folder that is not there (a share not mounted, a typing error), a file or
// a link that leads nowhere; a Windows folder that cannot be a folder; a
// file where the data tree needs a folder.
TEST_F(SharedInstallationTest, WhatCannotBeMadeIsRefusedBeforeAnythingIsWritten) {
  ASSERT_EQ(Make("design1"), 0);
  struct Case {
    const char* what;
    std::string station;
    fs::path shared;
    fs::path windows;
    std::string says;
  };
  const fs::path foreign = dir_ / "foreign";
  fs::create_directories(foreign);
  testing::WriteFileBytes(foreign / "dedever32.ini", "[system]\r\nNestHomeDrive=c:\r\n");
  fs::create_directories(dir_ / "elsewhere");
  const fs::path file = dir_ / "file";
  testing::WriteFileBytes(file, "");
  const fs::path loop = dir_ / "loop";
  fs::create_symlink("loop", loop);
  const fs::path blocked = Root() / "stations" / "blocked";
  testing::WriteFileBytes(blocked, "");
  const std::vector<Case> cases = {
      {"a Windows folder made for another shared drive", "design1", dir_ / "elsewhere", Windows("design1"),
       "holds other settings (drives.map): give another Windows folder"},
      {"a Windows folder of another installation", "design2", Shared(), foreign,
       "holds other settings (dedever32.ini): give another Windows folder"},
      {"a name that climbs out of the tree", "..", Shared(), dir_ / "up" / "windows", "'..' is no workstation name"},
      {"a name with a path in it", "a\\b", Shared(), dir_ / "path" / "windows", "'a\\b' is no workstation name"},
      {"an empty name", "", Shared(), dir_ / "empty" / "windows", "'' is no workstation name"},
      {"a device's name", "Com0", Shared(), dir_ / "com0" / "windows",
       "'Com0' is no workstation name: Windows keeps it for a device"},
      {"another workstation's name in other case", "DESIGN1", Shared(), dir_ / "twin" / "windows",
       "workstation name 'DESIGN1' is taken: the drive has workstation 'design1'"},
      {"a shared folder that is not there", "design2", dir_ / "typo", Windows("design2"),
       "the shared folder '" + (dir_ / "typo").string() + "' is not there: mount the network drive there first"},
      {"a shared folder that is a file", "design2", file, Windows("design2"),
       "'" + file.string() + "' is a file, not a folder: give the folder the network drive is mounted on"},
      {"a shared folder below a file", "design2", file / "n", Windows("design2"),
       "'" + file.string() + "' is a file, not a folder: give the folder the network drive is mounted on"},
      {"a shared folder that is a link to itself", "design2", loop, Windows("design2"),
       "'" + loop.string() + "' is a symbolic link that leads nowhere"},
      {"a Windows folder below a file", "design2", Shared(), file / "windows",
       "'" + file.string() + "' is a file, not a folder: give a Windows folder that is a folder"},
      {"a Windows folder below a link to itself", "design2", Shared(), loop / "windows",
       "'" + loop.string() + "' is a symbolic link that leads nowhere"},
      {"a file where the data tree needs the workstation's folder", "blocked", Shared(), Windows("blocked"),
       "'" + blocked.string() + "' is a file, not a folder, where the data tree needs a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = EntriesBelow(dir_.path());
    testing::StandardErrorCapture said;
    EXPECT_EQ(Make(c.station, c.shared, c.windows), 1);
    EXPECT_TRUE(SaysInItsOwnWords(said.Text(), c.says));
    EXPECT_EQ(Changes(before, EntriesBelow(dir_.path())), NoChanges{});
  }
  // The same workstation again, in its own case, is taken and changes
  // nothing.
  const auto before = EntriesBelow(dir_.path());
  EXPECT_EQ(Make("design1"), 0);
  EXPECT_EQ(Changes(before, EntriesBelow(dir_.path())), NoChanges{});
}

// A drive that cannot be written stops the script before it writes
// anything, saying which folder and what to give instead: the shared drive
// when the data tree or the workstation's folder is to be put there, the
// Windows folder's. A workstation made before is made again on a read-only
// drive: nothing is to be written.
TEST_F(SharedInstallationTest, ReadOnlyDrivesAreRefusedBeforeAnythingIsWritten) {
  const fs::path readOnly = dir_ / "readonly";
  fs::create_directories(readOnly);
  if (MakeWithReadOnly(readOnly, "", {}, {}, {"/usr/bin/true"}) != 0) {
    GTEST_SKIP() << "this host gives no mount namespace to make a folder read-only in";
  }
  struct Case {
    const char* what;
    fs::path shared;
    fs::path windows;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"an empty shared drive", readOnly, Windows("design1"),
       "the shared folder '" + readOnly.string() + "' cannot be written (a read-only drive, or no permission)"},
      {"a Windows folder on a read-only drive", Shared(), readOnly / "windows",
       "the Windows folder '" + readOnly.string() + "' cannot be written (a read-only drive, or no permission)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = EntriesBelow(dir_.path());
    testing::StandardErrorCapture said;
    EXPECT_EQ(MakeWithReadOnly(readOnly, "design1", c.shared, c.windows), 1);
    EXPECT_TRUE(SaysInItsOwnWords(said.Text(), c.says));
    EXPECT_EQ(Changes(before, EntriesBelow(dir_.path())), NoChanges{});
  }

  ASSERT_EQ(Make("design1"), 0);
  const auto before = EntriesBelow(dir_.path());
  EXPECT_EQ(MakeWithReadOnly(Shared(), "design1", Shared(), Windows("design1")), 0);
  EXPECT_EQ(Changes(before, EntriesBelow(dir_.path())), NoChanges{});
  testing::StandardErrorCapture said;
  EXPECT_EQ(MakeWithReadOnly(Shared(), "design2", Shared(), Windows("design2")), 1);
  EXPECT_TRUE(SaysInItsOwnWords(said.Text(), "the shared folder '" + Shared().string() + "' cannot be written"));
  EXPECT_EQ(Changes(before, EntriesBelow(dir_.path())), NoChanges{});
}

// A workstation's name follows the programs' one name rule: the script
// takes a name the rule takes and refuses every name Windows keeps for a
// device, in any case.
TEST_F(SharedInstallationTest, WorkstationNamesFollowTheOneNameRule) {
  for (const std::string station : {"con", "CON", "Prn", "aux", "nul", "com0", "COM1", "com9", "LPT0", "lpt9",
                                    "CONSOLE", "com10", "lpt", "nul1", "AUX_1", "design-1"}) {
    SCOPED_TRACE(station);
    testing::StandardErrorCapture said;
    const int code = Make(station);
    EXPECT_EQ(code == 0, IsSafePathName(station)) << said.Text();
    EXPECT_EQ(fs::exists(UserSettings(station)), code == 0);
    if (code != 0) {
      EXPECT_TRUE(SaysInItsOwnWords(said.Text(), "Windows keeps it for a device"));
    }
  }
}

// Any number of workstations made at the same moment on one empty drive
// leave one data tree there, with all of them in it: the first to come puts
// the data there and the others use them, none moves its copy into the one
// already there. Four at once, ten times over, on a path that needs quoting.
TEST_F(SharedInstallationTest, WorkstationsMadeAtOnceShareOneDataTree) {
  const std::vector<std::string> stations = {"design1", "design2", "design3", "shopfloor"};
  // The data tree one workstation alone puts on a drive, but for its own
  // folder.
  ASSERT_EQ(Make("alone"), 0);
  auto tree = [](const fs::path& root) {
    auto entries = EntriesBelow(root);
    std::erase_if(entries, [](const auto& entry) { return *entry.first.begin() == "stations"; });
    return entries;
  };
  const auto oneTree = tree(Root());
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Blanks, quotes and a backslash in the path, which the lock and the
    // rename take as they are.
    const fs::path drive = dir_ / ("round " + std::to_string(round) + " \"q' \\b");
    const fs::path shared = drive / "n";
    fs::create_directories(shared);
    testing::StandardErrorCapture said;
    std::vector<ChildProcess> runs;
    for (const std::string& station : stations) {
      std::string error;
      auto run = StartProgram(ScriptPath(kScript), {shared.string(), station, (drive / station).string()}, &error);
      ASSERT_TRUE(run.has_value()) << error;
      runs.push_back(*run);
    }
    for (ChildProcess& run : runs) {
      const WaitResult result = WaitForProgram(run, 240000, true);
      EXPECT_EQ(result.status, WaitStatus::kExited);
      EXPECT_EQ(result.exitCode, 0) << said.Text();
    }
    // No copy left beside the tree, none moved into it.
    std::set<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(shared)) {
      if (entry.is_directory()) folders.insert(entry.path().filename());
    }
    EXPECT_EQ(folders, std::set<fs::path>{"nest"});
    EXPECT_EQ(Changes(oneTree, tree(shared / "nest")), NoChanges{});
    for (const std::string& station : stations) {
      EXPECT_TRUE(fs::exists(shared / "nest" / "stations" / station / "network" / "user1" / "nestuser.ini"))
          << station;
      EXPECT_TRUE(fs::exists(drive / station / "dedever32.ini")) << station;
    }
    // One of them put the data there.
    const std::string putting = "Putting the installation's data on the shared drive in " + shared.string();
    EXPECT_TRUE(SaysInItsOwnWords(said.Text(), putting));
    EXPECT_EQ(said.Text().find(putting), said.Text().rfind(putting)) << said.Text();
  }
}

}  // namespace
}  // namespace korv::e2e
