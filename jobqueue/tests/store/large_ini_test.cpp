#include "jobqueue/store/large_ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/fs/file_lock.h"
#include "platform/testing/test_files.h"
#include "platform/testing/write_fault_sweep.h"

namespace korv {
namespace {

using namespace std::string_literals;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

struct LoggedIni {
  LargeIni ini{[this](int port, const std::string& text) { lines.push_back(std::to_string(port) + " " + text); }};
  std::vector<std::string> lines;
};

TEST(LGPPIni, ScansSectionsAndKeysExactly) {
  TempDir dir;
  const std::string file = (dir / "jobqueue.dat").string();
  WriteFileBytes(file,
                 "[System]\r\nFileVersion=1\r\n\r\n"
                 "[burny]\r\nJOB1 =x\r\nK=a=b\r\nP=c:\\[odd]\\x.tap, 0,S\r\n; note=x\r\nB=2\r\n"
                 " [Spaced]\r\nS=1\r\n"
                 "[Commented] ;c\r\nC=1\r\n"
                 "[Empty]\r\n"
                 "[M\xDcLLER]\r\nj\xe9=1\r\n"
                 "[Last]\nLF=unix line\nT=tail");
  struct Case {
    const char* section;
    const char* key;
    const char* defaultValue;
    int16_t size;
    std::string value;
  } cases[] = {
      {"Burny", "K", "def", 255, "a=b"},
      {"BURNY", "k", "def", 255, "a=b"},
      {"burny", "JOB1", "def", 255, "def"},
      {"burny", "JOB1 ", "def", 255, "x"},
      // A bracketed path inside a value does not end the section.
      {"burny", "P", "", 255, "c:\\[odd]\\x.tap, 0,S"},
      {"burny", "B", "", 255, "2"},
      // A line with a blank before its bracket is no header, so it does not
      // end the section either.
      {"burny", "S", "none", 255, "1"},
      {"Spaced", "S", "none", 255, "none"},
      {"Commented", "C", "none", 255, "none"},
      {"System", "FileVersion", "0", 255, "1"},
      {"Missing", "X", "dflt", 255, "dflt"},
      {"burny", "K", "", 2, ""},
      {"burny", "K", "", 3, "a=b"},
      // Queue and job names fold "a" to "z" only: an accented letter (in
      // the code page, or a byte of UTF-8) matches itself alone.
      {"m\xDCller", "J\xe9", "", 255, "1"},
      {"M\xDCller", "", "", 255, "J\xe9\0\0"s},
      {"M\xFCller", "J\xC9", "none", 255, "none"},
      {"M\xDCLLER", "J\xC9", "none", 255, "none"},
      {"Last", "LF", "", 255, "unix line"},
      {"Last", "T", "", 255, "tail"},
      // Key lists: upper-cased, NUL after each, one more at the end.
      {"burny", "", "ignored", 255, "JOB1\0K\0P\0; NOTE\0B\0S\0\0"s},
      {"Empty", "", "", 255, "\0"s},
      {"Missing", "", "", 255, "\0"s},
  };
  LoggedIni logged;
  for (const Case& c : cases) {
    std::string buffer = "previous";
    int16_t n = logged.ini.LGPPIni(c.section, c.key, c.defaultValue, buffer, c.size, file);
    EXPECT_EQ(buffer, c.value) << c.section << "/" << c.key;
    EXPECT_EQ(n, static_cast<int16_t>(c.value.size())) << c.section << "/" << c.key;
  }
  EXPECT_TRUE(logged.lines.empty());
}

// One reader serves many look-ups of a file that other programs rewrite:
// each sees the file as it is now, a shorter one nothing of the longer one
// read before it, with or without a line end at its close.
TEST(LGPPIni, EachReadSeesTheFileAsItIsNow) {
  TempDir dir;
  const std::string file = (dir / "jobqueue.dat").string();
  std::string longer = "[Burny]\r\n";
  for (int i = 0; i < 5000; ++i) longer += "J" + std::to_string(i) + "=c:\\x\\tape\\" + std::to_string(i) + ".tap, 0,\r\n";
  longer += "[Last]\r\nK=old\r\n";
  LoggedIni logged;
  std::string value;
  struct Read {
    std::string text;
    const char* section;
    const char* key;
    std::string want;
  } reads[] = {
      {longer, "Last", "K", "old"},
      {longer, "Burny", "J4999", "c:\\x\\tape\\4999.tap, 0,"},
      {"[Burny]\r\nJ1=new\r\n", "Last", "K", "default"},
      {"[Burny]\r\nJ1=new\r\n", "Burny", "J4999", "default"},
      {"[Last]\r\nK=tail", "Last", "K", "tail"},
      {"", "Last", "K", "default"},
      {longer, "Last", "K", "old"},
  };
  for (const Read& r : reads) {
    WriteFileBytes(file, r.text);
    logged.ini.LGPPIni(r.section, r.key, "default", value, 255, file);
    EXPECT_EQ(value, r.want) << r.section << "/" << r.key << " in " << r.text.size() << " bytes";
    EXPECT_EQ(logged.ini.FindSection("LAST", file), r.text.find("[Last]") != std::string::npos ? "Last" : "");
  }
}

TEST(LGPPIni, MissingFileGivesTheDefaultAndLogs) {
  TempDir dir;
  const std::string file = (dir / "none.dat").string();
  LoggedIni logged;
  std::string buffer;
  EXPECT_EQ(logged.ini.LGPPIni("Q", "K", "dflt", buffer, 255, file), 4);
  EXPECT_EQ(buffer, "dflt");
  EXPECT_EQ(logged.lines, (std::vector<std::string>{"-1 **** LGPPIni(" + file + "), Point 1 Error 53",
                                                    "-1 **** File Not Found, Default Value Returned"}));
  EXPECT_EQ(logged.ini.errorCount(), 1);
}

// Byte-exact results of LWPPIni on a table of starting files.
TEST(LWPPIni, RewritesTheFileLineByLine) {
  struct Case {
    const char* what;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
    int16_t result;
  } cases[] = {
      {"new section at the end", "[A]\r\nX=1\r\n", "Burny", "J1", "v", "[A]\r\nX=1\r\n\r\n[Burny]\r\nJ1=v\r\n", 4},
      {"new key is the section's last line, an empty line before the next",
       "[Burny]\r\nJ1=v\r\n[B]\r\nY=2\r\n", "burny", "J2", "w", "[burny]\r\nJ1=v\r\nJ2=w\r\n\r\n[B]\r\nY=2\r\n", 4},
      {"replace keeps the place and the lines after it",
       "[Q]\r\nA=1\r\nK=old\r\n\r\nC=3\r\n\r\n[R]\r\n", "Q", "k", "new",
       "[Q]\r\nA=1\r\nk=new\r\n\r\nC=3\r\n\r\n[R]\r\n", 5},
      {"delete drops the line and the blank lines before it", "[Q]\r\nA=1\r\n\r\n  \r\nK=x\r\nB=2\r\n", "Q", "K", "",
       "[Q]\r\nA=1\r\nB=2\r\n", 0},
      {"delete of a missing key still removes blank lines", "[Q]\r\n\r\nA=1\r\n\r\n[R]\r\n", "Q", "Z", "",
       "[Q]\r\nA=1\r\n\r\n[R]\r\n", 0},
      {"empty file gains a leading empty line", "", "Q", "K", "v", "\r\n[Q]\r\nK=v\r\n", 3},
      {"a header with a blank before it is not the section", " [Q]\r\nK=1\r\n", "Q", "K", "2",
       " [Q]\r\nK=1\r\n\r\n[Q]\r\nK=2\r\n", 3},
      {"key test comes first: a value with brackets is written",
       "[Q]\r\nP=c:\\[x]\\a.tap\r\n", "Q", "P", "c:\\[y]\\b.tap", "[Q]\r\nP=c:\\[y]\\b.tap\r\n", 14},
      {"bare LF lines come back with CR LF", "[Q]\nA=1\n", "Q", "B", "2", "[Q]\r\nA=1\r\nB=2\r\n", 3},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string file = (dir / "jobqueue.dat").string();
    WriteFileBytes(file, c.before);
    LoggedIni logged;
    EXPECT_EQ(logged.ini.LWPPIni(c.section, c.key, c.value, file), c.result) << c.what;
    EXPECT_EQ(ReadFileBytes(file), c.after) << c.what;
    EXPECT_TRUE(logged.ini.lastWriteSucceeded()) << c.what;
    EXPECT_TRUE(logged.lines.empty()) << c.what;
    // No temporary file is left beside the queue file.
    size_t entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.path().filename().string()[0] != '.';
    EXPECT_EQ(entries, 1u) << c.what;
  }
}

TEST(LWPPIni, MissingFileIsCreatedAndLogged) {
  TempDir dir;
  const std::string file = (dir / "jobqueue.dat").string();
  LoggedIni logged;
  EXPECT_EQ(logged.ini.LWPPIni("Burny", "42", "c:\\x.tap, 0,S", file), 16);
  // Made as the current version of the job queue file, which the DNC
  // server serves.
  EXPECT_EQ(ReadFileBytes(file), "\r\n[System]\r\nFileVersion=1\r\n\r\n[Burny]\r\n42=c:\\x.tap, 0,S\r\n");
  EXPECT_EQ(logged.lines, (std::vector<std::string>{"-1 **** LWPPIni(" + file + "), Point 1 Error 53",
                                                    "-1 **** Creating Empty File"}));
}

TEST(LWPPIni, RefusesWhatWouldBreakTheFile) {
  TempDir dir;
  const std::string file = (dir / "jobqueue.dat").string();
  const std::string before = "[Q]\r\nA=1\r\n";
  WriteFileBytes(file, before);
  struct Case {
    std::string section, key, value;
  } cases[] = {
      {"Q", "K\r\n[Evil]", "1"}, {"Q", "K", "1\r\nB=2"}, {"Q", "K=", "1"},     {"Q", "[K]", "1"},
      {"Q", "K", "a\0b"s},       {"Q]", "K", "1"},       {"Q\n", "K", "1"},    {"Q", "", "1"},
      {"", "K", "1"},            {"Q", "K\0"s, "1"},
  };
  for (const Case& c : cases) {
    LoggedIni logged;
    EXPECT_EQ(logged.ini.LWPPIni(c.section, c.key, c.value, file), 0) << c.key;
    EXPECT_FALSE(logged.ini.lastWriteSucceeded());
    EXPECT_EQ(ReadFileBytes(file), before);
    ASSERT_EQ(logged.lines.size(), 2u);
    EXPECT_EQ(logged.lines[1], "-1 **** Invalid Section, Key or Value, Update Canceled");
  }
}

TEST(LWPPIni, BusyFileIsRetriedThenTheUpdateIsCanceled) {
  TempDir dir;
  const std::string file = (dir / "jobqueue.dat").string();
  WriteFileBytes(file, "[Q]\r\nA=1\r\n");
  FileLock other;  // another program in the middle of an update
  ASSERT_TRUE(other.Acquire(file));
  LoggedIni logged;
  logged.ini.SetBusyWaitMs(1);
  EXPECT_EQ(logged.ini.LWPPIni("Q", "B", "2", file), 0);
  EXPECT_FALSE(logged.ini.lastWriteSucceeded());
  EXPECT_EQ(ReadFileBytes(file), "[Q]\r\nA=1\r\n");
  std::vector<std::string> expected(9, "-1 **** LWPPIni(" + file + "), Point 1 Error 70");
  expected.push_back("-1 **** Out of Retries, Update Canceled");
  EXPECT_EQ(logged.lines, expected);

  // A reader is not held up by a writer.
  std::string buffer;
  EXPECT_EQ(logged.ini.LGPPIni("Q", "A", "", buffer, 255, file), 1);
  other.Release();
  EXPECT_EQ(logged.ini.LWPPIni("Q", "B", "2", file), 3);
}

// A file marked read-only is refused as one another program holds: error
// 70 (permission denied), tried again at once and then given up, and the
// file keeps its bytes; a caller that tries once is told it is busy.
// Writable again, it is updated.
TEST(LWPPIni, AReadOnlyFileIsRetriedThenTheUpdateIsCanceled) {
  TempDir dir;
  const std::string file = (dir / "jobqueue.dat").string();
  WriteFileBytes(file, "[Q]\r\nA=1\r\n");
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);
  LoggedIni logged;
  EXPECT_EQ(logged.ini.LWPPIni("Q", "B", "2", file), 0);
  EXPECT_FALSE(logged.ini.lastWriteSucceeded());
  std::vector<std::string> expected(9, "-1 **** LWPPIni(" + file + "), Point 1 Error 70");
  expected.push_back("-1 **** Out of Retries, Update Canceled");
  EXPECT_EQ(logged.lines, expected);
  bool busy = false;
  EXPECT_EQ(logged.ini.TryLWPPIni("Q", "B", "2", file, 3, &busy), 0);
  EXPECT_TRUE(busy);
  EXPECT_EQ(ReadFileBytes(file), "[Q]\r\nA=1\r\n");
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(logged.ini.LWPPIni("Q", "B", "2", file), 3);
  EXPECT_EQ(ReadFileBytes(file), "[Q]\r\nA=1\r\nB=2\r\n");
}

// A rename is the delete of the old line and the write of the new one made
// as one update: the same bytes the two updates would leave, or nothing.
TEST(LWPPIni, ARenameIsOneUpdateOfTheFile) {
  TempDir dir;
  const std::string file = (dir / "jobqueue.dat").string();
  const std::string start = "[Q]\r\nA=1\r\n\r\nB=2\r\n\r\n[R]\r\nA=3\r\n";
  struct Case {
    const char* oldKey;
    const char* newKey;
  } cases[] = {{"A", "C"}, {"a", "B"}, {"Z", "C"}, {"B", "A"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.oldKey) + " to " + c.newKey);
    WriteFileBytes(file, start);
    LoggedIni twoSteps;
    twoSteps.ini.LWPPIni("Q", c.oldKey, "", file);
    twoSteps.ini.LWPPIni("Q", c.newKey, "9", file);
    const std::string expected = ReadFileBytes(file);
    WriteFileBytes(file, start);
    LoggedIni logged;
    EXPECT_EQ(logged.ini.RenameKey("Q", c.oldKey, c.newKey, "9", file), 3);
    EXPECT_TRUE(logged.ini.lastWriteSucceeded());
    EXPECT_EQ(ReadFileBytes(file), expected);
    EXPECT_TRUE(logged.lines.empty());
  }

