// Workstations made by scripts/make-shared-installation.sh on one network
// drive N: each program family, reading a workstation's Windows folder as
// it does at start-up, finds that workstation's own user settings and the
// one set of shared files on the drive (system settings, tables, program
// numbers, job queue, transaction log, production data); workstations made
// at the same moment share one data tree; a second run changes nothing, and
// what the script cannot make is refused, in its own words, before it
// writes anything; the drive may be reached through symbolic links, any
// user who can write to it makes workstations there, and a run killed at
// any step leaves nothing the next run does not clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/settings/settings.h"
#include "e2e/installation_scripts.h"
#include "jobqueue/manager/manager_settings.h"
#include "jobqueue/store/job_entry.h"
#include "jobqueue/store/job_queue_store.h"
#include "jobqueue/store/program_path.h"
#include "platform/fs/data_tree_path.h"
#include "platform/fs/path_name.h"
#include "platform/process/process.h"
#include "platform/testing/stderr_capture.h"
#include "platform/testing/started_program.h"
#include "platform/testing/test_files.h"
#include "platform/text/ansi_case.h"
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

// The lines of a file; none when it is not there.
std::vector<std::string> LinesOf(const fs::path& file) {
  std::vector<std::string> lines;
  if (!fs::exists(file)) return lines;
  std::istringstream text(testing::ReadFileBytes(file));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

// A program to run with its arguments.
struct Command {
  fs::path program;
  std::vector<std::string> arguments;
};

// Runs `commands`, up to `atOnce` at a time, each to its end; their
// results in the commands' order.
std::vector<WaitResult> RunAll(const std::vector<Command>& commands, std::size_t atOnce) {
  std::vector<WaitResult> results(commands.size());
  std::deque<std::pair<std::size_t, ChildProcess>> running;
  std::size_t next = 0;
  while (next < commands.size() || !running.empty()) {
    if (next < commands.size() && running.size() < atOnce) {
      std::string error;
      auto child = StartProgram(commands[next].program, commands[next].arguments, &error);
      EXPECT_TRUE(child.has_value()) << error;
      if (child) running.emplace_back(next, *child);
      ++next;
      continue;
    }
    auto [at, child] = running.front();
    running.pop_front();
    // The others run on beside it and may hold what it waits for.
    std::vector<ChildProcess> others;
    for (const auto& [where, other] : running) others.push_back(other);
    std::string why;
    results[at] = testing::WaitForToolAmongOthersToEnd(child, others, why);
    if (results[at].killed) ADD_FAILURE() << commands[at].program << " did not end: " << why;
  }
  return results;
}

bool ExitedWith(const WaitResult& result, int code) {
  return result.status == WaitStatus::kExited && result.exitCode == code;
}

// A bash program that runs the script $0 with the arguments after its own
// two and kills it, with all it started (its session), at its $1th step,
// 0 for none: each step a command of the script or of what it sources, in
// its own shell (what runs in a command substitution only reads), counted
// the first time it comes, so the steps of a loop are counted once. It
// writes each step it reaches to file $2, a line each: its number, the line
// it is on and the command.
constexpr const char* kKillAtStep = R"(__kill_at=$1 __kill_steps=$2
shift 2
declare -A __kill_seen
__kill_count=0
__kill_line_end=$'\n'
set -o functrace
trap 'if ((BASHPID == $$)); then
  __kill_key="${BASH_SOURCE[0]-}:$LINENO:$BASH_COMMAND"
  if [[ -z ${__kill_seen[$__kill_key]-} ]]; then
    __kill_seen[$__kill_key]=1
    echo "$((++__kill_count)) $LINENO ${BASH_COMMAND//$__kill_line_end/ }" >> "$__kill_steps"
    if ((__kill_count == __kill_at)); then kill -KILL 0; fi
  fi
fi' DEBUG
. "$0" "$@"
)";

// Who runs the script: this test's own user, or one of two other users of
// the drive made up for the test (ids no account has, both in one group),
// which only a test that may run programs as another user (root, as CI
// runs the tests) has.
enum class User { kSelf, kFirst, kSecond };

// An id that no entry of `database` (passwd, group) has, from `from` on.
int FreeId(const std::string& database, int from) {
  while (RunAndWait("/usr/bin/getent", {database, std::to_string(from)}) != 2) ++from;
  return from;
}

// Eight workstations, made at the same moment.
const std::vector<std::string> kEightStations = {"design1", "design2", "design3", "design4",
                                                 "design5", "design6", "office",  "shopfloor"};

// What every run puts alike in data tree `root`: the entries below it but
// for the workstations' folders.
std::map<fs::path, std::string> SharedPartOf(const fs::path& root) {
  auto entries = EntriesBelow(root);
  std::erase_if(entries, [](const auto& entry) { return *entry.first.begin() == "stations"; });
  return entries;
}

// Whether each of `stations` is made, with the drive `place`/n: its user
// settings in the data tree, its configuration in its Windows folder
// `place`/`station`.
void ExpectWorkstationsMade(const fs::path& place, const std::vector<std::string>& stations) {
  for (const std::string& station : stations) {
    EXPECT_TRUE(fs::exists(place / "n" / "nest" / "stations" / station / "network" / "user1" / "nestuser.ini"))
        << station;
    EXPECT_TRUE(fs::exists(place / station / "dedever32.ini")) << station;
  }
}

