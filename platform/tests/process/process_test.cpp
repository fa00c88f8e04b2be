/*
 * Tests starting, waiting for, detaching and looking up programs, with process_probe as the
 * program started. The tests steer the probe through environment variables, which must be set
 * before the start, and read back the arguments it wrote as NUL-ended words. Programs started
 * directly are checked through their WaitResult, while editors and viewers give no handle to wait
 * on, so their output is polled for or their failure arrives through a callback.
 */
#include "platform/process/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "platform/events/poll_loop.h"
#include "platform/testing/started_program.h"
#include "platform/testing/test_files.h"

namespace korv {
namespace {

std::filesystem::path Probe() { return testing::BinDir() / "process_probe"; }

// A word counts only once its NUL has been read, so bytes after the last NUL are dropped. Two NULs
// in a row give an empty word: "a", NUL, NUL gives "a" and "".
std::vector<std::string> SplitNul(const std::string& bytes) {
  std::vector<std::string> words;
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\0') {
      words.push_back(bytes.substr(start, i - start));
      start = i + 1;
    }
  }
  return words;
}

// Sets environment variables for the probe for one test, and clears them
// afterwards.
class ProcessTest : public ::testing::Test {
 protected:
  // The environment belongs to the whole test process, so a value left here would steer the probes
  // of later tests.
  void TearDown() override {
    for (const char* name : {"PROBE_OUT", "PROBE_EXIT", "PROBE_SLEEP_MS", "PROBE_SIGNAL"}) unsetenv(name);
  }
  void Set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

  // For programs that are not waited for: looks for their output until it
  // is complete (the probe writes it before it ends) or 10 s have passed.
  std::string AwaitOutput(const std::filesystem::path& file, size_t words) {
    for (int i = 0; i < 1000; ++i) {
      std::error_code ec;
      if (std::filesystem::exists(file, ec)) {
        std::string bytes = testing::ReadFileBytes(file);
        // The file can exist while the probe is still writing it, so existence alone is not
        // enough; the number of ended words decides.
        if (SplitNul(bytes).size() >= words) return bytes;
      }
      timespec pause{0, 10 * 1000000L};
      nanosleep(&pause, nullptr);
    }
    // An empty result splits into no words, so a caller that expects some fails in its comparison.
    return "";
  }

  testing::TempDir dir_;
};

TEST_F(ProcessTest, ArgumentsReachTheProgramLiterallyAndItsExitCodeComesBack) {
  // This file would appear if a shell ran one of the touch commands below, and "redirected" if one
  // obeyed the ">" argument. The list also holds an empty argument, which must arrive as a word of
  // its own, and a byte that is not valid UTF-8 by itself.
  const std::filesystem::path marker = dir_ / "marker";
  const std::vector<std::string> arguments = {
      "a b  c",
      "$(touch " + marker.string() + ")",
      "`touch " + marker.string() + "`",
      "; touch " + marker.string(),
      "| cat",
      "&& echo",
      ">" + (dir_ / "redirected").string(),
      "*",
      "'single' \"double\"",
      "",
      "c:\\NEST\\user\\PROD\\x\\tape\\A B.TAP",
      "-I" + (dir_ / "in put.tap").string(),
      "\xB0 grad",
  };
  // An exit status has eight bits, so 255 is the largest code that can come back.
  for (int code : {0, 3, 255}) {
    SCOPED_TRACE(code);
    const std::filesystem::path out = dir_ / ("args" + std::to_string(code));
    Set("PROBE_OUT", out.string());
    Set("PROBE_EXIT", std::to_string(code));
    std::string error;
    std::optional<ChildProcess> child = StartProgram(Probe(), arguments, &error);
    ASSERT_TRUE(child.has_value()) << error;
    // The probe ends at once; on a loaded machine its start may take long.
    std::string why;
    WaitResult result = testing::WaitForToolToEnd(*child, why);
    EXPECT_EQ(result.status, WaitStatus::kExited) << why;
    EXPECT_EQ(result.exitCode, code);
    EXPECT_FALSE(child->running());
    EXPECT_EQ(SplitNul(testing::ReadFileBytes(out)), arguments);
  }
  EXPECT_FALSE(std::filesystem::exists(marker)) << "no shell ran the arguments";
  EXPECT_FALSE(std::filesystem::exists(dir_ / "redirected"));
}

