#include "common/settings/own_ini.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/fs/regular_file.h"
#include "platform/testing/not_a_file.h"
#include "platform/testing/test_files.h"
#include "platform/testing/tried_again.h"

namespace korv {
namespace {

using korv::testing::ReadFileBytes;
using korv::testing::TempDir;
using korv::testing::TestDataPath;
using korv::testing::WriteFileBytes;

std::string Read(std::string_view section, std::string_view key, std::string_view def,
                 const std::filesystem::path& file, int size = 256) {
  std::vector<char> buffer(static_cast<size_t>(size) + 1, 'X');
  int n = ReadIniValue(section, key, def, buffer.data(), size, file);
  EXPECT_EQ(static_cast<size_t>(n), std::string(buffer.data()).size());
  return std::string(buffer.data(), static_cast<size_t>(n));
}

TEST(OwnIniRead, FindsSectionsAndKeysWhateverTheirCase) {
  const auto file = TestDataPath("common/settings/jobqueue.dat");
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"burny1", "job42", "c:\\nest\\user\\prod\\root\\tape\\job42.tap, 0"},
      {"Burny1", "  JOB42 ", "c:\\nest\\user\\prod\\root\\tape\\job42.tap, 0"},
      {"BURNY1", "Job43", "quoted value"},  // single quotes removed
      {"BURNY1", "Job44", "dq"},            // double quotes removed
      {"BURNY1", "Job45", "'"},             // one quote alone stays
      {"BURNY1", "Job46", "dflt"},          // empty value gives the default
      {"BURNY1", "Job47", "dflt"},          // missing key
      {"BURNY1", "P1", "dflt"},             // the key of the next section is not seen
      {"Nowhere", "Job42", "dflt"},         // missing section
      // Names of queues and jobs fold "a" to "z" only: an accented letter
      // matches itself alone, as a name in UTF-8 must.
      {"MESSER\xe9", "p1", "x"},
      {"MESSER\xc9", "p1", "dflt"},
      {"last", "k", "v"},                   // last line without a line end
      {"System", "FileVersion", "1"},       // after a line of a lone CR
      {"", "Job42", "dflt"},                // no section named
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(Read(c.section, c.key, "dflt", file), c.expected);
  }
  EXPECT_EQ(Read("BURNY1", "Job42", "dflt", "/nonexistent/jobqueue.dat"), "dflt");
}

TEST(OwnIniRead, CutsToTheBufferAndListsKeyNames) {
  const auto file = TestDataPath("common/settings/jobqueue.dat");
  EXPECT_EQ(Read("BURNY1", "Job43", "", file, 6), "quote");
  char none[1] = {'Z'};
  EXPECT_EQ(ReadIniValue("BURNY1", "Job43", "d", none, 0, file), 0);
  EXPECT_EQ(none[0], 'Z');

  // The names, each ending with a NUL, and one more NUL after the last: 31
  // bytes written; the rest of the buffer is left as it was.
  char names[64];
  std::fill(std::begin(names), std::end(names), 'X');
  int n = ReadIniValue("burny1", "", "", names, sizeof names, file);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(std::string(names, 32), std::string("Job42\0JOB43\0Job44\0Job45\0Job46\0\0X", 32));
  // A list that does not fit is cut and still ends with two NULs.
  char small[10];
  ReadIniValue("burny1", "", "", small, sizeof small, file);
  EXPECT_EQ(std::string(small, 10), std::string("Job42\0JO\0\0", 10));
}