// Moves what is at `at` to `to`, or makes a folder at `to` when nothing is
// at `at`, and puts a link to it, relative, at `at`.
void PutBehindLink(const fs::path& at, const fs::path& to) {
  fs::create_directories(to.parent_path());
  fs::create_directories(at.parent_path());
  if (fs::exists(at)) {
    fs::rename(at, to);
  } else {
    fs::create_directories(to);
  }
  fs::create_symlink(fs::relative(to, at.parent_path()), at);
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

  // Sets up the two other users where this test may run programs as
  // another user: what they run (a copy of the scripts and the demo files,
  // which the source tree's place may keep from them), a folder for their
  // temporary files, and this test's folder open to them. False where they
  // cannot be had.
  bool SetUpOtherUsers() {
    const int first = FreeId("passwd", 61000);
    const int second = FreeId("passwd", first + 1);
    int group = FreeId("group", 61000);
    while (group == first || group == second) group = FreeId("group", group + 1);
    {
      testing::StandardErrorCapture refused;
      const std::string id = std::to_string(first);
      if (RunAndWait("/usr/bin/setpriv", {"--reuid=" + id, "--regid=" + id, "--clear-groups", "/bin/true"}) != 0) {
        return false;
      }
    }
    fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    const fs::path source = ScriptPath(kScript).parent_path().parent_path();
    for (const char* script : {"scripts/make-shared-installation.sh", "scripts/installation-files.sh"}) {
      fs::create_directories((dir_ / "source" / script).parent_path());
      fs::copy_file(source / script, dir_ / "source" / script);
    }
    fs::create_directories(dir_ / "source" / "testdata" / "demo");
    fs::copy(source / "testdata" / "demo", dir_ / "source" / "testdata" / "demo", fs::copy_options::recursive);
    others_ = {first, second, group};
    OpenFolder(dir_ / "tmp");
    return true;
  }
  bool HasOtherUsers() const { return others_.has_value(); }

  // A folder each user of the test may make folders and files in.
  void OpenFolder(const fs::path& folder) const {
    fs::create_directories(folder);
    if (others_) fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit);
  }
  // A folder that stands for the shared drive: with other users, one
  // their group owns and may write to, whose folders keep the group.
  void MakeDrive(const fs::path& drive) const {
    fs::create_directories(drive);
    if (!others_) return;
    ASSERT_EQ(RunAndWait("/bin/chgrp", {std::to_string(others_->group), drive.string()}), 0);
    fs::permissions(drive, fs::perms::owner_all | fs::perms::group_all | fs::perms::set_gid);
  }

  // `command` run as `user`.
  Command As(User user, Command command) const {
    if (user == User::kSelf) return command;
    const std::string id = std::to_string(user == User::kFirst ? others_->first : others_->second);
    std::vector<std::string> arguments = {"--reuid=" + id,
                                          "--regid=" + id,
                                          "--groups=" + std::to_string(others_->group),
                                          "--",
                                          "/usr/bin/env",
                                          "TMPDIR=" + (dir_ / "tmp").string(),
                                          command.program.string()};
    arguments.insert(arguments.end(), command.arguments.begin(), command.arguments.end());
    return {"/usr/bin/setpriv", arguments};
  }
  // The script making `station` on the drive `place`/n with its Windows
  // folder `place`/`station`, run by `user`; killed at its `killAt`th step
  // (see kKillAtStep), which writes the steps it reached to `place`/steps,
  // when `killAt` is given.
  Command MakeCommand(User user, const std::string& station, const fs::path& place,
                      std::optional<int> killAt = std::nullopt) const {
    const fs::path script =
        user == User::kSelf ? ScriptPath(kScript) : dir_ / "source" / "scripts" / "make-shared-installation.sh";
    const std::vector<std::string> arguments = {(place / "n").string(), station, (place / station).string()};
    if (!killAt) {
      std::vector<std::string> words = {script.string()};
      words.insert(words.end(), arguments.begin(), arguments.end());
      return As(user, {"/bin/bash", words});
    }
    std::vector<std::string> words = {"-c", kKillAtStep, script.string(), std::to_string(*killAt),
                                      (place / "steps").string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    Command inSession = As(user, {"/bin/bash", words});
    inSession.arguments.insert(inSession.arguments.begin(), inSession.program.string());
    return {"/usr/bin/setsid", inSession.arguments};
  }
  int Run(const Command& command) { return RunAndWait(command.program, command.arguments); }

  testing::TempDir dir_;
  struct OtherUsers {
    int first;
    int second;
    int group;
  };
  std::optional<OtherUsers> others_;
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

    // A job the workstation queues names its tape on the shared drive, by
    // which the DNC server finds it.
    JobEntry job;
    job.jobName = station;
    job.queueName = "Burny";
    job.drive = "n";
    job.directory = "job1";
    job.tapeFile = "HANGERS.TAP";
    job.timeStamp = "261217090000";
    std::string why;
    ASSERT_EQ(WriteJobEntry(store, job, {}, &why), WriteJobResult::Written) << why;
    const std::string queue = testing::ReadFileBytes(System() / "jobqueue.dat");
    const std::string key = UpperAscii(station) + "=";
    const std::size_t at = queue.find(key + "n:\\");
    ASSERT_NE(at, std::string::npos) << queue;
    const std::size_t tape = at + key.size();
    EXPECT_TRUE(Names(ResolveProgramPath(queue.substr(tape, queue.find(',', tape) - tape)),
                      Root() / "user" / "prod" / "job1" / "tape" / "HANGERS.TAP"));
  }
}