  // Busy through every retry, or nothing to rename to: nothing changes.
  WriteFileBytes(file, start);
  LoggedIni logged;
  logged.ini.SetBusyWaitMs(1);
  EXPECT_EQ(logged.ini.RenameKey("Q", "A", "C", "", file), 0);
  EXPECT_FALSE(logged.ini.lastWriteSucceeded());
  FileLock other;
  ASSERT_EQ(other.TryAcquire(file), LockState::kAcquired);
  EXPECT_EQ(logged.ini.RenameKey("Q", "A", "C", "9", file), 0);
  EXPECT_FALSE(logged.ini.lastWriteSucceeded());
  EXPECT_EQ(ReadFileBytes(file), start);
  EXPECT_EQ(logged.lines.back(), "-1 **** Out of Retries, Update Canceled");
  other.Release();

  // A write that fails at any step leaves the file as it was and is
  // reported; one cut short at any step leaves the line under the old name
  // or the new one.
  WriteFileBytes(file, start);
  ASSERT_NE(logged.ini.RenameKey("Q", "A", "C", "9", file), 0);
  const std::string renamed = ReadFileBytes(file);
  testing::SharedFileWriter writer;
  writer.name = "rename of a job";
  writer.folder = dir.path();
  writer.writeOld = [&] { WriteFileBytes(file, start); };
  writer.writeNew = [&] {
    LoggedIni quiet;
    return quiet.ini.RenameKey("Q", "A", "C", "9", file) != 0 && quiet.ini.lastWriteSucceeded() &&
           quiet.ini.lastWriteFailure().empty();
  };
  writer.load = [&] {
    const std::string now = ReadFileBytes(file);
    return now == start     ? testing::FoundVersion::kOld
           : now == renamed ? testing::FoundVersion::kNew
                            : testing::FoundVersion::kNeither;
  };
  EXPECT_EQ(testing::SweepWriteFaults(writer).faults, 0);
}

