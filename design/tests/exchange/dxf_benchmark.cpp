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
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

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

// The import and dxflib in turn, so that a busy moment of the machine
// falls on both alike.
int Compare(const fs::path& drawing, int runs) {
  const fs::path self = fs::read_symlink("/proc/self/exe");
  testing::MeasuredRuns import("import", self, {drawing.string()});
  const fs::path dxflibProgram = self.parent_path() / "dxflib_benchmark";
  testing::MeasuredRuns dxflib("dxflib", dxflibProgram, {drawing.string()});
  if (!fs::exists(dxflibProgram)) {
    std::fprintf(stderr, "no %s: build it with Debian's libdxflib-dev installed\n", dxflibProgram.string().c_str());
    return 1;
  }
  std::printf("%s, %ju bytes, %d runs each\n", drawing.string().c_str(), fs::file_size(drawing), runs);
  for (int i = 0; i < runs; ++i) {
    if (!import.Run() || !dxflib.Run()) return 1;
  }
  import.PrintSummary();
  dxflib.PrintSummary();
  const double ours = import.MedianSeconds();
  const double theirs = dxflib.MedianSeconds();
  const double oursCpu = import.MedianProcessorSeconds();
  const double theirsCpu = dxflib.MedianProcessorSeconds();
  std::printf("import / dxflib: %.2f of the time (%.2f of the processor time); dxflib / import: %.2f (%.2f)\n",
              ours / theirs, oursCpu / theirsCpu, theirs / ours, theirsCpu / oursCpu);
  // "Within 0.9 of dxflib's time": at least nine tenths of its speed.
  std::printf("the import %s within 0.9 of dxflib's time (at most %.3f s)\n", ours <= theirs / 0.9 ? "is" : "is NOT",
              theirs / 0.9);
  return 0;
}

fs::path WriteSmokeDrawing(const fs::path& folder) {
  return testing::WriteBenchmarkDrawing(folder / "drawing.dxf", 2000) ? folder / "drawing.dxf" : fs::path();
}

}  // namespace
}  // namespace korv

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "compare") {
    return korv::testing::RunCompareCommand(argc, argv, korv::WriteSmokeDrawing, korv::Compare);
  }
  return korv::testing::RunBenchmarkProgram(argc, argv, korv::testing::DrawingBenchmark(korv::ImportDrawing));
}
