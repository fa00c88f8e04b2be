// Opening a nest that places one group of a part and a million inter-cut
// moves (its group file about 29 MB) in the nesting program: the group
// file read with the nest and drawn, once, in a fresh process; its time and
// memory are printed (large_nest.h, NestFileKindBenchmark). The command line
// is benchmark_program.h's; the input is an installation.
#include "nest/tests/bench/large_nest.h"

int main(int argc, char** argv) {
  return korv::testing::RunBenchmarkProgram(argc, argv,
                                            korv::testing::NestFileKindBenchmark({
                                                .what = "group of moves",
                                                .counted = "moves",
                                                .shopCount = 1000000,
                                                .smokeCount = 50000,
                                                .make = korv::testing::WriteLargeGroupInstallation,
                                                .file = korv::testing::GroupFile,
                                            }));
}
