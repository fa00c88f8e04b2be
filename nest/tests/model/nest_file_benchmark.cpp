// Opening a nest that is nearly all moves in the nesting program: one
// placed part followed by a million inter-cut moves (about 29 MB), read
// from the nest file and drawn in the main window, once, in a fresh
// process; its time and memory are printed (large_nest.h,
// NestFileKindBenchmark). The command line is benchmark_program.h's; the
// input is an installation.
#include "nest/tests/bench/large_nest.h"

int main(int argc, char** argv) {
  return korv::testing::RunBenchmarkProgram(argc, argv,
                                            korv::testing::NestFileKindBenchmark({
                                                .what = "nest of moves",
                                                .counted = "moves",
                                                .shopCount = 1000000,
                                                .smokeCount = 50000,
                                                .make = korv::testing::WriteMovesNestInstallation,
                                                .file = korv::testing::NestFile,
                                            }));
}
