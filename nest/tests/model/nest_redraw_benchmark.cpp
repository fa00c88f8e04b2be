// Opening a full plate in the nesting program: 2,000 placed parts (a plate
// with a hole, both led in) with their cutting-order numbers and the
// cutting direction of every element, read from the nest file and drawn in
// the main window by the program's start-up, once, in a fresh process. The
// command line is benchmark_program.h's; the input is an installation
// (large_nest.h).
#include <cstdio>

#include "nest/tests/bench/large_nest.h"
#include "platform/testing/benchmark_program.h"

int main(int argc, char** argv) {
  return korv::testing::RunBenchmarkProgram(argc, argv, korv::testing::LargeNestBenchmark([](auto& program) {
    std::printf("%ld parts drawn\n", korv::testing::PlacedParts(program.Nest()));
    return 0;
  }));
}