// A new shop's queues hold no job: the demo's queued tape stays in the demo
// installation, where no operator keys its number by mistake. The counter
// goes on from the demo's, whose nest already holds its number.
TEST_F(SharedInstallationTest, ANewShopsQueuesHoldNoJob) {
  ASSERT_EQ(Make("design1"), 0);
  EXPECT_EQ(LinesOf(System() / "jobqueue.dat"),
            (std::vector<std::string>{"[System]\r", "FileVersion=1\r", "\r", "[Burny]\r"}));
  EXPECT_EQ(testing::ReadFileBytes(System() / "vodozed.ini"),
            testing::ReadFileBytes(ScriptPath(kScript).parent_path().parent_path() / "testdata" / "demo" / "c" /
                                   "nest" / "system" / "vodozed.ini"));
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
// workstation's programs changed included: its user settings, the job
// queue manager's and the DNC server's settings in its Windows folder, and
// the serial line its user mapped in its drive map. Whichever of its files
// the workstation lost, the files that say whose its Windows folder is
// among them, is put back as it was made, the others kept as changed.
TEST_F(SharedInstallationTest, AWorkstationMadeAgainKeepsWhatItChangedAndGetsBackWhatItLost) {
  struct Case {
    const char* what;
    std::vector<fs::path> lost;  // below the test's folder
  };
  const fs::path windows = fs::path("design1") / "windows";
  const fs::path user = fs::path("n") / "nest" / "stations" / "design1" / "network" / "user1" / "nestuser.ini";
  const std::vector<Case> cases = {
      {"nothing", {}},
      {"its settings", {windows / "dedever32.ini"}},
      {"its drive map", {windows / "drives.map"}},
      {"the DNC server's settings", {windows / "jobqueue32.ini"}},
      {"the job queue manager's settings", {windows / "jobqueue.ini"}},
      {"its settings and its drive map", {windows / "dedever32.ini", windows / "drives.map"}},
      {"its user settings", {user}},
      {"its settings and its user settings", {windows / "dedever32.ini", user}},
  };
  ASSERT_EQ(Make("design1"), 0);
  const auto made = EntriesBelow(dir_.path());
  // What the workstation's programs and its user changed.
  testing::WriteFileBytes(UserSettings("design1"), "[PostProcess]\r\nStart=Left\r\n");
  testing::WriteFileBytes(Windows("design1") / "jobqueue.ini", "[QueueNames]\r\nBurny=1\r\nPlasma=1\r\n");
  testing::WriteFileBytes(Windows("design1") / "jobqueue32.ini", "[JobQueue]\r\nOpMode=Multi\r\n");
  testing::WriteFileBytes(Windows("design1") / "drives.map",
                          testing::ReadFileBytes(Windows("design1") / "drives.map") + "COM1=/dev/ttyS0\r\n");
  const auto changed = EntriesBelow(dir_.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const fs::path& lost : c.lost) fs::remove(dir_ / lost);
    testing::StandardErrorCapture said;
    EXPECT_EQ(Make("design1"), 0) << said.Text();
    auto expected = changed;
    for (const fs::path& lost : c.lost) expected[lost] = made.at(lost);
    EXPECT_EQ(Changes(expected, EntriesBelow(dir_.path())), NoChanges{});
    // As changed again, for the next case.
    for (const fs::path& lost : c.lost) testing::WriteFileBytes(dir_ / lost, changed.at(lost));
  }
}

// A data tree that lacks some of the installation's data, as a share that
// holds only an empty nest folder does, or one that lost its production
// folders and one of its tables, gets what it lacks and keeps what it has:
// a workstation made there finds the same data tree as on an empty drive,
// but for what the tree held before.
TEST_F(SharedInstallationTest, ADataTreeThatLacksDataIsCompletedKeepingWhatItHolds) {
  ASSERT_EQ(Make("alone"), 0);
  const auto oneTree = SharedPartOf(Root());
  struct Case {
    const char* what;
    std::vector<fs::path> removed;  // from a whole data tree; "": all of it
    std::map<fs::path, std::string> kept;
    bool capitals = false;  // the system and user folders named in capitals
  };
  const std::vector<Case> cases = {
      {"an empty nest folder", {""}, {}},
      {"a tree without its production folders and a table",
       {"user/prod", "system/process.dat"},
       {{"system/nest.ini", "[UserInfo]\r\nUserName=Shop\r\n"},
        {"system/jobqueue.dat", "[System]\r\nFileVersion=1\r\n"}}},
      {"a tree whose folders are named in capitals, without a table", {"system/mattypes.dat"}, {}, true},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path place = dir_ / ("lacking " + std::to_string(round++));
    const fs::path root = place / "n" / "nest";
    fs::create_directories(place / "n");
    fs::copy(Root(), root, fs::copy_options::recursive);
    fs::remove_all(root / "stations");
    for (const fs::path& removed : c.removed) {
      if (removed.empty()) {
        fs::remove_all(root);
        fs::create_directories(root);
      } else {
        fs::remove_all(root / removed);
      }
    }
    if (c.capitals) {
      fs::rename(root / "system", root / "SYSTEM");
      fs::rename(root / "user", root / "USER");
    }
    for (const auto& [file, bytes] : c.kept) testing::WriteFileBytes(root / file, bytes);

    testing::StandardErrorCapture said;
    EXPECT_EQ(Make("design1", place / "n", place / "design1"), 0) << said.Text();
    EXPECT_TRUE(SaysInItsOwnWords(said.Text(), "lacks there, keeping what it holds"));
    auto expected = oneTree;
    for (const auto& [file, bytes] : c.kept) expected[file] = bytes;
    auto made = SharedPartOf(root);
    if (c.capitals) {
      // Compared by the names the programs find them by.
      std::map<fs::path, std::string> named;
      for (const auto& [path, bytes] : made) {
        std::string text = path.generic_string();
        for (const char* capitals : {"SYSTEM", "USER"}) {
          if (text.rfind(capitals, 0) == 0) text = LowerAscii(capitals) + text.substr(std::string(capitals).size());
        }
        named[text] = bytes;
      }
      made = named;
    }
    EXPECT_EQ(Changes(expected, made), NoChanges{});
    EXPECT_TRUE(fs::exists(root / "stations" / "design1" / "network" / "user1" / "nestuser.ini"));
    // Made again, nothing is put there any more.
    const auto before = EntriesBelow(place);
    testing::StandardErrorCapture again;
    EXPECT_EQ(Make("design1", place / "n", place / "design1"), 0);
    EXPECT_EQ(again.Text(), "");
    EXPECT_EQ(Changes(before, EntriesBelow(place)), NoChanges{});
  }
}

