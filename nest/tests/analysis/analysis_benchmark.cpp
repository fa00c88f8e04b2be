// Cutting > Analysis of a laser shop's nest beside Nest/Post Process of the
// same nest, each once in a fresh process: the nesting program opens the
// nest (116 hangers laid out as one group on a 6000 x 1500 plate, the
// remnant cut by skeleton lines; large_nest.h), then either opens the
// analysis dialog, whose figures are filled when it shows, or posts the
// nest for the installation's laser, whose clamp travels 2000 mm, to the
// tape file only. Each run prints how long its command took, from the
// command to the dialog showing or to the tape written. The command line is
// benchmark_program.h's, and:
//
//   analysis_benchmark post PATH            the post instead of the analysis
//                                           (post make and post smoke too)
//   analysis_benchmark compare PATH [RUNS]  both in fresh processes, RUNS
//                                           times each (5 when left out) in
//                                           turn: their times side by side
//   analysis_benchmark compare smoke        the same once on a small nest
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/resource_ids/command_ids.h"
#include "nest/analysis/analysis_dialogs.h"
#include "nest/tests/bench/large_nest.h"
#include "nest/tests/postproc/tape_file_options.h"
#include "platform/testing/benchmark_program.h"
#include "platform/win/dialog.h"
#include "platform/win/test_hooks.h"

namespace korv {
namespace {

namespace fs = std::filesystem;

constexpr long kSmokeHangers = 12;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int Analyse(testing::LargeNestProgram& program) {
  const auto start = std::chrono::steady_clock::now();
  double shown = -1;
  std::string parts, pierces, cut, cycle;
  ScriptDialog(kAnalysisTemplate, [&](HWND dialog) {
    shown = SecondsSince(start);
    parts = GetDlgItemTextBytes(dialog, kAnalysisPartCount);
    pierces = GetDlgItemTextBytes(dialog, kAnalysisPierces);
    cut = GetDlgItemTextBytes(dialog, kAnalysisCutLength);
    cycle = GetDlgItemTextBytes(dialog, kAnalysisCycleTime);
    PressDialogButton(dialog, IDOK);
  });
  program.Command(kCommandAnalysis);
  if (shown < 0) {
    std::fprintf(stderr, "the analysis did not show\n");
    return 1;
  }
  std::printf("analysis: %s parts, %s, %s cut, cycle %s; shown %.3f s after the command\n", parts.c_str(),
              pierces.c_str(), cut.c_str(), cycle.c_str(), shown);
  return 0;
}

// The tape files of the installation's production folder.
std::uintmax_t TapeBytes(const fs::path& folder) {
  std::uintmax_t bytes = 0;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder / "c" / "nest" / "user" / "prod" / "job1" / "tape", ignored)) {
    if (entry.path().filename().string().rfind("LARGE", 0) == 0) bytes += entry.file_size(ignored);
  }
  return bytes;
}

int Post(testing::LargeNestProgram& program) {
  testing::ScriptTapeFileOnly();
  const auto start = std::chrono::steady_clock::now();
  program.Command(kCommandPostProcess);
  const double took = SecondsSince(start);
  const std::uintmax_t bytes = TapeBytes(program.Folder());
  if (bytes == 0) {
    std::fprintf(stderr, "no tape was written\n");
    return 1;
  }
  std::printf("post: %ju tape bytes; written %.3f s after the command\n", bytes, took);
  return 0;
}

testing::BenchmarkProgram HangerBenchmark(int (*work)(testing::LargeNestProgram&)) {
  testing::BenchmarkProgram program = testing::LargeNestBenchmark(work);
  program.counted = "hangers";
  program.shopCount = testing::kShopHangerParts;
  program.smokeCount = kSmokeHangers;
  program.make = testing::WriteHangerNestInstallation;
  return program;
}

// The analysis and the post in turn, so that a busy moment of the machine
// falls on both alike.
int Compare(const fs::path& installation, int runs) {
  const fs::path self = fs::read_symlink("/proc/self/exe");
  testing::MeasuredRuns analysis("analysis", self, {installation.string()});
  testing::MeasuredRuns post("post", self, {"post", installation.string()});
  std::printf("%s, %d runs each\n", installation.string().c_str(), runs);
  for (int i = 0; i < runs; ++i) {
    if (!analysis.Run() || !post.Run()) return 1;
  }
  analysis.PrintSummary();
  post.PrintSummary();
  std::printf("analysis / post: %.2f of the time a process\n", analysis.MedianSeconds() / post.MedianSeconds());
  return 0;
}

fs::path WriteSmokeInstallation(const fs::path& folder) {
  return testing::WriteHangerNestInstallation(folder / "installation", kSmokeHangers) ? folder / "installation"
                                                                                        : fs::path();
}

}  // namespace
}  // namespace korv

int main(int argc, char** argv) {
  using korv::HangerBenchmark;
  if (argc > 1 && std::string(argv[1]) == "compare") {
    return korv::testing::RunCompareCommand(argc, argv, korv::WriteSmokeInstallation, korv::Compare);
  }
  // "post" takes the place of the program's name on the shared command line.
  if (argc > 1 && std::string(argv[1]) == "post") {
    return korv::testing::RunBenchmarkProgram(argc - 1, argv + 1, HangerBenchmark(korv::Post));
  }
  return korv::testing::RunBenchmarkProgram(argc, argv, HangerBenchmark(korv::Analyse));
}
