// The DXF reader over drawings other programs wrote: every DXF file of
// Debian's librecad-data (library parts, sheet templates and hatch
// patterns) imported one by one. None may crash, hang, leave a coordinate
// that is not finite, or give an empty design without a word of what it
// left out (a drawing of nothing gives the import command's message that
// nothing came in). Two workers (dxf_sweep_worker) share the files in processes of
// their own, so a crash or a hang names its file and the rest is still
// swept; the slowest file's time is printed, not judged.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process/process.h"
#include "platform/testing/program_activity.h"
#include "platform/testing/test_files.h"

namespace korv::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kLibreCadData[] = "/usr/share/librecad";
constexpr int kWorkers = 2;
// The slowest of these files takes well under a second under the
// sanitizers; a worker still at work on one on a busy machine is waited for
// far longer than one that sits idle in it (program_activity.h).
constexpr ProgramsWaitLimits kPerFile{};

std::vector<fs::path> DxfFilesUnder(const fs::path& root) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::string extension = it->path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    if (extension == ".dxf" && it->is_regular_file(ec)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

struct FileResult {
  bool done = false;
  long long ms = 0;
  int elements = 0;
  int boxes = 0;
  bool leftOut = false;
  int notFinite = 0;
  bool refused = false;
  bool entities = false;  // the drawing's ENTITIES section holds any
  std::string failure;  // what went wrong, empty when nothing did
};

// A worker sweeping its share of the files, started again after the file
// it crashed or hung in.
class Worker {
 public:
  Worker(fs::path program, fs::path dir, std::vector<long> files)
      : program_(std::move(program)), dir_(std::move(dir)), files_(std::move(files)) {}

  // Starts on the files not yet done; false when none is left.
  bool Start(const std::vector<fs::path>& paths) {
    if (next_ >= files_.size()) return false;
    ++runs_;
    const fs::path list = dir_ / ("list" + std::to_string(runs_));
    results_ = dir_ / ("results" + std::to_string(runs_));
    read_ = 0;
    {
      std::ofstream out(list);
      for (std::size_t i = next_; i < files_.size(); ++i) out << files_[i] << ' ' << paths[files_[i]].string() << '\n';
    }
    std::string error;
    auto child = StartProgram(program_, {list.string(), results_.string()}, &error);
    if (!child) {
      ADD_FAILURE() << "cannot start " << program_ << ": " << error;
      return false;
    }
    child_ = *child;
    activity_.emplace(child_.pid);
    current_ = -1;
    return true;
  }

  // Waits a moment and takes what the worker has reported; false once it
  // has ended (or was killed) and has nothing more to do.
  bool Step(const std::vector<fs::path>& paths, std::vector<FileResult>& results) {
    WaitResult wait = WaitForProgram(child_, 100, false);
    ReadResults(results);
    if (wait.status == WaitStatus::kTimedOut) {
      activity_->Look();
      const auto importing = std::chrono::steady_clock::now() - currentSince_;
      if (current_ < 0 || importing < std::chrono::milliseconds(kPerFile.usualMs)) return true;
      const bool idle = activity_->IdleFor() >= std::chrono::milliseconds(kPerFile.idleMs);
      if (!idle && importing < std::chrono::milliseconds(kPerFile.latestMs)) return true;
      results[current_].failure =
          "still importing after " + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(importing).count()) +
          " s; " + DescribeProgramsWait(idle ? ProgramsWait::kIdle : ProgramsWait::kStillAtWork) + "\n" +
          activity_->Describe();
      WaitForProgram(child_, 0, true);
    } else if (current_ >= 0) {
      std::ostringstream why;
      why << "the worker ended while importing it (" << (wait.status == WaitStatus::kSignalled ? "signal " : "exit ")
          << (wait.status == WaitStatus::kSignalled ? wait.signal : wait.exitCode) << ")";
      results[current_].failure = why.str();
    } else if (wait.status != WaitStatus::kExited || wait.exitCode != 0) {
      ADD_FAILURE() << "worker failed between files";
      return false;
    }
    if (current_ >= 0) {
      results[current_].done = true;
      ++next_;  // past the file it failed in
    }
    return Start(paths);
  }

 private:
  void ReadResults(std::vector<FileResult>& results) {
    std::ifstream in(results_);
    in.seekg(read_);
    for (std::string line; std::getline(in, line);) {
      if (in.eof()) break;  // a line still being written
      read_ = in.tellg();
      std::istringstream words(line);
      char tag = 0;
      long index = 0;
      words >> tag >> index;
      if (tag == 'S') {
        current_ = index;
        currentSince_ = std::chrono::steady_clock::now();
        continue;
      }
      FileResult& r = results[index];
      int leftOut = 0;
      int refused = 0;
      int entities = 0;
      int openCause = 0;
      words >> r.ms >> r.elements >> r.boxes >> leftOut >> r.notFinite >> refused >> entities >> openCause;
      if (openCause != 0) r.failure = "the drawing could not be opened (file cause " + std::to_string(openCause) + ")";
      r.leftOut = leftOut != 0;
      r.refused = refused != 0;
      r.entities = entities != 0;
      r.done = true;
      current_ = -1;
      ++next_;
    }
  }

  fs::path program_;
  fs::path dir_;
  std::vector<long> files_;
  std::size_t next_ = 0;  // first of files_ not done
  int runs_ = 0;
  fs::path results_;
  std::streamoff read_ = 0;
  ChildProcess child_;
  std::optional<ProgramActivity> activity_;  // what child_ is doing
  long current_ = -1;  // the file being imported, -1 between files
  std::chrono::steady_clock::time_point currentSince_;
};

