// Loading a large word-address tape into the tape viewer's entities, once,
// in a fresh process: the file read and its dialect told from its lines,
// then every block parsed into lines and arcs (large_tape.h: 40,000 parts,
// about 10 MB). Converting such a tape is the filter program's own run, a
// fresh process already: time it on the same file. The command line is
// benchmark_program.h's.
#include <cstdio>

#include "platform/testing/benchmark_program.h"
#include "tapetools/tape/tape_loader.h"
#include "tapetools/tests/tape/large_tape.h"

namespace korv {
namespace {

int LoadTape(const std::filesystem::path& path) {
  TapeEntityList entities;
  TapeDisplaySwitches switches;
  const std::string dialect = LoadTapeFile(path.string(), entities, switches);
  std::printf("%zu entities of a %s tape\n", entities.size(), dialect.c_str());
  return entities.empty() ? 1 : 0;
}

}  // namespace
}  // namespace korv

int main(int argc, char** argv) {
  return korv::testing::RunBenchmarkProgram(argc, argv,
                                            {.inputName = "LARGE.TAP",
                                             .counted = "parts",
                                             .shopCount = korv::testing::kShopTapeParts,
                                             .smokeCount = 400,
                                             .make = korv::testing::WriteWordAddressTape,
                                             .work = korv::LoadTape});
}