// The value is built from the one the file holds under the lock: the key
// kept in its place, or renamed as RenameKey renames it; nothing written
// when the builder gives nothing or what would break the file.
TEST(LWPPIni, AnUpdateBuildsTheValueFromTheFilesOwn) {
  TempDir dir;
  const std::string file = (dir / "jobqueue.dat").string();
  const std::string start = "[Q]\r\nA=1\r\nB=2\r\n[R]\r\nA=3\r\n";
  struct Case {
    const char* oldKey;
    const char* newKey;
    const char* seen;  // what the builder is given; "-": none
    const char* after;
  } cases[] = {
      {"a", "A", "1", "[Q]\r\nA=1+\r\nB=2\r\n[R]\r\nA=3\r\n"},
      {"A", "C", "1", "[Q]\r\nB=2\r\nC=1+\r\n\r\n[R]\r\nA=3\r\n"},
      {"Z", "Z", "-", "[Q]\r\nA=1\r\nB=2\r\nZ=-+\r\n\r\n[R]\r\nA=3\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.oldKey) + " to " + c.newKey);
    WriteFileBytes(file, start);
    LoggedIni logged;
    std::string seen;
    logged.ini.UpdateKey("Q", c.oldKey, c.newKey,
                         [&](const std::optional<std::string>& current) {
                           seen = current.value_or("-");
                           return seen + "+";
                         },
                         file);
    EXPECT_TRUE(logged.ini.lastWriteSucceeded());
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(ReadFileBytes(file), c.after);
  }
  for (const std::string& refused : {""s, "1\r\nB=9"s}) {
    WriteFileBytes(file, start);
    LoggedIni logged;
    logged.ini.UpdateKey("Q", "A", "C", [&](const std::optional<std::string>&) { return refused; }, file);
    EXPECT_FALSE(logged.ini.lastWriteSucceeded());
    EXPECT_EQ(ReadFileBytes(file), start);
    EXPECT_EQ(logged.lines.back(), "-1 **** Invalid Section, Key or Value, Update Canceled");
  }
}

TEST(LWPPIni, AFailedWriteIsReported) {
  TempDir dir;
  LoggedIni logged;
  // The folder is missing: nothing can be written there.
  const std::string file = (dir / "nofolder" / "jobqueue.dat").string();
  EXPECT_EQ(logged.ini.LWPPIni("Q", "K", "v", file), 0);
  EXPECT_FALSE(logged.ini.lastWriteSucceeded());
  ASSERT_FALSE(logged.lines.empty());
  // The log names the lock file that could not be made and why, never an
  // error number alone.
  const std::string lock = FileLock::LockPathFor(file).string();
  EXPECT_EQ(logged.lines.back().rfind("-1 **** Update Canceled (" + file + "): the lock file " + lock +
                                          " cannot be made: its folder is not there", 0),
            0u)
      << logged.lines.back();
  // The queue file's name is a folder: it cannot be read or replaced, and
  // the log says a folder stands there.
  std::filesystem::create_directory(dir / "queue.dat");
  EXPECT_EQ(logged.ini.LWPPIni("Q", "K", "v", (dir / "queue.dat").string()), 0);
  EXPECT_FALSE(logged.ini.lastWriteSucceeded());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "queue.dat"));
  EXPECT_NE(logged.lines.back().find("it is a folder, not a plain file: remove it"), std::string::npos)
      << logged.lines.back();
}

