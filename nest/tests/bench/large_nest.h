#pragma once
// A shop's full plate for the nesting program's benchmarks, and the program
// run on it the way a user meets it.
//
// The installation is a copy of the demo installation whose production
// folder job1 holds one part, PART.CMP (a 40 x 25 plate with a hole of
// radius 6 in its middle, both led in by a line), and the nest LARGE.NST of
// that part placed `parts` times in cutting order, 50 to a row, on a
// 3000 x 1500 plate of the demo's first material: 15 mm apart across and
// 12 mm up, except that every seventh part stands 4 mm from the one before
// it, closer than the demo's 10 mm clearance. The nest shows its cutting
// order and the cutting direction of every element.
#include <filesystem>
#include <functional>
#include <string>

#include "common/tests/support/cad_program_run.h"
#include "nest/shell/nest_shell.h"
#include "platform/testing/benchmark_program.h"

namespace korv::testing {

inline constexpr long kShopNestParts = 2000;

bool WriteLargeNestInstallation(const std::filesystem::path& folder, long parts);

// The nesting program started on the installation with LARGE.NST named on
// its command line, as a user opens a nest: its start-up reads the nest and
// draws it in the main window (cad_program_run.h).
class LargeNestProgram {
 public:
  explicit LargeNestProgram(const std::filesystem::path& folder);

  // True when the program started with the nest open.
  bool Start();
  void Command(int id) { run_.Command(id); }
  DesignDatabase& Nest() { return *shell_.document; }
  const std::filesystem::path& Folder() const { return folder_; }
  int Finish() { return run_.Finish(); }

 private:
  std::filesystem::path folder_;
  NestShell shell_;
  CadProgramRun run_{shell_};
};

// The placed parts of the open nest.
long PlacedParts(const DesignDatabase& nest);

// The command line of a benchmark of the nesting program on the large nest
// (benchmark_program.h): `work` runs once the program has started with the
// nest open, before its shutdown; a failed start or a failed scripted step
// fails the run.
BenchmarkProgram LargeNestBenchmark(std::function<int(LargeNestProgram&)> work);

}  // namespace korv::testing
