#include "platform/profile/profile.h"
#include "platform/fs/file_lock.h"
#include "platform/fs/regular_file.h"
#include "platform/profile/profile_file.h"
#include "platform/testing/not_a_file.h"
#include "platform/testing/test_files.h"
#include "platform/testing/tried_again.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <optional>

namespace korv {
namespace {

using korv::testing::ReadFileBytes;
using korv::testing::TempDir;
using korv::testing::TestDataPath;
using korv::testing::WriteFileBytes;

// `text` with the one occurrence of `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from << " is not unique";
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

struct WriteCase {
  const char* what;
  const char* section;
  std::optional<const char*> key;
  std::optional<const char*> value;
  // The file after the write: the fixture with one piece replaced.
  const char* from;
  const char* to;
};

void RunWriteCases(const char* fixture, const std::vector<WriteCase>& cases) {
  const std::string original = ReadFileBytes(TestDataPath(fixture));
  for (const WriteCase& c : cases) {
    TempDir dir;
    auto file = dir / "nest.ini";
    WriteFileBytes(file, original);
    std::optional<std::string_view> key, value;
    if (c.key) key = *c.key;
    if (c.value) value = *c.value;
    std::string error;
    ASSERT_TRUE(WritePrivateProfileString(c.section, key, value, file, &error)) << c.what << ": " << error;
    std::string expected = std::string(c.from).empty() ? original + c.to : Replaced(original, c.from, c.to);
    EXPECT_EQ(ReadFileBytes(file), expected) << fixture << ": " << c.what;
  }
}

TEST(WritePrivateProfileString, ChangesOnlyTheBytesOfTheLineItWrites) {
  RunWriteCases("platform/profile/settings.ini",
                {
                    {"replace in place, the file's spelling of the name kept", "COMMS", "flowcontrol", "None",
                     "  FlowControl\t=\tXon \r\n", "FlowControl=None\r\n"},
                    {"replace a key holding a Windows-1252 byte", "comms", "Angle", "90\xb0",
                     "Angle=45\xb0\r\n", "Angle=90\xb0\r\n"},
                    {"replace the first of repeated keys", "Database", "ActiveEntities", "512",
                     "ActiveEntities=256\r\n", "ActiveEntities=512\r\n"},
                    {"new key after the section's last key line, before blank and comment lines", "Comms",
                     "NewKey", "1", "Word=abc\r\n", "Word=abc\r\nNewKey=1\r\n"},
                    {"new key in the last section", "last", "More", "x", "Tail=end\r\n", "Tail=end\r\nMore=x\r\n"},
                    {"new section at the end after one empty line", "NetworkedPunch", "Port", "LPT1", "",
                     "\r\n[NetworkedPunch]\r\nPort=LPT1\r\n"},
                    {"empty value", "UserInfo", "UserName", "", "UserName = Ann Smith  \r\n", "UserName=\r\n"},
                    {"delete a key", "comms", "QUOTED", std::nullopt, "Quoted=\"  spaced  \"\r\n", ""},
                    {"delete every copy of a repeated key", "Database", "ActiveEntities", std::nullopt,
                     "ActiveEntities=256\r\nActiveEntities=999\r\n", ""},
                    {"delete a missing key changes nothing", "comms", "NoSuchKey", std::nullopt, "", ""},
                    {"delete a missing section changes nothing", "NoSuchSection", std::nullopt, std::nullopt, "",
                     ""},
                    {"delete a section with its blank lines, the next section's comment kept", "UserInfo",
                     std::nullopt, std::nullopt, "[UserInfo]\r\nUserNumber=3\r\nUserName = Ann Smith  \r\n\r\n", ""},
                    {"write the value the key already has", "UserInfo", "UserNumber", "3", "", ""},
                });
}

TEST(WritePrivateProfileString, DeletesEverySectionOfTheName) {
  TempDir dir;
  const std::string original = ReadFileBytes(TestDataPath("platform/profile/settings.ini"));
  WriteFileBytes(dir / "nest.ini", original);
  ASSERT_TRUE(WritePrivateProfileString("Comms", std::nullopt, std::nullopt, dir / "nest.ini"));
  std::string expected = original;
  expected.erase(expected.find("[comms]"), expected.find("; comment that") - expected.find("[comms]"));
  expected.erase(expected.find("[COMMS]"), expected.find("[  Spaced") - expected.find("[COMMS]"));
  EXPECT_EQ(ReadFileBytes(dir / "nest.ini"), expected);
  EXPECT_EQ(GetPrivateProfileString("comms", "Shadowed", "gone", dir / "nest.ini"), "gone");
}

TEST(WritePrivateProfileString, WritesCrLfLinesIntoAnLfOnlyFile) {
  // Lines it writes end with CR LF; every other line keeps its LF, and a
  // last line without a line end gets one before a line is added after it.
  RunWriteCases("platform/profile/lf_only.ini",
                {
                    {"replace", "comms", "Settings", "COM2:1200,n,8,1", "Settings=COM1:9600,n,8,1\n",
                     "Settings=COM2:1200,n,8,1\r\n"},
                    {"replace the unterminated last line", "Last", "Tail", "x", "Tail=end", "Tail=x\r\n"},
                    {"new key after the unterminated last line", "Last", "New", "1", "Tail=end",
                     "Tail=end\r\nNew=1\r\n"},
                    {"new section after the unterminated last line", "Other", "K", "v", "",
                     "\r\n\r\n[Other]\r\nK=v\r\n"},
                });
}

TEST(WritePrivateProfileString, WritesIntoACrOnlyFileLineByLine) {
  // A lone CR ends a line: a write replaces one line, never the whole file.
  RunWriteCases("platform/profile/cr_only.ini",
                {
                    {"replace", "comms", "Settings", "COM2:1200,n,8,1", "Settings=COM1:9600,n,8,1\r",
                     "Settings=COM2:1200,n,8,1\r\n"},
                    {"new key after the last line", "Last", "New", "1", "Tail=end\r", "Tail=end\rNew=1\r\n"},
                });
}

TEST(WritePrivateProfileString, CreatesAMissingFileButNotItsFolder) {
  TempDir dir;
  auto file = dir / "nestuser.ini";
  // Deleting from a missing file creates nothing.
  EXPECT_TRUE(WritePrivateProfileString("Trelmace", "File1", std::nullopt, file));
  EXPECT_TRUE(WritePrivateProfileString("Trelmace", std::nullopt, std::nullopt, file));
  EXPECT_FALSE(std::filesystem::exists(file));

  ASSERT_TRUE(WritePrivateProfileString("Trelmace", "CurrentDesignDir", "root", file));
  EXPECT_EQ(ReadFileBytes(file), "[Trelmace]\r\nCurrentDesignDir=root\r\n");

  std::string error;
  EXPECT_FALSE(WritePrivateProfileString("Trelmace", "K", "v", dir / "missing" / "nestuser.ini", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

// A settings file that is no file, or cannot be read whole, reads as its
// defaults and is not written: the write is refused at once, and what
// stands there stays. What stands there is a link or no file (the file
// whose reads fail is reached through a link), which the write refuses to
// read through, saying what to do.
TEST(WritePrivateProfileString, AFileThatCannotBeReadWholeIsNotWritten) {
  for (const testing::FileStandIn& stand : testing::FileStandIns()) {
    SCOPED_TRACE(stand.name);
    TempDir dir;
    const auto file = dir / "nestuser.ini";
    stand.place(file);
    const auto type = std::filesystem::symlink_status(file).type();
    std::string error;
    bool written = true;
    std::string read;
    const bool waited = testing::WaitedOnPipe(file, [&] {
      read = GetPrivateProfileString("Trelmace", "CurrentDesignDir", "default", file);
      written = WritePrivateProfileString("Trelmace", "CurrentDesignDir", "root", file, &error);
    });
    EXPECT_FALSE(waited);
    EXPECT_EQ(read, "default");
    EXPECT_FALSE(written);
    // Says what stands there (platform/tests/fs/refusal_reason_test.cpp)
    // and what to do.
    EXPECT_EQ(error.rfind(file.string() + ": it is ", 0), 0u) << error;
    EXPECT_TRUE(error.ends_with(": remove it, then try again")) << error;
    EXPECT_EQ(std::filesystem::symlink_status(file).type(), type);
  }
}

TEST(WritePrivateProfileString, RefusesNamesAndValuesThatWouldBreakTheFile) {
  TempDir dir;
  auto file = dir / "nest.ini";
  const std::string original = "[Comms]\r\nPort=COM1\r\n";
  WriteFileBytes(file, original);
  struct Case {
    std::string section;
    std::optional<std::string> key;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"Comms", "Port", "COM1\r\n[Evil]"},
      {"Comms", "Port", "COM1\nx=1"},
      {"Comms", "Port", std::string("COM\0" "1", 5)},
      {"Comms", "Po\nrt", "1"},
      {"Comms", "a=b", "1"},
      {"Comms", "[x]", "1"},
      {"Comms", ";x", "1"},
      {"Comms", "", "1"},
      {"Com\r\nms", "Port", "1"},
      {"Comms]x", "Port", "1"},
      {"", "Port", "1"},
      {"  ", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<std::string_view> key, value;
    if (c.key) key = *c.key;
    if (c.value) value = *c.value;
    std::string error;
    EXPECT_FALSE(WritePrivateProfileString(c.section, key, value, file, &error)) << c.section << "/" << c.key.value_or("");
    EXPECT_FALSE(error.empty());
  }
  EXPECT_EQ(ReadFileBytes(file), original);
}

TEST(WritePrivateProfileString, TwoProcessesWritingAtOnceLoseNoKey) {
  TempDir dir;
  auto file = dir / "vodozed.ini";
  const int kKeys = 40;
  auto writeKeys = [&](const char* prefix) {
    for (int i = 0; i < kKeys; ++i)
      if (!testing::TriedAgainWhileBusy(
              [&] { return WritePrivateProfileString("PostProc", prefix + std::to_string(i), std::to_string(i), file); }))
        _exit(2);
  };
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    writeKeys("Child");
    _exit(0);
  }
  writeKeys("Parent");
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(GetPrivateProfileKeyNames("PostProc", file).size(), 2u * kKeys);
  EXPECT_EQ(GetPrivateProfileSectionNames(file).size(), 1u);
}

// A settings file another program is updating is waited for as long as
// every shared file is, then reported busy and left as it was.
TEST(WritePrivateProfileString, ABusyFileIsReportedAfterTheSharedWait) {
  TempDir dir;
  auto file = dir / "nestuser.ini";
  WriteFileBytes(file, "[Nest]\r\nNestCheck=0\r\n");
  std::future<std::pair<bool, std::string>> run;
  FileLock other;
  ASSERT_EQ(other.TryAcquire(file), LockState::kAcquired);
  const auto start = std::chrono::steady_clock::now();
  run = std::async(std::launch::async, [&file] {
    std::string error;
    const bool written = WritePrivateProfileString("Nest", "NestCheck", "1", file, &error);
    return std::make_pair(written, error);
  });
  ASSERT_EQ(run.wait_for(std::chrono::milliseconds(kSharedFileLockWaitMs + 20000)), std::future_status::ready);
  const auto [written, error] = run.get();
  EXPECT_FALSE(written);
  EXPECT_EQ(error, "the file " + file.string() + " is in use by another program");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kSharedFileLockWaitMs));
  EXPECT_EQ(ReadFileBytes(file), "[Nest]\r\nNestCheck=0\r\n");
}

// A save of several keys is given the file as it is now and writes what it
// chose into it in one replace: keys set in their sections, a key named
// twice at its last value, a new section at the end, and a key that already
// holds its value kept as it is spelt. A save that changes nothing leaves
// the file in place; one that names a key the file cannot hold writes none.
TEST(UpdatePrivateProfile, WritesTheChosenKeysIntoTheFileAsItIsNowOrNone) {
  TempDir dir;
  const auto file = dir / "nestuser.ini";
  const std::string original = "; user\r\n[Nest]\r\nNestCheck = 1\r\nClearance=10\r\n\r\n[Mouse]\r\nGravityField=5\r\n";
  WriteFileBytes(file, original);
  const auto inode = [&file] {
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0);
    return st.st_ino;
  };
  std::string seen, error;
  ASSERT_TRUE(UpdatePrivateProfile(
      file,
      [&](const ProfileFile& now) {
        seen = now.String("nest", "Clearance", "");
        return std::vector<ProfileKeyValue>{{"Nest", "NestCheck", "1"},
                                            {"nest", "Clearance", "6"},
                                            {"Mouse", "DelayForMove", "1"},
                                            {"Toolbar", "Vendrake", "0"},
                                            {"Nest", "Clearance", "7"}};
      },
      &error))
      << error;
  EXPECT_EQ(seen, "10");
  const std::string written = "; user\r\n[Nest]\r\nNestCheck = 1\r\nClearance=7\r\n\r\n[Mouse]\r\nGravityField=5\r\n"
                              "DelayForMove=1\r\n\r\n[Toolbar]\r\nVendrake=0\r\n";
  EXPECT_EQ(ReadFileBytes(file), written);

