// Importing a DXF drawing as the design program's File/Import does, once,
// in a fresh process, on the drawing of dxf_benchmark_drawing.h. The
// 100,000-element warning is answered by the message sink. The command
// line is benchmark_program.h's, and one more:
//
//   dxf_benchmark compare PATH [RUNS]  the import and Debian's dxflib
//                                      (dxflib_benchmark, beside this
//                                      program) on the same drawing, each
//                                      in fresh processes, RUNS times each
//                                      (5 when left out) in turn: their
//                                      times and peak memory, side by side
//   dxf_benchmark compare smoke        the same once on a small drawing
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/model/design_database.h"
#include "design/tests/exchange/dxf_benchmark_drawing.h"
#include "design/tests/exchange/file_import.h"
#include "platform/testing/benchmark_program.h"
#include "platform/testing/test_files.h"

namespace korv {
namespace {

namespace fs = std::filesystem;

int ImportDrawing(const fs::path& path) {
  testing::DesignAnsweringOk target;
  const std::optional<int> imported = testing::ImportAsFileImportDoes(path, target.design);
  if (!imported) {
    std::fprintf(stderr, "cannot import %s\n", path.string().c_str());
    return 1;
  }
  std::printf("%d elements from %s\n", target.design.elementCount, path.string().c_str());
  return *imported != 0 ? 0 : 1;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Runs {
  Runs(const char* runName, fs::path runProgram) : name(runName), program(std::move(runProgram)) {}

  const char* name;
  fs::path program;
  std::vector<double> seconds;
  std::vector<double> processorSeconds;
  std::int64_t peakResidentBytes = 0;

  bool Run(const fs::path& drawing) {
    // What this process printed comes before what the run prints.
    std::fflush(stdout);
    const testing::MeasuredRun run = testing::RunMeasured(program, {drawing.string()});
    if (!run.ended) {
      std::fprintf(stderr, "%s did not read %s\n", program.string().c_str(), drawing.string().c_str());
      return false;
    }
    seconds.push_back(run.seconds);
    processorSeconds.push_back(run.processorSeconds);
    peakResidentBytes = std::max(peakResidentBytes, run.peakResidentBytes);
    std::printf("  %-7s %.3f s, %.3f s of processor time, peak %.1f MiB\n", name, run.seconds, run.processorSeconds,
                static_cast<double>(run.peakResidentBytes) / (1 << 20));
    return true;
  }
  void Summary() const {
    std::printf("%-7s median %.3f s (fastest %.3f s), %.3f s of processor time, peak %.1f MiB\n", name,
                Median(seconds), *std::min_element(seconds.begin(), seconds.end()), Median(processorSeconds),
                static_cast<double>(peakResidentBytes) / (1 << 20));
  }
};

// The import and dxflib in turn, so that a busy moment of the machine
// falls on both alike.
int Compare(const fs::path& drawing, int runs) {
  const fs::path self = fs::read_symlink("/proc/self/exe");
  Runs import{"import", self};
  Runs dxflib{"dxflib", self.parent_path() / "dxflib_benchmark"};
  if (!fs::exists(dxflib.program)) {
    std::fprintf(stderr, "no %s: build it with Debian's libdxflib-dev installed\n", dxflib.program.string().c_str());
    return 1;
  }
  std::printf("%s, %ju bytes, %d runs each\n", drawing.string().c_str(), fs::file_size(drawing), runs);
  for (int i = 0; i < runs; ++i) {
    if (!import.Run(drawing) || !dxflib.Run(drawing)) return 1;
  }
  import.Summary();
  dxflib.Summary();
  const double ours = Median(import.seconds);
  const double theirs = Median(dxflib.seconds);
  const double oursCpu = Median(import.processorSeconds);
  const double theirsCpu = Median(dxflib.processorSeconds);
  std::printf("import / dxflib: %.2f of the time (%.2f of the processor time); dxflib / import: %.2f (%.2f)\n",
              ours / theirs, oursCpu / theirsCpu, theirs / ours, theirsCpu / oursCpu);
  // "Within 0.9 of dxflib's time": at least nine tenths of its speed.
  std::printf("the import %s within 0.9 of dxflib's time (at most %.3f s)\n", ours <= theirs / 0.9 ? "is" : "is NOT",
              theirs / 0.9);
  return 0;
}

int CompareCommand(int argc, char** argv) {
  if (argc == 3 && std::string(argv[2]) == "smoke") {
    testing::TempDir folder;
    if (!testing::WriteBenchmarkDrawing(folder / "drawing.dxf", 2000)) return 1;
    return Compare(folder / "drawing.dxf", 1);
  }
  const int runs = argc == 4 ? std::atoi(argv[3]) : 5;
  if ((argc != 3 && argc != 4) || runs <= 0) {
    std::fprintf(stderr, "usage: %s compare PATH [RUNS]\n       %s compare smoke\n", argv[0], argv[0]);
    return 2;
  }
  return Compare(argv[2], runs);
}

}  // namespace
}  // namespace korv

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "compare") return korv::CompareCommand(argc, argv);
  return korv::testing::RunBenchmarkProgram(argc, argv, korv::testing::DrawingBenchmark(korv::ImportDrawing));
}
