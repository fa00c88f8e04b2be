// Runs the built filter program the way the DNC server does: an argument
// list, no shell, and the output file compared byte for byte.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/not_a_file.h"
#include "platform/testing/program_activity.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"
#include "platform/testing/write_fault_sweep.h"
#include "tapetools/filter/filter_program.h"

extern char** environ;

namespace korv {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TestDataPath;
using testing::WriteFileBytes;

struct ProgramRun {
  int exitCode = -1;  // -1: ended by a signal, -2: still running after its time
  std::string log;
};

// Runs `program` (the filter by default), with `environment` added to the
// test's own. A run that has not ended after ten seconds is killed and
// told as one that blocked.
ProgramRun RunFilter(const std::vector<std::string>& args, const fs::path& logFile,
                     const std::vector<std::string>& environment = {}, const std::string& name = "filter") {
  std::string program = (testing::BinDir() / name).string();
  std::vector<char*> argv;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = environment;
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ProgramRun run;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return run;
  int status = 0;
  pid_t waited = 0;
  const std::string hung = testing::WaitForProgramTo(pid, [&] { return (waited = waitpid(pid, &status, WNOHANG)) != 0; });
  if (waited == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    run.exitCode = -2;
  } else if (waited == pid && WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  }
  run.log = ReadFileBytes(logFile) + hung;
  return run;
}

std::vector<std::string> FolderNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FilterProgramTest, FiltersFixtureTapesByteForByte) {
  struct Case {
    std::vector<std::string> options;
    const char* expected;
    const char* info;
  } cases[] = {
      {{"-TWordAddress"}, "burny_strip.out",
       "Filter Type: Word Address, Header/Footer Stripper\nVersion: 1.00 4-December-1996\n"},
      {{"-TWORDADDRESS", "-AY", "-BY", "-CY", "-DY", "-SY"}, "burny_strip_all.out",
       "Options: -AY -BY -CY -DY -SY\n"},
      {{"-AY", "-DY", "-TwordAddress", "-SY"}, "burny_strip_ad.out", "Options: -AY -DY -SY\n"},
      {{"-TWORDADDRESS2ESSI"}, "burny_essi.out",
       "Filter Type: Burny Word Address to ESSI Convertor\nVersion: 1.00 14-August-2000\n"},
      {{"-TWordAddress2Essi", "-P4", "-AY", "-DY", "-SY"}, "burny_essi_p4.out", "Options: -AY -DY -P4 -SY\n"},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    fs::path out = dir / "fltr-out.p01";
    WriteFileBytes(out, "an older tape that must be replaced\r\n");
    std::vector<std::string> args = {"-I" + TestDataPath("tapetools/filter/burny.tap").string(),
                                     "-O" + out.string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ProgramRun run = RunFilter(args, dir / "log.txt");
    EXPECT_EQ(run.exitCode, 0) << c.expected << "\n" << run.log;
    EXPECT_NE(run.log.find(c.info), std::string::npos) << run.log;
    EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(TestDataPath(std::string("tapetools/filter/") + c.expected)))
        << c.expected;
    // Nothing but the output and the log is left behind.
    EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"fltr-out.p01", "log.txt"}));
  }
}

TEST(FilterProgramTest, PathsAreTakenWholeFromTheirArguments) {
  testing::TempDir dir;
  fs::create_directories(dir / "x-Tab dir");
  fs::path in = dir / "x-Tab dir" / "p1 -Tab.tap";
  fs::path out = dir / "out -T.p01";
  WriteFileBytes(in, "N1 X1\r\n");
  ProgramRun run = RunFilter({"-I" + in.string(), "-O" + out.string(), "-TWORDADDRESS"}, dir / "log.txt");
  EXPECT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(ReadFileBytes(out), "N1 X1\r\n");
  EXPECT_NE(run.log.find("Input File: " + in.string() + "\n"), std::string::npos) << run.log;
  EXPECT_NE(run.log.find("Options: (Default)\n"), std::string::npos) << run.log;
}