TEST_F(ProcessTest, WaitingRunsOutOfTimeAndLeavesOrKillsTheProgram) {
  // A minute of sleep is far beyond the waits below, so both of them must run out.
  Set("PROBE_SLEEP_MS", "60000");
  std::optional<ChildProcess> child = StartProgram(Probe(), {});
  ASSERT_TRUE(child.has_value());

  WaitResult left = WaitForProgram(*child, 100, false);
  EXPECT_EQ(left.status, WaitStatus::kTimedOut);
  EXPECT_FALSE(left.killed);
  ASSERT_TRUE(child->running()) << "left running, can be waited for again";
  // Signal 0 delivers nothing; kill only checks that the process exists.
  EXPECT_EQ(kill(child->pid, 0), 0);

  // A killed program still counts as timed out; only the killed flag tells it from one left
  // running. The kill also ends the handle, so the next wait has nothing to wait for and gives
  // kFailed.
  WaitResult killed = WaitForProgram(*child, 0, true);
  EXPECT_EQ(killed.status, WaitStatus::kTimedOut);
  EXPECT_TRUE(killed.killed);
  EXPECT_FALSE(child->running());
  EXPECT_EQ(WaitForProgram(*child, 0, false).status, WaitStatus::kFailed);

  // A program that ends in time is not reported as a time-out.
  Set("PROBE_SLEEP_MS", "0");
  Set("PROBE_EXIT", "9");
  child = StartProgram(Probe(), {});
  ASSERT_TRUE(child.has_value());
  std::string why;
  WaitResult ended = testing::WaitForToolToEnd(*child, why);
  EXPECT_EQ(ended.status, WaitStatus::kExited) << why;
  EXPECT_EQ(ended.exitCode, 9);

  unsetenv("PROBE_EXIT");
  Set("PROBE_SIGNAL", std::to_string(SIGTERM));
  child = StartProgram(Probe(), {});
  ASSERT_TRUE(child.has_value());
  WaitResult signalled = WaitForProgram(*child, -1, false);
  EXPECT_EQ(signalled.status, WaitStatus::kSignalled);
  EXPECT_EQ(signalled.signal, SIGTERM);
}