TEST(OwnIniRewrite, ChangesOnlyTheLinesItMust) {
  const std::string original = ReadFileBytes(TestDataPath("common/settings/jobqueue.dat"));
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string expected = original;
    size_t at = expected.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    expected.replace(at, from.size(), to);
    return expected;
  };
  struct Case {
    const char* what;
    const char* section;
    const char* key;
    const char* value;
    std::string expected;
  };
  const Case cases[] = {
      {"replace in place", "burny1", "JOB42", "t.tap, 1",
       replaced("  Job42  =  c:\\nest\\user\\prod\\root\\tape\\job42.tap, 0 ", "JOB42=t.tap, 1")},
      {"insert at the end of a middle section", "System", "Extra", "7",
       replaced("FileVersion=1\r\n\r\n", "FileVersion=1\r\n\r\nExtra=7\r\n")},
      {"new section at the end", "Fagor", "J1", "a", original + "\r\n\r\n[Fagor]\r\nJ1=a\r\n"},
      {"key in the last section", "LAST", "k2", "", original + "\r\nk2=\r\n"},
      {"clear a section", "BURNY1", "", "",
       replaced(original.substr(original.find("  Job42"), original.find("[Messer") - original.find("  Job42")),
                "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RewriteIniText(original, c.section, c.key, c.value), c.expected);
  }
}

TEST(OwnIniWrite, CreatesReplacesAndRefuses) {
  TempDir dir;
  const auto file = dir / "jobqueue.dat";
  ASSERT_EQ(WriteIniValue("BURNY1", "Job1", "a.tap, 0", file), 1);
  EXPECT_EQ(ReadFileBytes(file), "[BURNY1]\r\nJob1=a.tap, 0\r\n");
  ASSERT_EQ(WriteIniValue("burny1", "JOB1", "b.tap, 0", file), 1);
  ASSERT_EQ(WriteIniValue("burny1", "Job2=", "c.tap", file), 1);
  EXPECT_EQ(ReadFileBytes(file), "[BURNY1]\r\nJOB1=b.tap, 0\r\nJob2=c.tap\r\n");

  // No temporary file is left beside it.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "jobqueue.dat" || name.ends_with(".lock")) << name;
  }

  const std::string before = ReadFileBytes(file);
  std::string error;
  const std::string_view withNul("a\0b", 3);
  EXPECT_EQ(WriteIniValue("BURNY1", "Job3", "x\r\n[Evil]", file, &error), 0);
  EXPECT_EQ(WriteIniValue("BURNY1", "Job\n3", "x", file), 0);
  EXPECT_EQ(WriteIniValue("BUR\rNY1", "Job3", "x", file), 0);
  EXPECT_EQ(WriteIniValue("BURNY1", "Job3", withNul, file), 0);
  EXPECT_EQ(WriteIniValue("", "Job3", "x", file), 0);
  EXPECT_EQ(ReadFileBytes(file), before);
  EXPECT_FALSE(error.empty());

  error.clear();
  EXPECT_EQ(WriteIniValue("S", "K", "V", dir / "missing-folder" / "q.dat", &error), 0);
  EXPECT_FALSE(error.empty());
}

// A settings file that is no file, or cannot be read whole, reads as its
// defaults and is never written back from what was read of it: the write
// is refused at once and what stands there stays. What stands there is a
// link or no file (the file whose reads fail is reached through a link),
// which the write refuses to read through, saying what to do.
TEST(OwnIniWrite, AFileThatCannotBeReadWholeIsNotWrittenBack) {
  for (const testing::FileStandIn& stand : testing::FileStandIns()) {
    SCOPED_TRACE(stand.name);
    TempDir dir;
    const auto file = dir / "dedever32.ini";
    stand.place(file);
    const auto type = std::filesystem::symlink_status(file).type();
    std::string error;
    int written = -1;
    std::string read;
    const bool waited = testing::WaitedOnPipe(file, [&] {
      read = Read("Paths", "Drive", "default", file);
      written = WriteIniValue("Paths", "Drive", "d:", file, &error);
    });
    EXPECT_FALSE(waited);
    EXPECT_EQ(read, "default");
    EXPECT_EQ(written, 0);
    EXPECT_EQ(error.rfind(file.string() + ": it is ", 0), 0u) << error;
    EXPECT_TRUE(error.ends_with(": remove it, then try again")) << error;
    EXPECT_EQ(std::filesystem::symlink_status(file).type(), type);
  }
}

TEST(OwnIniWrite, LongLinesAreCarriedWhole) {
  TempDir dir;
  const auto file = dir / "jobqueue.dat";
  const std::string longValue(3000, 'v');
  WriteFileBytes(file, "[Q]\r\nBig=" + longValue + "\r\nSmall=1\r\n");
  ASSERT_EQ(WriteIniValue("Q", "Small", "2", file), 1);
  EXPECT_EQ(ReadFileBytes(file), "[Q]\r\nBig=" + longValue + "\r\nSmall=2\r\n");
  // A reader sees a line only up to its buffer size plus 255 bytes.
  EXPECT_EQ(Read("Q", "Big", "d", file, 4000), longValue);
  WriteFileBytes(file, "[Q]\r\n" + std::string(300, ' ') + "Key=x\r\n");
  EXPECT_EQ(Read("Q", "Key", "d", file, 10), "d");
  EXPECT_EQ(Read("Q", "Key", "d", file, 100), "x");
}

TEST(OwnIniWrite, ConcurrentWritersLoseNoKey) {
  TempDir dir;
  const auto file = dir / "jobqueue.dat";
  constexpr int kWriters = 4;
  constexpr int kKeysEach = 40;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failures = 0;
      for (int k = 0; k < kKeysEach; ++k) {
        std::string key = "W" + std::to_string(w) + "K" + std::to_string(k);
        if (!testing::TriedAgainWhileBusy([&] { return WriteIniValue("QUEUE", key, key + ".tap", file) == 1; }))
          ++failures;
      }
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int w = 0; w < kWriters; ++w) {
    for (int k = 0; k < kKeysEach; ++k) {
      std::string key = "W" + std::to_string(w) + "K" + std::to_string(k);
      EXPECT_EQ(Read("queue", key, "", file), key + ".tap");
    }
  }
}

}  // namespace
}  // namespace korv