// Drive paths, the form the programs give their files, go through the
// drive map; a drive that is not mapped, or is mapped to a folder that is
// not there, is named in the log.
TEST(FilterProgramTest, DrivePathsAreTakenThroughTheDriveMap) {
  testing::ScratchInstall install("C");
  fs::create_directories(install.Drive('C') / "tapes");
  WriteFileBytes(install.Drive('C') / "tapes" / "BIG.TAP", "N1 X1\r\n");
  ProgramRun run = RunFilter({"-Ic:\\tapes\\big.tap", "-OC:\\tapes\\out.p01", "-TWORDADDRESS"},
                             install / "log.txt");
  EXPECT_EQ(run.exitCode, 0) << run.log;
  EXPECT_EQ(ReadFileBytes(install.Drive('C') / "tapes" / "out.p01"), "N1 X1\r\n");
  EXPECT_NE(run.log.find("Input File: c:\\tapes\\big.tap\n"), std::string::npos) << run.log;

  const std::string notMounted = install.MapMissingDrive('n').string();
  const std::string driveNotThere = "Drive n: is mapped to " + notMounted + ", which is not there.";
  struct Case {
    std::vector<std::string> args;
    std::string logHas;
  } cases[] = {
      {{"-In:\\tapes\\big.tap", "-Oc:\\tapes\\q.p01", "-TWORDADDRESS"},
       "input tape: cannot open n:\\tapes\\big.tap: " + driveNotThere},
      {{"-Ic:\\tapes\\big.tap", "-On:\\q.p01", "-TWORDADDRESS"}, "output tape: cannot open n:\\q.p01: " + driveNotThere},
      {{"-Iq:\\tapes\\big.tap", "-Oc:\\tapes\\q.p01", "-TWORDADDRESS"},
       "input tape: cannot open q:\\tapes\\big.tap: no such drive"},
      {{"-Ic:\\tapes\\big.tap", "-Oq:\\q.p01", "-TWORDADDRESS"}, "output tape: cannot open q:\\q.p01: no such drive"},
      {{"-Ic:\\..\\windows\\drives.ini", "-Oc:\\tapes\\q.p01", "-TWORDADDRESS"}, "above its drive's root"},
  };
  for (const Case& c : cases) {
    run = RunFilter(c.args, install / "log.txt");
    EXPECT_EQ(run.exitCode, 1) << c.logHas;
    EXPECT_NE(run.log.find(c.logHas), std::string::npos) << run.log;
  }
  EXPECT_FALSE(fs::exists(install.Drive('C') / "tapes" / "q.p01"));
}

TEST(FilterProgramTest, FailuresWriteNoOutput) {
  testing::TempDir dir;
  fs::path in = dir / "in.tap";
  WriteFileBytes(in, "%\r\nN1 X1\r\n%\r\n");
  fs::path out = dir / "out.p01";
  const std::string old = "left as it was\r\n";
  // Inputs that are no file to read, each refused at once (a pipe would
  // hold the open until a writer came), and one whose every read fails.
  testing::TempDir odd;
  testing::PlaceNotAFile(odd / "PIPE.TAP", testing::NotAFile::kPipe);
  testing::PlaceNotAFile(odd / "FOLDER.TAP", testing::NotAFile::kFolder);
  testing::PlaceNotAFile(odd / "ZERO.TAP", testing::NotAFile::kDevice);
  testing::PlaceUnreadableFile(odd / "EIO.TAP");
  auto input = [&](const char* name) { return "-I" + (odd / name).string(); };
  auto refused = [&](const char* name) { return "filter: input tape: cannot open " + (odd / name).string() + ": not a file\n"; };
  const std::string unread = "filter: input tape: cannot read " + (odd / "EIO.TAP").string() + ": Input/output error\n";
  struct Case {
    std::vector<std::string> args;
    std::string logHas;
  } cases[] = {
      {{input("PIPE.TAP"), "-O" + out.string(), "-TWORDADDRESS"}, refused("PIPE.TAP")},
      {{input("FOLDER.TAP"), "-O" + out.string(), "-TWORDADDRESS"}, refused("FOLDER.TAP")},
      {{input("ZERO.TAP"), "-O" + out.string(), "-TWORDADDRESS2ESSI"}, refused("ZERO.TAP")},
      {{input("EIO.TAP"), "-O" + out.string(), "-TWORDADDRESS2ESSI"}, unread},
      {{"-I" + in.string(), "-O" + out.string(), "-TWordAdress"}, "Unsupported Filter Type: WordAdress\n"},
      {{"-I" + in.string(), "-O" + out.string()}, "Unsupported Filter Type: \n"},
      // A lower-case option is no option; a bare -I or -O is one without a
      // name, and a name written after a blank is shown where it belongs.
      {{"-ic:\\a.tap", "-I", "-O" + out.string(), "-TWORDADDRESS"},
       "filter: input tape: no file name given; write it right after -I, without a blank: -Ic:\\tapes\\p1.tap\n"},
      {{"-I", in.string(), "-O" + out.string(), "-TWORDADDRESS"},
       "filter: input tape: no file name given; write it right after -I, without a blank: -I" + in.string() + "\n"},
      {{"-I" + (dir / "missing.tap").string(), "-O" + out.string(), "-TWORDADDRESS"}, "missing.tap"},
      {{"-I" + in.string(), "-O", "-TWORDADDRESS"},
       "filter: output tape: no file name given; write it right after -O, without a blank: -Oc:\\tapes\\p1.p01\n"},
      {{"-I" + in.string(), "-O", out.string(), "-TWORDADDRESS"},
       "filter: output tape: no file name given; write it right after -O, without a blank: -O" + out.string() + "\n"},
      {{"-I" + in.string(), "-O" + (dir / "no such dir" / "o.p01").string(), "-TWORDADDRESS"}, "output tape"},
      {{}, "usage: filter"},
  };
  for (const Case& c : cases) {
    WriteFileBytes(out, old);
    ProgramRun run = RunFilter(c.args, dir / "log.txt");
    EXPECT_EQ(run.exitCode, 1) << c.logHas;
    EXPECT_NE(run.log.find(c.logHas), std::string::npos) << run.log;
    EXPECT_EQ(ReadFileBytes(out), old) << c.logHas;
    EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"in.tap", "log.txt", "out.p01"})) << c.logHas;
  }
}