TEST(DxfSweep, EveryLibreCadDrawingImportsOrSaysWhatItLeftOut) {
  const std::vector<fs::path> paths = DxfFilesUnder(kLibreCadData);
  if (paths.empty()) GTEST_SKIP() << "no DXF files under " << kLibreCadData << ": install Debian's librecad-data";
  const fs::path worker = fs::read_symlink("/proc/self/exe").parent_path() / "dxf_sweep_worker";
  ASSERT_TRUE(fs::exists(worker)) << worker;

  TempDir dir;
  std::vector<Worker> workers;
  for (int w = 0; w < kWorkers; ++w) {
    std::vector<long> share;
    for (long i = w; i < static_cast<long>(paths.size()); i += kWorkers) share.push_back(i);
    fs::create_directories(dir / std::to_string(w));
    workers.emplace_back(worker, dir / std::to_string(w), share);
  }
  std::vector<FileResult> results(paths.size());
  std::vector<bool> running(workers.size());
  for (std::size_t w = 0; w < workers.size(); ++w) running[w] = workers[w].Start(paths);
  while (std::find(running.begin(), running.end(), true) != running.end()) {
    for (std::size_t w = 0; w < workers.size(); ++w) {
      if (running[w]) running[w] = workers[w].Step(paths, results);
    }
  }

  int imported = 0;
  int withLeftOut = 0;
  int emptyWithMessage = 0;
  int emptyDrawings = 0;
  std::size_t slowest = 0;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const FileResult& r = results[i];
    SCOPED_TRACE(paths[i].string());
    EXPECT_TRUE(r.failure.empty()) << r.failure;
    if (!r.failure.empty()) continue;
    EXPECT_TRUE(r.done) << "not swept";
    EXPECT_EQ(r.notFinite, 0) << "elements with coordinates that are not finite";
    withLeftOut += r.leftOut ? 1 : 0;
    if (r.elements > 0) {
      ++imported;
    } else if (!r.entities) {
      ++emptyDrawings;
    } else {
      EXPECT_GT(r.boxes, 0) << "an empty design without a word of what was left out";
      ++emptyWithMessage;
    }
    if (r.ms > results[slowest].ms) slowest = i;
  }
  std::printf(
      "%zu DXF files: %d imported (%d of them saying what was left out), %d refused or empty with a message, "
      "%d drawings of nothing; slowest %s, %lld ms\n",
      paths.size(), imported, withLeftOut, emptyWithMessage, emptyDrawings, paths[slowest].string().c_str(),
      results[slowest].ms);
}

}  // namespace
}  // namespace korv::testing