TEST_F(ProcessTest, ProgramsThatCannotStartAreReported) {
  testing::WriteFileBytes(dir_ / "notes.txt", "not a program");
  struct Case {
    std::filesystem::path program;
  } cases[] = {{"process_probe"}, {dir_ / "missing"}, {dir_ / "notes.txt"}, {dir_.path()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    std::string error;
    EXPECT_FALSE(StartProgram(c.program, {}, &error).has_value());
    EXPECT_FALSE(error.empty());
  }
}

TEST(FindProgramTest, ConfiguredNamesAreLookedUpInTheInstallFolder) {
  // FindProgram's result is compared with the path after links are resolved.
  const std::filesystem::path probe = std::filesystem::canonical(Probe());
  struct Case {
    const char* configured;
    bool found;
  } cases[] = {
      {"c:\\Vendrake\\PROCESS_PROBE.EXE", true},
      {"process_probe", true},
      {"Process_Probe.exe", true},
      {"c:process_probe.exe", true},
      {"d:/tools/process_probe", true},
      {"c:\\Vendrake\\NoSuchTool.exe", false},  // not built here
      {"c:\\Vendrake\\..", false},
      {"", false},
      {"   ", false},
      {"c:\\", false},
      {"process probe.exe", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configured);
    std::string error;
    std::optional<std::filesystem::path> path = FindProgram(c.configured, &error);
    EXPECT_EQ(path.has_value(), c.found) << error;
    if (path) {
      EXPECT_EQ(*path, probe);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
  // A host path is taken as it stands, when it is a program.
  EXPECT_EQ(FindProgram(probe.string()), probe);
  EXPECT_FALSE(FindProgram("/nonexistent/program").has_value());
  // A host path with ".." in it is refused, even where it would lead to the probe.
  EXPECT_FALSE(FindProgram((probe.parent_path() / ".." / "bin" / "process_probe").string()).has_value());
}

TEST(SplitCommandLineTest, BlanksSeparateAndQuotesGroup) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"c:\\Vendrake\\filter.exe", {"c:\\Vendrake\\filter.exe"}},
      {"  filter.exe   -TWORDADDRESS  ", {"filter.exe", "-TWORDADDRESS"}},
      {"\"c:\\Program Files\\f.exe\" -T WORDADDRESS2ESSI", {"c:\\Program Files\\f.exe", "-T", "WORDADDRESS2ESSI"}},
      {"a \"\" b", {"a", "", "b"}},
      {"x\"y z\"w", {"xy zw"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SplitCommandLine(c.line), c.words);
  }
}

// Stand-ins for the desktop's tools (the opener, an editor: the probe) on a
// PATH of their own, with no editor set; all put back afterwards.
class DesktopTools {
 public:
  // Both names link to the probe, so whichever is started records its arguments in $PROBE_OUT. The
  // old values are saved before the first change.
  explicit DesktopTools(const std::filesystem::path& folder) : folder_(folder) {
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(std::filesystem::canonical(Probe()), folder / "xdg-open");
    std::filesystem::create_symlink(std::filesystem::canonical(Probe()), folder / "myeditor");
    for (const char* name : {"PATH", "VISUAL", "EDITOR"}) {
      const char* value = std::getenv(name);
      saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    // PATH holds this folder alone, so an opener or editor installed on the machine cannot be
    // found in its place.
    setenv("PATH", folder.c_str(), 1);
    unsetenv("VISUAL");
    unsetenv("EDITOR");
  }
  ~DesktopTools() {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }
  void RemoveOpener() { std::filesystem::remove(folder_ / "xdg-open"); }

 private:
  std::filesystem::path folder_;
  // An empty optional stands for a variable that was not set, which is put back by unsetting it
  // rather than by setting it to "".
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(ProcessTest, FilesOpenInTheUsersEditorOrTheDesktopViewer) {
  DesktopTools tools(dir_ / "tools");
  // The blank and the semicolon would split the name if it passed through a shell or were joined
  // into a command line.
  const std::filesystem::path log = dir_ / "YARLOW LOG;.txt";
  struct Case {
    const char* visual;
    const char* editor;
    bool text;
    std::vector<std::string> arguments;
  } cases[] = {
      {nullptr, nullptr, false, {log.string()}},
      {nullptr, nullptr, true, {log.string()}},  // no editor set: the desktop's choice
      {nullptr, "myeditor", true, {log.string()}},
      {"myeditor --new-window", "nosuch", true, {"--new-window", log.string()}},
      {"nosuch", "myeditor -w", true, {"-w", log.string()}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    // Each case needs a file of its own, since AwaitOutput would take the complete output of an
    // earlier case for the new one.
    const std::filesystem::path out = dir_ / ("opened" + std::to_string(n++));
    Set("PROBE_OUT", out.string());
    if (c.visual) setenv("VISUAL", c.visual, 1);
    else unsetenv("VISUAL");
    if (c.editor) setenv("EDITOR", c.editor, 1);
    else unsetenv("EDITOR");
    std::string error;
    ASSERT_TRUE(c.text ? OpenInTextEditor(log, &error) : OpenInViewer(log, &error)) << error;
    EXPECT_EQ(SplitNul(AwaitOutput(out, c.arguments.size())), c.arguments);
  }

  tools.RemoveOpener();
  unsetenv("VISUAL");
  unsetenv("EDITOR");
  std::string error;
  EXPECT_FALSE(OpenInViewer(log, &error));
  EXPECT_FALSE(error.empty());
}

// True once the process is gone from the process table: reaped, not left
// defunct.
bool Reaped(int pid) {
  std::error_code ec;
  return !std::filesystem::exists("/proc/" + std::to_string(pid), ec);
}

TEST_F(ProcessTest, ADetachedProgramIsReapedAsSoonAsItEnds) {
  Set("PROBE_SLEEP_MS", "50");
  std::optional<ChildProcess> child = StartProgram(Probe(), {});
  ASSERT_TRUE(child.has_value());
  // The pid is copied first because the handle no longer stands for a running program after
  // DetachProgram.
  int pid = child->pid;
  DetachProgram(*child);
  EXPECT_FALSE(child->running());
  PollLoop loop;
  EXPECT_TRUE(loop.RunUntil([pid] { return Reaped(pid); }, 10000)) << "left defunct";
}

TEST_F(ProcessTest, AnOpenerThatFailsSoonIsReportedOnTheLoop) {
  DesktopTools tools(dir_ / "tools");
  const std::filesystem::path log = dir_ / "YARLOW.LOG";
  struct Case {
    const char* exitCode;
    bool fails;
  } cases[] = {{"3", true}, {"0", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exitCode);
    Set("PROBE_EXIT", c.exitCode);
    PollLoop loop;
    std::string why;
    bool failed = false;
    OpenInTextEditor(log, loop, [&](const std::string& what) {
      failed = true;
      why = what;
    });
    EXPECT_FALSE(failed) << "reported on the loop, not at once";
    // Well inside the five seconds the opener is watched, with room for a
    // probe that starts slowly on a busy machine.
    EXPECT_EQ(loop.RunUntil([&] { return failed; }, 4000), c.fails);
    if (c.fails) {
      EXPECT_NE(why.find("exit code 3"), std::string::npos) << why;
    }
  }
  // Nothing to start at all: reported at once.
  tools.RemoveOpener();
  PollLoop loop;
  std::string why;
  OpenInTextEditor(log, loop, [&](const std::string& what) { why = what; });
  // The loop has not run since the call, so the text can only have come from inside
  // OpenInTextEditor.
  EXPECT_NE(why.find("xdg-open"), std::string::npos) << why;
}

}  // namespace
}  // namespace korv
