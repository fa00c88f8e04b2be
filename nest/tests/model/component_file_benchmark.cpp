// Opening a nest that places one part whose outline is a polygon of 100,000
// lines in the nesting program: the component file read with the nest and
// drawn, once, in a fresh process; its time and memory are printed
// (large_nest.h, NestFileKindBenchmark). The command line is
// benchmark_program.h's; the input is an installation.
#include "nest/tests/bench/large_nest.h"

int main(int argc, char** argv) {
  return korv::testing::RunBenchmarkProgram(argc, argv,
                                            korv::testing::NestFileKindBenchmark({
                                                .what = "component",
                                                .counted = "outline lines",
                                                .shopCount = 100000,
                                                .smokeCount = 5000,
                                                .make = korv::testing::WriteLargeComponentInstallation,
                                                .file = korv::testing::PartFile,
                                            }));
}
