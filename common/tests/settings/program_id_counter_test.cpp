#include "common/program/scoped_install.h"
#include "common/settings/program_id_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "common/settings/own_ini.h"
#include "common/settings/settings.h"
#include "common/settings/settings_ui.h"
#include "platform/fs/file_lock.h"
#include "common/tests/settings/test_install.h"
#include "platform/testing/test_files.h"
#include "platform/testing/write_fault_sweep.h"

namespace korv {
namespace {

using korv::testing::ReadFileBytes;
using korv::testing::TempDir;
using korv::testing::WriteFileBytes;

// Records warning boxes instead of showing them.
class CounterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramConfiguration() = Configuration{};
  }

  std::string Reserve(const std::filesystem::path&, int kind, ProgramIdCounter& counter) {
    InitProgramIdCounter(counter);
    if (ReserveNextProgID(counter, nullptr, kCounterPath, kind) != 1) return "failed";
    return GetProgIDText(counter);
  }

  static constexpr const char* kCounterPath = "c:\\nest\\system\\vodozed.ini";
  korv::testing::TestInstall install;
  std::filesystem::path systemDir = install.driveC() / "nest" / "system";
  std::vector<std::string> warnings;
  int pumps = 0;
  // The warnings and the message pumps are recorded for the test's length.
  ScopedInstall<SettingsUi> settingsUi{
      &SetSettingsUi, SettingsUi{[this](HWND, std::string_view text) { warnings.emplace_back(text); },
                                 [this](HWND) { ++pumps; }}};
};

TEST_F(CounterTest, ReservesTheNextNumberAndGivesItBack) {
  struct Case {
    const char* stored;  // nullptr: no key
    const char* reserved;
    const char* afterRelease;
  };
  const Case cases[] = {
      {nullptr, "2", "1"}, {"0", "2", "1"}, {"1", "2", "1"}, {"41", "42", "41"}, {"-7", "2", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(none)");
    const auto file = systemDir / "vodozed.ini";
    std::string other = "; counters\r\n[Other]\r\nNextProgID=900\r\n";
    WriteFileBytes(file, c.stored ? other + "[PostProc]\r\nNextProgID=" + c.stored + "\r\n" : other);
    ProgramIdCounter counter;
    EXPECT_EQ(Reserve(file, kProgIdCutting, counter), c.reserved);
    EXPECT_EQ(ReadFileBytes(file).find("[Other]\r\nNextProgID=900\r\n"), other.find("[Other]"));
    char value[16];
    for (const char* section : {"PostProc", "DrillPP"}) {
      ReadIniValue(section, "NextProgID", "", value, sizeof value, file);
      EXPECT_STREQ(value, c.reserved) << section;
    }
    ReleaseProgID(counter);
    ReadIniValue("PostProc", "NextProgID", "", value, sizeof value, file);
    EXPECT_STREQ(value, c.afterRelease);
    ReadIniValue("DrillPP", "NextProgID", "", value, sizeof value, file);
    EXPECT_STREQ(value, "1") << "what the missing key counted as";
    FreeProgramIdCounter(counter);
  }
  EXPECT_TRUE(warnings.empty());
}

// A counter file the drive reported an error for once it was in place (the
// close of its temporary file, its folder's flush) holds the change: the
// number is reserved, or given back, once, the box says the file was
// written and what the drive reported, and the next reserve takes the
// next number: no two tapes get one number.
TEST_F(CounterTest, AChangeTheDriveDidNotConfirmIsMadeOnce) {
  const auto file = systemDir / "vodozed.ini";
  const std::string at41 = "[PostProc]\r\nNextProgID=41\r\n[DrillPP]\r\nNextProgID=41\r\n";
  const std::string at42 = "[PostProc]\r\nNextProgID=42\r\n[DrillPP]\r\nNextProgID=42\r\n";
  const std::string told = "c:\\nest\\system\\vodozed.ini was written, but the drive reported an error after it: ";
  ProgramIdCounter counter;
  std::string reserved;
  testing::ForEachFailureAfterRename(
      [&] {
        WriteFileBytes(file, at41);
        warnings.clear();
      },
      [&] { reserved = Reserve(file, kProgIdCutting, counter); },
      [&](const std::string& run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(reserved, "42");
        EXPECT_TRUE(counter.reserved);
        EXPECT_EQ(ReadFileBytes(file), at42);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].rfind(told, 0), 0u) << warnings[0];
        ProgramIdCounter next;
        EXPECT_EQ(Reserve(file, kProgIdDrilling, next), "43");
      });
  testing::ForEachFailureAfterRename(
      [&] {
        WriteFileBytes(file, at41);
        ASSERT_EQ(Reserve(file, kProgIdCutting, counter), "42");
        warnings.clear();
      },
      [&] { ReleaseProgID(counter); },
      [&](const std::string& run) {
        SCOPED_TRACE(run);
        EXPECT_FALSE(counter.reserved) << "given back";
        EXPECT_EQ(ReadFileBytes(file), at41);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].rfind(told, 0), 0u) << warnings[0];
        // The number given back goes to the next tape, and to that one only.
        ProgramIdCounter next, after;
        EXPECT_EQ(Reserve(file, kProgIdCutting, next), "42");
        EXPECT_EQ(Reserve(file, kProgIdCutting, after), "43");
      });
}

