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

// The same installation whose LARGE.NST places the part once and follows it
// with `moves` inter-cut moves zigzagging across the plate, rapid and feed
// in turn: a nest whose file is nearly all moves.
bool WriteMovesNestInstallation(const std::filesystem::path& folder, long moves);
// The same installation whose LARGE.NST places once a part whose outline is
// a polygon of `sides` lines (PART.CMP holds it).
bool WriteLargeComponentInstallation(const std::filesystem::path& folder, long sides);
// The same installation whose LARGE.NST places once the group BIG.GRP, which
// holds the part placed once and `moves` moves.
bool WriteLargeGroupInstallation(const std::filesystem::path& folder, long moves);
// An installation as a laser shop has it: the demo's with one machine, a
// laser whose clamp travels 2000 mm, and a LARGE.NST on a 6000 x 1500 plate
// of the demo's hanger (200 x 100 with a 40 mm hole, both led in) placed
// `parts` times in rows of 24, every other one turned half a turn, all laid
// out once in the group BIG.GRP, which the nest places; the remnant is cut
// by skeleton lines, five across X and two across Y.
inline constexpr long kShopHangerParts = 116;
bool WriteHangerNestInstallation(const std::filesystem::path& folder, long parts);
// The host paths of the installation's part, group and nest files.
std::filesystem::path PartFile(const std::filesystem::path& folder);
std::filesystem::path GroupFile(const std::filesystem::path& folder);
std::filesystem::path NestFile(const std::filesystem::path& folder);

// The nesting program started on the installation with LARGE.NST named on
// its command line, as a user opens a nest: its start-up reads the nest and
// draws it in the main window (cad_program_run.h).
class LargeNestProgram {
 public:
  explicit LargeNestProgram(const std::filesystem::path& folder);

  // True when the program started with the nest open.
  bool Start();
  // The program started with no nest; then LARGE.NST opened as the start
  // opens the nest its command line names, and drawn. True when the nest
  // is open.
  bool StartEmpty();
  bool Open();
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

// What a benchmark of one file kind read by the nesting program opens: an
// installation `make` writes (`counted` items, `shopCount` of them at a
// shop's size), and the file of that kind in it.
struct NestFileKind {
  const char* what;
  const char* counted;
  long shopCount;
  long smokeCount;
  std::function<bool(const std::filesystem::path& folder, long count)> make;
  std::function<std::filesystem::path(const std::filesystem::path& folder)> file;
};

// The command line of such a benchmark: the program starts with no nest,
// then opens LARGE.NST as its start-up opens the nest its command line
// names, and draws it; the time, the bytes read and how far the process's
// memory rose meanwhile are printed against the size of the kind's file,
// and the run fails when the memory rose by more than the bound times that
// size (ReportRead).
BenchmarkProgram NestFileKindBenchmark(NestFileKind kind);

}  // namespace korv::testing
