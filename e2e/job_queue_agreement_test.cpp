// The job queue file between the two program families: the CAD programs'
// post-processors write and read it through their own ini reader, the job
// queue manager and the DNC server through the job queue store's. What one
// of them stores every other one must find again under the same name, and
// the rule of what a job line may hold (platform/forms/runtime/job_line.h)
// must let through exactly that.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/settings/own_ini.h"
#include "jobqueue/manager/job_list_line.h"
#include "jobqueue/store/job_entry.h"
#include "jobqueue/store/job_queue_store.h"
#include "jobqueue/store/large_ini.h"
#include "platform/forms/runtime/job_line.h"
#include "platform/testing/test_files.h"
#include "platform/text/ansi_case.h"

namespace korv {
namespace {

using namespace std::string_literals;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

constexpr const char* kValue = "c:\\nest\\USER\\PROD\\job1\\TAPE\\PLATE7.TAP, 0, 261213115906";

// Every byte from 0x80 to 0xFF.
std::string HighBytes(bool withNoBreakSpace) {
  std::string bytes;
  for (int b = 0x80; b <= 0xFF; ++b) {
    if (b != 0xA0 || withNoBreakSpace) bytes += static_cast<char>(b);
  }
  return bytes;
}

enum class Engine { CadPrograms, JobQueueStore };
const char* NameOf(Engine engine) { return engine == Engine::CadPrograms ? "CAD programs" : "job queue store"; }

bool Write(Engine engine, const std::filesystem::path& file, std::string_view queue, std::string_view key,
           std::string_view value) {
  if (engine == Engine::CadPrograms) return WriteIniValue(queue, key, value, file) == 1;
  LargeIni ini([](int, const std::string&) {});
  ini.LWPPIni(queue, key, value, file.string());
  return ini.lastWriteSucceeded();
}

// `key` of `queue` as each program reads it, with the buffer it reads into.
std::string Read(Engine engine, const std::filesystem::path& file, std::string_view queue, std::string_view key) {
  if (engine == Engine::CadPrograms) {
    char value[256] = {};
    ReadIniValue(queue, key, "", value, sizeof value, file);
    return value;
  }
  LargeIni ini([](int, const std::string&) {});
  std::string value;
  ini.LGPPIni(queue, key, "", value, 256, file.string());
  return value;
}

// The job names of `queue` as the job queue manager's list gives them back
// for an edit or a delete, read key by key or in one pass.
std::vector<std::string> ListedNames(const std::filesystem::path& file, const std::string& queue, bool speedRead) {
  JobQueueConfig config;
  config.jobQueueFile = file.string();
  config.logLine = [](int, const std::string&) {};
  JobQueueStore store(config);
  store.currentQueue = queue;
  std::vector<std::string> names;
  for (const std::string& line : ReadQueueJobLines(store, "JN TN", speedRead)) names.push_back(JobNameOfLine(line));
  return names;
}

// Whether the job `name`, written by `writer`, is found under its name by
// every reader: both ini readers give its value, and the manager's list
// names it as the file holds it (its letters "a" to "z" in capitals).
std::string ReadBackFault(Engine writer, const std::string& name) {
  TempDir dir;
  const std::filesystem::path file = dir / "jobqueue.dat";
  WriteFileBytes(file, "[System]\r\nFileVersion=1\r\n");
  if (!Write(writer, file, "Burny", name, kValue)) return "refused by its writer";
  for (Engine reader : {Engine::CadPrograms, Engine::JobQueueStore}) {
    if (Read(reader, file, "Burny", name) != kValue) return std::string("not found by the ") + NameOf(reader);
  }
  for (bool speedRead : {false, true}) {
    const std::vector<std::string> listed = ListedNames(file, "Burny", speedRead);
    if (listed.size() != 1 || !EqualsAsciiNoCase(listed[0], name)) {
      return "listed as " + (listed.empty() ? std::string("nothing") : listed[0]) +
             (speedRead ? " (read in one pass)" : " (read key by key)");
    }
  }
  return {};
}

// The rule takes a job name exactly when both families can write it and
// every reader then finds it again: nothing it takes is lost, nothing it
// refuses would have been kept.
TEST(JobQueueAgreementTest, TheJobNameRuleTakesExactlyTheNamesEveryReaderFindsAgain) {
  const std::string names[] = {
      "1234", "00000099", "AB-12", "lower", "J,1", "A\tB", "A;B", "\xC3\xA9t\xC3\xA9", HighBytes(false),
      "12" + HighBytes(false), std::string(200, 'N'),
      // The readers trim blanks off a key's ends, take a line that starts
      // with ";" as a comment, and the list brackets a name with character
      // 160 (the second byte of "à" in UTF-8).
      "AB ", " AB", "\tAB", ";AB", "A=B", "A[B", "A]B", "[AB]", "\xC3\xA0", HighBytes(true),
  };
  for (const std::string& name : names) {
    std::string faults;
    for (Engine writer : {Engine::CadPrograms, Engine::JobQueueStore}) {
      const std::string fault = ReadBackFault(writer, name);
      if (!fault.empty()) faults += std::string(" written by the ") + NameOf(writer) + ": " + fault + ";";
    }
    EXPECT_EQ(IsStorableJobName(name), faults.empty()) << "\"" << name << "\"" << (faults.empty() ? " kept" : faults);
  }
  for (const std::string& broken : {""s, "A\r\nB"s, "A\nB"s, "A\0B"s}) EXPECT_FALSE(IsStorableJobName(broken));
}

// Both readers give the same value for every job either family wrote, in
// files as other programs and hand edits leave them: CR LF or LF line
// ends, a key twice, a queue spelt in other letter case, bytes 0x80 to
// 0xFF, values as long as a job line may be.
TEST(JobQueueAgreementTest, BothReadersReadWhatEitherWriterWroteAlike) {
  const std::string longValue = "c:\\" + std::string(kJobValueLimit - 6, 'x') + ", 0";
  ASSERT_EQ(longValue.size(), kJobValueLimit);
  ASSERT_TRUE(IsStorableJobValue(longValue));
  const std::string highValue = "c:\\nest\\USER\\PROD\\" + HighBytes(true) + "\\TAPE\\A.TAP, 0, 261213115906";
  ASSERT_TRUE(IsStorableJobValue(highValue));
  struct Start {
    const char* what;
    std::string text;
  } starts[] = {
      {"no file", ""},
      {"CR LF", "[System]\r\nFileVersion=1\r\n\r\n[Burny]\r\n1=c:\\a.tap, 0\r\nK=c:\\b.tap,2\r\n[Laser]\r\nK=c:\\l.tap,1\r\n"},
      {"LF", "[System]\nFileVersion=1\n\n[Burny]\n1=c:\\a.tap, 0\nK=c:\\b.tap,2\n[Laser]\nK=c:\\l.tap,1\n"},
      {"a key twice", "[BURNY]\r\nK=c:\\first.tap,1\r\nK=c:\\second.tap,2\r\n1=c:\\a.tap, 0\r\n"},
      {"a queue twice", "[Burny]\r\nK=c:\\first.tap,1\r\n[Laser]\r\nK=c:\\l.tap,1\r\n[burny]\r\n1=c:\\a.tap, 0\r\n"},
      {"no line end last", "[burny]\r\nk=c:\\b.tap,2\r\n1=c:\\a.tap, 0"},
      {"bytes 0x80 to 0xFF", "[Burny]\r\n" + HighBytes(false) + "=c:\\" + HighBytes(true) + ".tap,0\r\n1=c:\\a.tap, 0\r\n"},
  };
  struct Job {
    std::string key, value;
  } jobs[] = {{"K", kValue}, {"k", "c:\\lower.tap,3"}, {"NEW", longValue}, {HighBytes(false), highValue},
              {"1", "c:\\a.tap, 0"}};
  const std::string looked[] = {"K", "k", "1", "NEW", HighBytes(false), "missing"};
  for (const Start& start : starts) {
    for (const Job& job : jobs) {
      for (Engine writer : {Engine::CadPrograms, Engine::JobQueueStore}) {
        SCOPED_TRACE(std::string(start.what) + ", " + job.key + " written by the " + NameOf(writer));
        TempDir dir;
        const std::filesystem::path file = dir / "jobqueue.dat";
        if (std::string(start.what) != "no file") WriteFileBytes(file, start.text);
        ASSERT_TRUE(Write(writer, file, "Burny", job.key, job.value));
        EXPECT_EQ(Read(Engine::CadPrograms, file, "burny", job.key), job.value);
        for (const std::string& key : looked) {
          EXPECT_EQ(Read(Engine::CadPrograms, file, "Burny", key), Read(Engine::JobQueueStore, file, "Burny", key))
              << key << " in\n" << ReadFileBytes(file);
          EXPECT_EQ(Read(Engine::CadPrograms, file, "LASER", key), Read(Engine::JobQueueStore, file, "LASER", key))
              << key;
        }
      }
    }
  }
}

}  // namespace
}  // namespace korv
