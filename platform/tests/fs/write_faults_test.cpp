#include "platform/fs/atomic_file.h"
#include "platform/fs/write_faults.h"
#include "platform/testing/test_files.h"
#include "platform/testing/write_fault_sweep.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace korv {
namespace {

using korv::testing::ReadFileBytes;
using korv::testing::TempDir;
using korv::testing::WriteFileBytes;

int EntriesIn(const std::filesystem::path& folder) {
  int n = 0;
  for (auto& e : std::filesystem::directory_iterator(folder)) {
    (void)e;
    ++n;
  }
  return n;
}

TEST(WriteFaults, ANoFaultPlanCountsTheStepsOfAnAtomicWriteInOrder) {
  TempDir dir;
  WriteFaultPlan plan;
  {
    ScopedWriteFaultPlan installed(plan);
    ASSERT_TRUE(WriteFileAtomically(dir / "a.ini", "new"));
  }
  // The temporary file is closed after its rename: until then its lock
  // keeps other writers from taking it for a dead writer's leftover.
  const std::vector<WriteStep> expected = {WriteStep::kCreate, WriteStep::kWrite, WriteStep::kSync,
                                           WriteStep::kRename, WriteStep::kClose, WriteStep::kSyncFolder};
  EXPECT_EQ(plan.steps, expected);
  // Put back on leaving scope: a later write is not counted.
  ASSERT_TRUE(WriteFileAtomically(dir / "a.ini", "newer"));
  EXPECT_EQ(plan.steps.size(), expected.size());
}

// A step that fails before the rename leaves the old file and says why; one
// that fails after it (the close, the folder's flush) leaves the new file,
// which the result says stands, and the error says it was written.
TEST(WriteFaults, EachFailedStepIsReportedWithItsErrnoAndWhetherTheNewFileStands) {
  for (int err : {ENOSPC, EIO}) {
    for (int step = 1; step <= 6; ++step) {
      SCOPED_TRACE("errno " + std::to_string(err) + " at step " + std::to_string(step));
      TempDir dir;
      WriteFileBytes(dir / "a.ini", "old");
      WriteFaultPlan plan;
      plan.failAtStep = step;
      plan.failErrno = err;
      std::string error;
      FileWrite wrote;
      {
        ScopedWriteFaultPlan installed(plan);
        wrote = WriteFileAtomically(dir / "a.ini", "new", &error);
      }
      EXPECT_EQ(errno, err);
      EXPECT_FALSE(wrote);
      EXPECT_NE(error.find(std::strerror(err)), std::string::npos) << error;
      const WriteStep failed = plan.steps[static_cast<size_t>(step) - 1];
      const bool afterTheRename = failed == WriteStep::kClose || failed == WriteStep::kSyncFolder;
      EXPECT_EQ(wrote.state, afterTheRename ? FileWriteState::kUnconfirmed : FileWriteState::kNotWritten);
      EXPECT_EQ(wrote.NewFileStands(), afterTheRename);
      EXPECT_EQ(ReadFileBytes(dir / "a.ini"), afterTheRename ? "new" : "old");
      if (afterTheRename) {
        EXPECT_EQ(error, UnconfirmedWriteText((dir / "a.ini").string(), err));
      }
      EXPECT_EQ(EntriesIn(dir.path()), 1);
    }
  }
}

TEST(WriteFaults, AKillAtEachStepLeavesTheOldOrTheNewVersionWhole) {
  for (int step = 1; step <= 6; ++step) {
    SCOPED_TRACE("killed at step " + std::to_string(step));
    TempDir dir;
    WriteFileBytes(dir / "a.ini", "old");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      WriteFaultPlan plan;
      plan.killAtStep = step;
      ScopedWriteFaultPlan installed(plan);
      WriteFileAtomically(dir / "a.ini", "new");
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kWriteFaultKillStatus);
    const std::string now = ReadFileBytes(dir / "a.ini");
    EXPECT_TRUE(now == "old" || now == "new") << now;
    EXPECT_EQ(now, step >= 5 ? "new" : "old");
  }
}

korv::testing::SharedFileWriter PlainWriter(const TempDir& dir, std::function<bool()> writeNew) {
  const auto file = dir / "a.ini";
  return {"a.ini", dir.path(), [file] { ASSERT_TRUE(WriteFileAtomically(file, "old")); }, std::move(writeNew),
          [file] {
            const std::string now = ReadFileBytes(file);
            return now == "old"   ? korv::testing::FoundVersion::kOld
                   : now == "new" ? korv::testing::FoundVersion::kNew
                                  : korv::testing::FoundVersion::kNeither;
          }};
}

TEST(SweepWriteFaults, TriesEveryStepOfASoundWriterAndFindsNoFault) {
  TempDir dir;
  auto figures =
      korv::testing::SweepWriteFaults(PlainWriter(dir, [&] { return WriteFileAtomically(dir / "a.ini", "new").Confirmed(); }));
  EXPECT_EQ(figures.steps, 6);
  EXPECT_EQ(figures.failRuns, 12);
  EXPECT_EQ(figures.killRuns, 6);
  EXPECT_EQ(figures.readOnlyRuns, 1);
  EXPECT_EQ(figures.faults, 0);
}