  const auto before = inode();
  ASSERT_TRUE(UpdatePrivateProfile(file, [](const ProfileFile&) {
    return std::vector<ProfileKeyValue>{{"Nest", "Clearance", "7"}, {"Toolbar", "Vendrake", "0"}};
  }));
  EXPECT_EQ(inode(), before) << "a save that changes nothing replaced the file";

  const std::vector<ProfileKeyValue> refused[] = {
      {{"Nest", "Clearance", "8"}, {"Nest", "NestCheck", "1\r\n[Evil]"}},
      {{"Nest", "Clearance", "8"}, {"Nest", "a=b", "1"}},
      {{"Nest", "Clearance", "8"}, {"Ne]st", "NestCheck", "1"}},
      {{"Nest", "Clearance", "8"}, {"Nest", "", "1"}},
  };
  for (const auto& writes : refused) {
    error.clear();
    EXPECT_FALSE(UpdatePrivateProfile(file, [&writes](const ProfileFile&) { return writes; }, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadFileBytes(file), written);
  }
  EXPECT_FALSE(UpdatePrivateProfile(dir / "missing" / "nestuser.ini", [](const ProfileFile&) {
    return std::vector<ProfileKeyValue>{{"Nest", "Clearance", "8"}};
  }));
}

// Two processes each add one to a count in the file, again and again, each
// step read and written in one save: no step is lost.
TEST(UpdatePrivateProfile, TwoProcessesCountingInOneKeyLoseNoStep) {
  TempDir dir;
  const auto file = dir / "nestuser.ini";
  WriteFileBytes(file, "[Counts]\r\nShared=0\r\n");
  constexpr int kSteps = 200;
  const auto count = [&](const char* own) {
    for (int i = 0; i < kSteps; ++i) {
      const bool saved = testing::TriedAgainWhileBusy([&] {
        return UpdatePrivateProfile(file, [own](const ProfileFile& now) {
          return std::vector<ProfileKeyValue>{{"Counts", "Shared", std::to_string(now.Int("Counts", "Shared", 0) + 1)},
                                              {"Counts", own, std::to_string(now.Int("Counts", own, 0) + 1)}};
        });
      });
      if (!saved) return false;
    }
    return true;
  };
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(count("Child") ? 0 : 1);
  EXPECT_TRUE(count("Parent"));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(GetPrivateProfileInt("Counts", "Shared", -1, file), 2 * kSteps);
  EXPECT_EQ(GetPrivateProfileInt("Counts", "Child", -1, file), kSteps);
  EXPECT_EQ(GetPrivateProfileInt("Counts", "Parent", -1, file), kSteps);
}

}  // namespace
}  // namespace korv