// What the script refuses, each before it writes or makes anything, saying
// in its own words what is wrong and what to give instead: a Windows folder
// that holds another installation's settings; a name that is no folder of
// the data tree, one Windows keeps for a device (the one name rule's, see
// below) or one a Windows server takes for another workstation's; a shared
// folder that is not there (a share not mounted, a typing error), a file or
// a link that leads nowhere; a Windows folder that cannot be a folder; a
// file where the data tree needs a folder; a link in the data tree that
// loops; the shared folder and the Windows folder swapped, or one folder
// given for both, or a Windows folder on the drive.
TEST_F(SharedInstallationTest, WhatCannotBeMadeIsRefusedBeforeAnythingIsWritten) {
  ASSERT_EQ(Make("design1"), 0);
  struct Case {
    const char* what;
    std::string station;
    fs::path shared;
    fs::path windows;
    std::string says;
    bool loop = false;  // with a link in the data tree that leads to itself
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
  const fs::path looping = Root() / "user" / "prod" / "looping";
  const fs::path linkToDrive = dir_ / "drive link";
  fs::create_symlink("n", linkToDrive);
  const fs::path linkIntoDrive = dir_ / "windows link";
  fs::create_directories(Shared() / "windows");
  fs::create_symlink(fs::path("n") / "windows", linkIntoDrive);
  const std::string swapped =
      "SHARED and WINDOWS may be swapped: give the folder the network drive is mounted on first";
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
      {"a link in the data tree that loops", "design2", Shared(), Windows("design2"),
       "'" + looping.string() + "' is a symbolic link that leads nowhere (it loops, or what it names is gone)",
       true},
      {"the folders swapped, for a workstation made before", "design1", Windows("design1"), Shared(), swapped},
      {"the folders swapped, the Windows folder the drive's", "design2", dir_ / "elsewhere", Shared(), swapped},
      {"the shared folder given for both", "design2", Shared(), Shared(), swapped},
      {"a Windows folder on the drive", "design2", Shared(), Shared() / "windows",
       "is in the shared folder, where every workstation would share it: give the workstation a Windows folder"},
      {"a Windows folder on the drive, the drive given by a link", "design2", linkToDrive, Shared() / "windows",
       "is in the shared folder, where every workstation would share it: give the workstation a Windows folder"},
      {"a Windows folder given by a link to a folder on the drive", "design2", Shared(), linkIntoDrive,
       "is in the shared folder, where every workstation would share it: give the workstation a Windows folder"},
      {"a Windows folder below a link to the drive", "design2", Shared(), linkToDrive / "windows",
       "is in the shared folder, where every workstation would share it: give the workstation a Windows folder"},
      {"the shared folder given for both, once by a link", "design2", Shared(), linkToDrive,
       "the shared folder and the Windows folder are both"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.loop) fs::create_symlink("looping", looping);
    const auto before = EntriesBelow(dir_.path());
    testing::StandardErrorCapture said;
    EXPECT_EQ(Make(c.station, c.shared, c.windows), 1);
    EXPECT_TRUE(SaysInItsOwnWords(said.Text(), c.says));
    EXPECT_EQ(Changes(before, EntriesBelow(dir_.path())), NoChanges{});
    if (c.loop) fs::remove(looping);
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

// A Windows folder on a drive that fills up while the script writes it is
// left as it was, the folder the script made for it removed, and the
// script says to make room: no file there is empty or cut short, which
// would make every later run refuse the folder as another installation's.
// The drive is a small memory file system, filled, in a mount namespace of
// the script's own.
TEST_F(SharedInstallationTest, AFullDriveLeavesNothingInTheWindowsFolder) {
  const fs::path full = dir_ / "full";
  fs::create_directories(full);
  // Mounts the file system on $0, fills it, runs the script with the
  // Windows folder $0/$3 (the arguments after $0) and writes what is then
  // there to file $4; its exit code is the script's.
  constexpr const char* kOnAFullDrive =
      "mount -t tmpfs -o size=64k tmpfs \"$0\" || exit 99\n"
      "head -c 1M /dev/zero > \"$0/fill\" 2>/dev/null\n"
      "\"$1\" \"$2\" design1 \"$0/$3\"; code=$?\n"
      "(cd \"$0\" && find . | sort) > \"$4\"\n"
      "exit $code\n";
  struct Case {
    const char* what;
    std::string windows;  // below the full drive
    std::vector<std::string> there;
  };
  const std::vector<Case> cases = {
      {"a Windows folder made there", "station/windows", {".", "./fill"}},
      {"a Windows folder there already", ".", {".", "./fill"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path listing = dir_ / "listing";
    testing::StandardErrorCapture said;
    const int code = RunAndWait("/usr/bin/unshare", {"-rm", "/bin/sh", "-c", kOnAFullDrive, full.string(),
                                                     ScriptPath(kScript).string(), Shared().string(), c.windows,
                                                     listing.string()});
    if (code == 99) GTEST_SKIP() << "this host gives no mount namespace to mount a file system in";
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(SaysInItsOwnWords(said.Text(), "could not be written (is its drive full?): make room there and run "
                                               "this again; nothing was left there"));
    EXPECT_EQ(LinesOf(listing), c.there);
  }
  // With room, the workstation is made.
  EXPECT_EQ(Make("design1"), 0);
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
// already there. Eight at once, ten times over, on a path that needs
// quoting.
TEST_F(SharedInstallationTest, WorkstationsMadeAtOnceShareOneDataTree) {
  const std::vector<std::string>& stations = kEightStations;
  // The data tree one workstation alone puts on a drive, but for its own
  // folder.
  ASSERT_EQ(Make("alone"), 0);
  const auto oneTree = SharedPartOf(Root());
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
      // The stations' runs take turns at the shared drive's lock.
      std::string why;
      const WaitResult result = testing::WaitForToolAmongOthersToEnd(run, runs, why);
      EXPECT_EQ(result.status, WaitStatus::kExited) << why;
      EXPECT_EQ(result.exitCode, 0) << said.Text();
    }
    // No copy left beside the tree, none moved into it.
    std::set<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(shared)) {
      if (entry.is_directory()) folders.insert(entry.path().filename());
    }
    EXPECT_EQ(folders, std::set<fs::path>{"nest"});
    EXPECT_EQ(Changes(oneTree, SharedPartOf(shared / "nest")), NoChanges{});
    ExpectWorkstationsMade(drive, stations);
    // One of them put the data there.
    const std::string putting = "Putting the installation's data on the shared drive in " + shared.string();
    EXPECT_TRUE(SaysInItsOwnWords(said.Text(), putting));
    EXPECT_EQ(said.Text().find(putting), said.Text().rfind(putting)) << said.Text();
  }
}

// A drive given as a symbolic link, and a link at each level of the data
// tree that the script looks in (the tree, its system folder and system
// settings, the workstations' folder, a workstation's folder and the
// folders of its user settings), each leading to a place on the drive:
// every workstation is made through them, given the drive by its own
// folder or by the link, in the folder of the user the system settings
// name; another workstation's name in other case is refused through them,
// and a workstation made again changes nothing.
TEST_F(SharedInstallationTest, WorkstationsAreMadeThroughSymbolicLinksOnTheDrive) {
  struct Case {
    const char* what;
    fs::path level;  // below the drive; empty: only the drive is a link
  };
  const std::vector<Case> cases = {
      {"the drive", ""},
      {"the data tree", "nest"},
      {"the system folder", "nest/system"},
      {"the system settings", "nest/system/nest.ini"},
      {"the workstations' folder", "nest/stations"},
      {"a workstation's folder", "nest/stations/design2"},
      {"its network folder", "nest/stations/design2/network"},
      {"its user folder", "nest/stations/design2/network/user3"},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path place = dir_ / ("links " + std::to_string(round++));
    const fs::path drive = place / "drive";
    const fs::path shared = place / "n";
    fs::create_directories(drive);
    fs::create_symlink("drive", shared);
    ASSERT_EQ(Make("design1", shared, place / "design1"), 0);
    testing::WriteFileBytes(drive / "nest" / "system" / "nest.ini", "[UserInfo]\r\nUserNumber=3\r\n");
    if (!c.level.empty()) PutBehindLink(drive / c.level, drive / "moved" / c.level);
    const std::vector<std::pair<std::string, fs::path>> stations = {{"design2", drive}, {"shopfloor", shared}};
    for (const auto& [station, given] : stations) {
      testing::StandardErrorCapture said;
      EXPECT_EQ(Make(station, given, place / station), 0) << said.Text();
      EXPECT_TRUE(fs::exists(shared / "nest" / "stations" / station / "network" / "user3" / "nestuser.ini"))
          << station;
    }
    const auto before = EntriesBelow(place);
    for (const auto& [station, given] : stations) {
      testing::StandardErrorCapture said;
      EXPECT_EQ(Make("DESIGN2", given, place / "twin"), 1);
      EXPECT_TRUE(SaysInItsOwnWords(said.Text(), "workstation name 'DESIGN2' is taken"));
      EXPECT_EQ(Make(station, given, place / station), 0);
    }
    EXPECT_EQ(Changes(before, EntriesBelow(place)), NoChanges{});
    EXPECT_EQ(LinesOf(place / "shopfloor" / "drives.map"), std::vector<std::string>{"N:=" + shared.string() + "\r"});
  }
}

// A link in the data tree that leads out of the drive leads to this
// workstation's own disks, which the other workstations do not see: the
// workstation is refused before anything is written, at each level of the
// data tree, where the programs would put what the others should see, and
// for the lock.
TEST_F(SharedInstallationTest, ALinkOutOfTheDriveIsRefusedBeforeAnythingIsWritten) {
  const std::vector<fs::path> levels = {
      "nest",
      "nest/system",
      "nest/system/nest.ini",
      "nest/stations",
      "nest/stations/design2",
      "nest/stations/design2/network",
      "nest/stations/design2/network/user1",
      "nest/network/user1",
      "nest/user/prod",
      "nest/user/prod/job1/tape",
      ".korvaline-setup.lock",
  };
  int round = 0;
  for (const fs::path& level : levels) {
    SCOPED_TRACE(level.string());
    const fs::path place = dir_ / ("out " + std::to_string(round++));
    const fs::path shared = place / "n";
    fs::create_directories(shared);
    ASSERT_EQ(Make("design1", shared, place / "design1"), 0);
    PutBehindLink(shared / level, place / "outside" / level);

    const auto before = EntriesBelow(place);
    testing::StandardErrorCapture said;
    EXPECT_EQ(Make("design2", shared, place / "design2"), 1);
    EXPECT_TRUE(SaysInItsOwnWords(said.Text(), "leads out of the shared folder '" + shared.string() +
                                                   "' by a symbolic link"));
    EXPECT_EQ(Changes(before, EntriesBelow(place)), NoChanges{});
  }
}

// A link in the setup lock's place (one that leads to a file on the drive,
// which passes the check of links leading off it) or a folder there is
// refused before anything is written: the lock is never opened through a
// link, and the file the link leads to stays as it was.
TEST_F(SharedInstallationTest, ALinkOrAFolderInTheLocksPlaceIsRefusedBeforeAnythingIsWritten) {
  ASSERT_EQ(Make("design1"), 0);
  const fs::path lock = Shared() / ".korvaline-setup.lock";
  const fs::path settings = Root() / "system" / "nest.ini";
  const std::string bytes = testing::ReadFileBytes(settings);
  const struct {
    const char* what;
    std::function<void()> place;
  } cases[] = {
      {"a link to a file on the drive", [&] { fs::create_symlink(fs::path("nest") / "system" / "nest.ini", lock); }},
      {"a folder", [&] { fs::create_directory(lock); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(lock);
    c.place();
    const auto before = EntriesBelow(dir_.path());
    testing::StandardErrorCapture said;
    EXPECT_EQ(Make("design2"), 1);
    EXPECT_TRUE(SaysInItsOwnWords(said.Text(), "the lock '" + lock.string() +
                                                   "' is a symbolic link or not a plain file: remove it while no "
                                                   "workstation is being made, then run this again"));
    EXPECT_EQ(Changes(before, EntriesBelow(dir_.path())), NoChanges{});
    EXPECT_EQ(testing::ReadFileBytes(settings), bytes);
  }
}

// A shared folder with the sticky bit keeps it, and nothing the script
// makes in it has one: in a sticky folder only a file's owner may rename
// another file over it, and the programs save every shared file so. Where
// the test may run programs as other users, two of them make the
// workstations, and the second replaces, by a rename, a file the first
// one's run made.
TEST_F(SharedInstallationTest, AStickySharedFolderKeepsItsBitAndTheDataTreeGetsNone) {
  const bool others = SetUpOtherUsers();
  const fs::path place = dir_ / "shop";
  OpenFolder(place);
  MakeDrive(place / "n");
  fs::permissions(place / "n", others ? fs::perms::sticky_bit : fs::perms::sticky_bit | fs::perms::all,
                  fs::perm_options::add);
  testing::StandardErrorCapture said;
  ASSERT_EQ(Run(MakeCommand(others ? User::kFirst : User::kSelf, "design1", place)), 0) << said.Text();
  ASSERT_EQ(Run(MakeCommand(others ? User::kSecond : User::kSelf, "design2", place)), 0) << said.Text();
  EXPECT_NE(fs::status(place / "n").permissions() & fs::perms::sticky_bit, fs::perms::none);
  for (const auto& entry : fs::recursive_directory_iterator(place / "n" / "nest")) {
    if (entry.is_directory() && !entry.is_symlink()) {
      EXPECT_EQ(entry.status().permissions() & fs::perms::sticky_bit, fs::perms::none) << entry.path();
    }
  }
  if (!others) return;
  const fs::path queue = place / "n" / "nest" / "system" / "jobqueue.dat";
  const fs::path copy = queue.parent_path() / "jobqueue.new";
  EXPECT_EQ(Run(As(User::kSecond, {"/bin/cp", {queue.string(), copy.string()}})), 0);
  EXPECT_EQ(Run(As(User::kSecond, {"/bin/mv", {"-f", copy.string(), queue.string()}})), 0) << said.Text();
  EXPECT_FALSE(fs::exists(copy));
}

// What a run stopped midway leaves in the shared folder, a folder of its
// own named .korvaline- and six letters or digits, the next run clears,
// also one that has nothing else to make; what only looks like one is
// kept. On a drive that cannot be written, where nothing can be cleared,
// the workstation made before is made again all the same.
TEST_F(SharedInstallationTest, WhatAStoppedRunLeftIsClearedByTheNextRun) {
  ASSERT_EQ(Make("design1"), 0);
  const std::vector<std::string> left = {".korvaline-Ab3xY9", ".korvaline-000000"};
  fs::create_directories(Shared() / left[0] / "nest" / "system");
  testing::WriteFileBytes(Shared() / left[0] / "nest" / "system" / "jobqueue.dat", "[Queue]\r\n");
  fs::create_directories(Shared() / left[1]);
  fs::permissions(Shared() / left[1], fs::perms::owner_all);
  testing::WriteFileBytes(Shared() / ".korvaline-abcdef", "a file");
  for (const char* kept : {".korvaline-abcde", ".korvaline-abcdefg", "korvaline-abcdef", ".korvaline-ab.def"}) {
    fs::create_directories(Shared() / kept);
  }
  fs::create_directory_symlink("nest", Shared() / ".korvaline-link00");
  const auto before = EntriesBelow(dir_.path());

  if (MakeWithReadOnly(Shared(), "", {}, {}, {"/usr/bin/true"}) == 0) {
    EXPECT_EQ(MakeWithReadOnly(Shared(), "design1", Shared(), Windows("design1")), 0);
    EXPECT_EQ(Changes(before, EntriesBelow(dir_.path())), NoChanges{});
  }

  testing::StandardErrorCapture said;
  EXPECT_EQ(Make("design1"), 0);
  EXPECT_EQ(said.Text(), "");
  auto expected = before;
  std::erase_if(expected, [&](const auto& entry) {
    auto part = entry.first.begin();
    if (*part != "n" || ++part == entry.first.end()) return false;
    return std::find(left.begin(), left.end(), part->string()) != left.end();
  });
  EXPECT_EQ(Changes(expected, EntriesBelow(dir_.path())), NoChanges{});
}

// Any user who can write to the drive makes a workstation there, whoever
// made the data tree and the lock: two users of the shop's group, each
// with the usual umask, the second after the first, and again with the
// lock as an older setup left it, which only its maker may write to.
// Everything in the data tree can be written by each of them, as their
// programs save the shared files over one another's.
TEST_F(SharedInstallationTest, AnyUserWhoCanWriteToTheDriveMakesAWorkstation) {
  if (!SetUpOtherUsers()) {
    GTEST_SKIP() << "this test's user may not run programs as another user (root may, as CI runs the tests): "
                    "the script is not tried by two users here";
  }
  const fs::path place = dir_ / "shop";
  OpenFolder(place);
  MakeDrive(place / "n");
  testing::StandardErrorCapture said;
  ASSERT_EQ(Run(MakeCommand(User::kFirst, "design1", place)), 0) << said.Text();
  EXPECT_EQ(Run(MakeCommand(User::kSecond, "design2", place)), 0) << said.Text();
  fs::permissions(place / "n" / ".korvaline-setup.lock",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(Run(MakeCommand(User::kSecond, "design3", place)), 0) << said.Text();
  EXPECT_EQ(Run(MakeCommand(User::kFirst, "shopfloor", place)), 0) << said.Text();
  ExpectWorkstationsMade(place, {"design1", "design2", "design3", "shopfloor"});
  for (const User user : {User::kFirst, User::kSecond}) {
    EXPECT_EQ(Run(As(user, {"/usr/bin/find",
                            {(place / "n" / "nest").string(), "!", "-writable", "-print", "-exec", "/bin/false", "{}",
                             "+"}})),
              0);
  }
}

// A run killed at any of its steps leaves nothing on the drive that the
// next run, of any workstation, does not clear: after that run the drive
// holds the data tree with or without the killed workstation, whole, and
// nothing else, and the killed workstation made again is as if it had
// never been killed, its Windows folder too. Each step of the script is a
// kill point, on an empty drive, and then each step that a run on a drive
// that holds a workstation comes to and that one did not; where the test
// has other users, the killed run is one user's and the next runs the
// other's.
TEST_F(SharedInstallationTest, ARunKilledAtAnyStepLeavesNothingTheNextRunDoesNotClear) {
  const bool others = SetUpOtherUsers();
  const User killed = others ? User::kFirst : User::kSelf;
  const User next = others ? User::kSecond : User::kSelf;
  struct Scenario {
    const char* what;
    std::vector<std::string> before;  // the workstations made first
  };
  const std::vector<Scenario> scenarios = {{"an empty drive", {}}, {"a drive with a workstation", {"design1"}}};
  constexpr std::size_t kAtOnce = 12;
  int round = 0;
  // The steps killed at so far, as the line and the command.
  std::set<std::string> killedAt;
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.what);
    const fs::path base = dir_ / ("scenario " + std::to_string(round++));
    auto newPlace = [&](const std::string& name) {
      const fs::path place = base / name;
      OpenFolder(place);
      MakeDrive(place / "n");
      return place;
    };
    auto makeFirst = [&](const std::vector<fs::path>& places) {
      std::vector<Command> runs;
      for (const fs::path& place : places) {
        for (const std::string& station : scenario.before) runs.push_back(MakeCommand(killed, station, place));
      }
      for (const WaitResult& result : RunAll(runs, kAtOnce)) ASSERT_TRUE(ExitedWith(result, 0));
    };
    testing::StandardErrorCapture said;

    // The drive with the workstation made next (shopfloor) and then with the
    // killed one (design2), none of them killed.
    const fs::path reference = newPlace("reference");
    makeFirst({reference});
    ASSERT_EQ(Run(MakeCommand(next, "shopfloor", reference)), 0) << said.Text();
    const auto without = EntriesBelow(reference / "n");
    ASSERT_EQ(Run(MakeCommand(killed, "design2", reference)), 0) << said.Text();
    const auto with = EntriesBelow(reference / "n");
    const auto windows = EntriesBelow(reference / "design2");

    // Its steps, as a run killed at none reaches them.
    const fs::path counted = newPlace("counted");
    makeFirst({counted});
    ASSERT_EQ(Run(MakeCommand(killed, "design2", counted, 0)), 0) << said.Text();
    const std::vector<std::string> steps = LinesOf(counted / "steps");
    ASSERT_GT(steps.size(), 20u);

    std::vector<fs::path> places;
    std::vector<std::size_t> points;
    for (std::size_t step = 1; step <= steps.size(); ++step) {
      if (!killedAt.insert(steps[step - 1].substr(steps[step - 1].find(' ') + 1)).second) continue;
      points.push_back(step);
      places.push_back(newPlace("killed " + std::to_string(step)));
    }
    makeFirst(places);
    std::vector<Command> kills;
    std::vector<Command> nexts;
    std::vector<Command> agains;
    for (std::size_t at = 0; at < places.size(); ++at) {
      kills.push_back(MakeCommand(killed, "design2", places[at], static_cast<int>(points[at])));
      nexts.push_back(MakeCommand(next, "shopfloor", places[at]));
      agains.push_back(MakeCommand(killed, "design2", places[at]));
    }
    const auto killResults = RunAll(kills, kAtOnce);
    const auto nextResults = RunAll(nexts, kAtOnce);
    std::vector<std::map<fs::path, std::string>> afterNext;
    for (const fs::path& place : places) afterNext.push_back(EntriesBelow(place / "n"));
    const auto againResults = RunAll(agains, kAtOnce);
    for (std::size_t at = 0; at < places.size(); ++at) {
      SCOPED_TRACE("killed at step " + steps[points[at] - 1]);
      EXPECT_EQ(LinesOf(places[at] / "steps").size(), points[at]);
      EXPECT_FALSE(ExitedWith(killResults[at], 0));
      EXPECT_TRUE(ExitedWith(nextResults[at], 0));
      const auto& drive = afterNext[at];
      EXPECT_TRUE(drive == without || drive == with)
          << ::testing::PrintToString(Changes(without, drive)) << " from the drive without it, "
          << ::testing::PrintToString(Changes(with, drive)) << " from the drive with it";
      EXPECT_TRUE(ExitedWith(againResults[at], 0));
      EXPECT_EQ(Changes(with, EntriesBelow(places[at] / "n")), NoChanges{});
      auto expected = windows;
      expected["drives.map"] = "N:=" + (places[at] / "n").string() + "\r\n";
      EXPECT_EQ(Changes(expected, EntriesBelow(places[at] / "design2")), NoChanges{});
    }
    if (::testing::Test::HasFailure()) std::cerr << said.Text().substr(0, 20000);
  }
}

// Workstations made at the same moment while some of them are killed, each
// at another step: the runs not killed make their workstations, none
// clearing what another run still works on, and once the killed ones are
// made again the drive holds one data tree with all of them in it, and
// nothing else.
TEST_F(SharedInstallationTest, WorkstationsMadeAtOnceWhileSomeAreKilledShareOneDataTree) {
  const std::vector<std::string>& stations = kEightStations;
  ASSERT_EQ(Make("alone"), 0);
  const auto oneTree = SharedPartOf(Root());
  const fs::path counted = dir_ / "counted";
  fs::create_directories(counted / "n");
  ASSERT_EQ(Run(MakeCommand(User::kSelf, "design1", counted, 0)), 0);
  const std::size_t steps = LinesOf(counted / "steps").size();
  ASSERT_GT(steps, 20u);

  constexpr int kRounds = 8;
  const int killedPerRound = static_cast<int>(stations.size()) / 2;
  testing::StandardErrorCapture said;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path place = dir_ / ("round " + std::to_string(round));
    fs::create_directories(place / "n");
    // Every other run killed, at steps spread over all the rounds.
    std::vector<Command> runs;
    std::vector<Command> again;
    for (std::size_t i = 0; i < stations.size(); ++i) {
      if (i % 2 == 0) {
        runs.push_back(MakeCommand(User::kSelf, stations[i], place));
        continue;
      }
      const int kill = round * killedPerRound + static_cast<int>(i / 2);
      const int step = 1 + static_cast<int>(steps) * kill / (kRounds * killedPerRound);
      runs.push_back(MakeCommand(User::kSelf, stations[i], place, step));
      again.push_back(MakeCommand(User::kSelf, stations[i], place));
    }
    const auto results = RunAll(runs, runs.size());
    for (std::size_t i = 0; i < stations.size(); i += 2) {
      EXPECT_TRUE(ExitedWith(results[i], 0)) << stations[i] << "\n" << said.Text();
    }
    for (const WaitResult& result : RunAll(again, again.size())) EXPECT_TRUE(ExitedWith(result, 0)) << said.Text();

    std::set<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(place / "n")) entries.insert(entry.path().filename());
    EXPECT_EQ(entries, (std::set<fs::path>{"nest", ".korvaline-setup.lock"}));
    EXPECT_EQ(Changes(oneTree, SharedPartOf(place / "n" / "nest")), NoChanges{});
    ExpectWorkstationsMade(place, stations);
  }
}

}  // namespace
}  // namespace korv::e2e