// Two programs updating the same queue file at the same time lose nothing.
TEST(LWPPIni, TwoProcessesLoseNoUpdate) {
  TempDir dir;
  const std::string file = (dir / "jobqueue.dat").string();
  WriteFileBytes(file, "[System]\r\nFileVersion=1\r\n");
  constexpr int kUpdates = 500;
  // Each side updates as fast as it can. An update that could not get the
  // file in time says so and is given again, as a caller would; one that
  // says it was written must be there at the end.
  auto run = [&](const char* prefix) {
    LargeIni ini(nullptr);
    int gaveUp = 0;
    for (int i = 0; i < kUpdates; ++i) {
      std::string key = prefix + std::to_string(i);
      int tries = 0;
      do {
        ini.LWPPIni(i % 2 ? "Burny" : "Messer", key, "c:\\t\\" + key + ".tap, 0,261212120000", file);
      } while (!ini.lastWriteSucceeded() && ++tries < 20);
      gaveUp += !ini.lastWriteSucceeded();
    }
    return gaveUp;
  };
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(run("C") == 0 ? 0 : 1);
  int parentGaveUp = run("P");
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other process could not write an update";
  EXPECT_EQ(parentGaveUp, 0);

  LargeIni ini(nullptr);
  for (const char* prefix : {"C", "P"}) {
    for (int i = 0; i < kUpdates; ++i) {
      std::string key = prefix + std::to_string(i);
      std::string buffer;
      ini.LGPPIni(i % 2 ? "Burny" : "Messer", key, "", buffer, 255, file);
      ASSERT_EQ(buffer, "c:\\t\\" + key + ".tap, 0,261212120000") << key;
    }
  }
  std::string list;
  ini.LGPPIni("Burny", "", "", list, 32000, file);
  EXPECT_EQ(std::count(list.begin(), list.end(), '\0'), kUpdates + 1);
}

}  // namespace
}  // namespace korv