// Cutting and drilling hand out one sequence: each number follows the last
// of either kind, and both sections then hold it.
TEST_F(CounterTest, CuttingAndDrillingHandOutOneSequence) {
  const auto file = systemDir / "vodozed.ini";
  WriteFileBytes(file, "[PostProc]\r\nNextProgID=100\r\n[DrillPP]\r\nNextProgID=500\r\n");
  ProgramIdCounter a, b, c;
  EXPECT_EQ(Reserve(file, kProgIdCutting, a), "501");
  EXPECT_EQ(Reserve(file, kProgIdDrilling, b), "502");
  EXPECT_EQ(Reserve(file, kProgIdCutting, c), "503");
  EXPECT_EQ(ReadFileBytes(file), "[PostProc]\r\nNextProgID=503\r\n[DrillPP]\r\nNextProgID=503\r\n");
  // a's number is no longer the last one handed out: giving it back would
  // hand 503 out twice.
  ReleaseProgID(a);
  EXPECT_EQ(ReadFileBytes(file), "[PostProc]\r\nNextProgID=503\r\n[DrillPP]\r\nNextProgID=503\r\n");
  ReleaseProgID(c);
  ReleaseProgID(c);  // a second release changes nothing
  EXPECT_EQ(ReadFileBytes(file), "[PostProc]\r\nNextProgID=502\r\n[DrillPP]\r\nNextProgID=502\r\n");
  // A drilling number given back while it is the last, whichever kind
  // asked before it.
  ReleaseProgID(b);
  EXPECT_EQ(ReadFileBytes(file), "[PostProc]\r\nNextProgID=501\r\n[DrillPP]\r\nNextProgID=501\r\n");

  // Given back, each section takes back what it held.
  const std::string apart = "[PostProc]\r\nNextProgID=700\r\n[DrillPP]\r\nNextProgID=600\r\n";
  WriteFileBytes(file, apart);
  EXPECT_EQ(Reserve(file, kProgIdDrilling, b), "701");
  ReleaseProgID(b);
  EXPECT_EQ(ReadFileBytes(file), apart);

  // A section another program raised alone still holds the site's last
  // number: nothing below it is handed out, and nothing is given back under it.
  EXPECT_EQ(Reserve(file, kProgIdDrilling, b), "701");
  WriteFileBytes(file, "[PostProc]\r\nNextProgID=750\r\n[DrillPP]\r\nNextProgID=701\r\n");
  ReleaseProgID(b);
  EXPECT_EQ(ReadFileBytes(file), "[PostProc]\r\nNextProgID=750\r\n[DrillPP]\r\nNextProgID=701\r\n");

  ProgramIdCounter unknown;
  EXPECT_EQ(Reserve(file, 2, unknown), "failed");
  EXPECT_EQ(GetProgIDText(unknown), "");
}

TEST_F(CounterTest, MissingFileIsCreatedAndABusyOrReadOnlyFileIsReported) {
  const auto file = systemDir / "vodozed.ini";
  ProgramIdCounter counter;
  EXPECT_EQ(Reserve(file, kProgIdDrilling, counter), "2");
  const std::string made = "[PostProc]\r\nNextProgID=2\r\n\r\n[DrillPP]\r\nNextProgID=2\r\n";
  EXPECT_EQ(ReadFileBytes(file), made);

  const std::string message = std::string("Can't access network file ") + kCounterPath +
                              "\nPlease contact your Network Supervisor";
  {
    FileLock other;  // another program holds the counter file
    ASSERT_TRUE(other.Acquire(file));
    InitProgramIdCounter(counter);
    counter.timeoutMs = 50;
    EXPECT_EQ(ReserveNextProgID(counter, nullptr, kCounterPath, kProgIdDrilling), 0);
    EXPECT_EQ(GetProgIDText(counter), "");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], message + "\nThe file " + file.string() + " is in use by another program.");
    EXPECT_GT(pumps, 0);
  }
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);
  InitProgramIdCounter(counter);
  EXPECT_EQ(ReserveNextProgID(counter, nullptr, kCounterPath, kProgIdDrilling), 0);
  EXPECT_EQ(warnings.size(), 2u);
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  EXPECT_EQ(ReadFileBytes(file), made);
}