std::string Repeated(const std::string& text, size_t bytes) {
  std::string out;
  out.reserve(bytes + text.size());
  while (out.size() < bytes) out += text;
  return out;
}

// Short of memory, the filter says so, exits 1 and leaves the -O tape as it
// was, whether the memory ran out while it read its input or while it
// built its output; a machine is never sent the part it got through. The
// filter runs with a limit on the memory it may hold (filter_memory_budget):
// a tape of 1 MB, mostly comments the ESSI converter leaves out, under a
// limit too small for the input; a tape whose ESSI output is larger than
// itself under a limit that holds the input and not the output.
TEST(FilterProgramTest, ShortOfMemoryTheOlderTapeIsKept) {
  testing::TempDir dir;
  const std::string commented = Repeated("* a comment line the converter leaves out, as tapes carry many\r\nG1 X1 Y1\r\n", 1 << 20);
  const std::string moves = Repeated("G0 X1 Y1\r\n", 1 << 20);
  const fs::path out = dir / "fltr-out.p01";
  const std::string older = "an older tape\r\n";
  struct Case {
    const char* name;
    const std::string& tape;
    const char* budget;  // bytes; empty: no limit
    int exitCode;
    const char* logHas;
  } cases[] = {
      {"input over the limit", commented, "700000", 1, "filter: Not enough memory\n"},
      {"output over the limit", moves, "1600000", 1, "filter: Not enough memory\n"},
      {"room enough", moves, "", 0, "Filter Type: Burny Word Address to ESSI Convertor\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path in = dir / "big.tap";
    WriteFileBytes(in, c.tape);
    WriteFileBytes(out, older);
    const std::vector<std::string> args = {"-I" + in.string(), "-O" + out.string(), "-TWORDADDRESS2ESSI"};
    ProgramRun run = RunFilter(args, dir / "log.txt", {std::string("KORV_TEST_MEMORY_BUDGET=") + c.budget},
                               "filter_memory_budget");
    EXPECT_EQ(run.exitCode, c.exitCode) << run.log;
    EXPECT_NE(run.log.find(c.logHas), std::string::npos) << run.log;
    if (c.exitCode != 0) {
      const std::string left = ReadFileBytes(out);
      EXPECT_TRUE(left == older) << left.size() << " bytes";
      continue;
    }
    // With room, the limited program writes what the program writes.
    const std::string written = ReadFileBytes(out);
    ASSERT_EQ(RunFilter(args, dir / "log.txt").exitCode, 0);
    EXPECT_TRUE(written == ReadFileBytes(out));
  }
}

// A write of the output tape that fails or is cut short at any step leaves
// the -O file as the old tape or the new one, never a part of one; a failed
// one exits 1 and says why.
TEST(FilterProgramTest, TheOutputTapeIsTheOldOrTheNewOneAfterAWriteFault) {
  testing::TempDir dir;
  const fs::path out = dir / "fltr-out.p01";
  auto run = [&](bool newer) {
    std::ostringstream log;
    const int exitCode =
        ParseFilterCommandLine({"-I" + TestDataPath("tapetools/filter/burny.tap").string(), "-O" + out.string(),
                                newer ? "-TWORDADDRESS2ESSI" : "-TWordAddress"},
                               log);
    if (exitCode != kFilterSucceeded) {
      EXPECT_EQ(exitCode, 1);
      EXPECT_NE(log.str().find("filter: output tape: "), std::string::npos) << log.str();
    }
    return exitCode == kFilterSucceeded;
  };
  auto tape = [&]() -> std::optional<std::string> {
    std::error_code ec;
    if (!fs::is_regular_file(out, ec)) return std::nullopt;
    return ReadFileBytes(out);
  };
  const testing::WriteFaultFigures figures =
      testing::SweepWriteFaults(testing::VersionedWriter("filter output tape", dir.path(), run, tape));
  EXPECT_EQ(figures.steps, 6);
  EXPECT_EQ(figures.faults, 0);
}

}  // namespace
}  // namespace korv