// Each file the writer changes is marked read-only in turn: the writer must
// refuse it and say so as its program does; the sweep asks the writer's
// own check of what was said, naming the file.
TEST(SweepWriteFaults, MarksEachFileTheWriterChangesReadOnlyAndAsksWhatWasSaid) {
  TempDir dir;
  std::vector<std::string> told;
  auto writer = PlainWriter(dir, [&] { return WriteFileAtomically(dir / "a.ini", "new").Confirmed(); });
  writer.expectToldCannotOpen = [&](const std::filesystem::path& file) { told.push_back(file.filename().string()); };
  EXPECT_EQ(korv::testing::SweepWriteFaults(writer).faults, 0);
  EXPECT_EQ(told, std::vector<std::string>{"a.ini"});
}

// The sweep's complaints about a writer, kept from failing this test.
std::string SweepComplaints(const korv::testing::SharedFileWriter& writer) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    korv::testing::SweepWriteFaults(writer);
  }
  std::string all;
  for (int i = 0; i < results.size(); ++i) all += std::string(results.GetTestPartResult(i).message()) + "\n";
  return all;
}

TEST(SweepWriteFaults, FindsAWriterThatSwallowsAFailureOrWritesInPlace) {
  TempDir dir;
  EXPECT_THAT(SweepComplaints(PlainWriter(dir,
                                          [&] {
                                            WriteFileAtomically(dir / "a.ini", "new");
                                            return true;
                                          })),
              ::testing::HasSubstr("a.ini, step 2 (write) failing with No space left on device: the failure was "
                                   "not reported"));
  // Empties the file before writing it whole: a kill in between leaves it empty.
  EXPECT_THAT(SweepComplaints(PlainWriter(dir,
                                          [&] {
                                            WriteFileBytes(dir / "a.ini", "");
                                            return WriteFileAtomically(dir / "b.ini", "x") &&
                                                   WriteFileAtomically(dir / "a.ini", "new");
                                          })),
              ::testing::HasSubstr("a.ini, killed at step 1 (create): the file is neither old nor new"));
  // Writes the file in place, which the superuser may do to a read-only
  // file, or takes its refusal for success.
  EXPECT_THAT(SweepComplaints(PlainWriter(dir,
                                          [&] {
                                            WriteFileBytes(dir / "a.ini", "new");
                                            return true;
                                          })),
              ::testing::HasSubstr("a.ini, a.ini marked read-only: the writer reported success"));
  EXPECT_THAT(SweepComplaints(PlainWriter(dir,
                                          [&] {
                                            WriteFileBytes(dir / "a.ini", "new");
                                            return true;
                                          })),
              ::testing::HasSubstr("a.ini, a.ini marked read-only: the read-only file was written"));
}

// A writer of two files in two folders: each file on its own must be old or
// new, and the second folder is watched for temporary files too.
TEST(SweepWriteFaults, ChecksEachFileOfAWriterOfSeveral) {
  korv::testing::TempDir first, second;
  const auto a = first / "a.ini";
  const auto b = second / "b.ini";
  auto writer = [&](std::function<bool(const std::string&)> writeB) {
    return korv::testing::VersionedFilesWriter(
        "a.ini and b.ini", {first.path(), second.path()},
        [&, writeB](bool newer) {
          const std::string text = newer ? "new" : "old";
          return WriteFileAtomically(a, text) && writeB(text);
        },
        [&] { return std::vector<std::optional<std::string>>{ReadFileBytes(a), ReadFileBytes(b)}; });
  };
  const auto figures = korv::testing::SweepWriteFaults(writer([&](const std::string& text) {
    return WriteFileAtomically(b, text).Confirmed();
  }));
  EXPECT_EQ(figures.steps, 12);
  EXPECT_EQ(figures.faults, 0);
  // Empties b.ini before writing it whole.
  EXPECT_THAT(SweepComplaints(writer([&](const std::string& text) {
                WriteFileBytes(b, "");
                return WriteFileAtomically(b, text).Confirmed();
              })),
              ::testing::HasSubstr("a.ini and b.ini, killed at step 7 (create): the file is neither old nor new"));
  // Leaves a temporary file beside b.ini when its write fails.
  EXPECT_THAT(SweepComplaints(writer([&](const std::string& text) {
                if (WriteFileAtomically(b, text)) return true;
                WriteFileBytes(second / ".b.ini.tmpABCDEF", text);
                return false;
              })),
              ::testing::HasSubstr("a.ini and b.ini, step 8 (write) failing with Input/output error: temporary file "
                                   "left: " + (second / ".b.ini.tmpABCDEF").string()));
}

}  // namespace
}  // namespace korv