TEST_F(CounterTest, RemoteDriveReplacesTheDriveOfTheCurrentProduction) {
  struct Case {
    const char* remote;
    const char* prodDrive;
    const char* expected;
  };
  const Case cases[] = {
      {"x:", "X:", "x:\\nest\\system\\vodozed.ini"},
      {"x:", "x:", "x:\\nest\\system\\vodozed.ini"},
      {"x:", "c:", "c:\\nest\\system\\vodozed.ini"},
      {"", "c:", "c:\\nest\\system\\vodozed.ini"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ApplyRemoteDrive("c:\\nest\\system\\vodozed.ini", c.remote, c.prodDrive), c.expected);
  }

  // The counter then lives on the remote drive's folder.
  const auto driveX = install.root() / "x";
  std::filesystem::create_directories(driveX / "nest" / "system");
  WriteFileBytes(install.windowsDir() / "drives.map",
                 "C:=" + install.driveC().string() + "\nX:=" + driveX.string() + "\n");
  ProgramConfiguration().system.RemoteDrive = "x:";
  ProgramConfiguration().user.CurrentProdDrive = "X:";
  ProgramIdCounter counter;
  EXPECT_EQ(Reserve({}, kProgIdCutting, counter), "2");
  EXPECT_EQ(counter.path, "x:\\nest\\system\\vodozed.ini");
  EXPECT_EQ(ReadFileBytes(driveX / "nest" / "system" / "vodozed.ini"),
            "[PostProc]\r\nNextProgID=2\r\n\r\n[DrillPP]\r\nNextProgID=2\r\n");
  EXPECT_FALSE(std::filesystem::exists(systemDir / "vodozed.ini"));
}

// Eight programs reserve at once, each a cutting and a drilling number in
// turn, as nests and drilling tapes of new components are posted on a site.
TEST_F(CounterTest, EightProgramsPostingBothKindsAtOnceNeverShareANumber) {
  const auto file = systemDir / "vodozed.ini";
  WriteFileBytes(file, "[PostProc]\r\nNextProgID=1\r\n[DrillPP]\r\nNextProgID=1\r\n");
  constexpr int kPrograms = 8;
  constexpr int kEach = 100;
  std::vector<pid_t> children;
  for (int p = 0; p < kPrograms; ++p) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::string numbers;
      for (int i = 0; i < kEach; ++i) {
        ProgramIdCounter counter;
        InitProgramIdCounter(counter);
        // Eight programs at once on a busy machine may keep one waiting
        // long: the test is about the numbers, not the wait.
        counter.timeoutMs = 600000;
        const int kind = (p + i) % 2 == 0 ? kProgIdCutting : kProgIdDrilling;
        if (ReserveNextProgID(counter, nullptr, kCounterPath, kind) != 1) _exit(1);
        numbers += GetProgIDText(counter) + "\n";
      }
      WriteFileBytes(install.root() / ("numbers" + std::to_string(p)), numbers);
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<long> seen;
  for (int p = 0; p < kPrograms; ++p) {
    std::string numbers = ReadFileBytes(install.root() / ("numbers" + std::to_string(p)));
    size_t pos = 0;
    while (pos < numbers.size()) {
      size_t end = numbers.find('\n', pos);
      EXPECT_TRUE(seen.insert(std::stol(numbers.substr(pos, end - pos))).second);
      pos = end + 1;
    }
  }
  EXPECT_EQ(seen.size(), size_t{kPrograms * kEach});
  EXPECT_EQ(*seen.begin(), 2);
  EXPECT_EQ(*seen.rbegin(), 801);
  EXPECT_EQ(ReadFileBytes(file), "[PostProc]\r\nNextProgID=801\r\n[DrillPP]\r\nNextProgID=801\r\n");
}

}  // namespace
}  // namespace korv
