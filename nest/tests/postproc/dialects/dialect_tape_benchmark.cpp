// Post-processing a full plate in the nesting program, once, in a fresh
// process: the program opens the nest (2,000 parts, each a plate with a
// hole, both led in; large_nest.h) and Nest/Post Process writes its tape
// for the installation's machine, a Burny control, to the tape file only.
// The command line is benchmark_program.h's; the input is an installation.
#include <cstdio>
#include <filesystem>

#include "common/resource_ids/command_ids.h"
#include "nest/tests/bench/large_nest.h"
#include "nest/tests/postproc/tape_file_options.h"

namespace korv {
namespace {

// The tape files of the installation's production folder.
std::uintmax_t TapeBytes(const std::filesystem::path& folder) {
  std::uintmax_t bytes = 0;
  std::error_code ignored;
  for (const auto& entry :
       std::filesystem::directory_iterator(folder / "c" / "nest" / "user" / "prod" / "job1" / "tape", ignored)) {
    if (entry.path().filename().string().rfind("LARGE", 0) == 0) bytes += entry.file_size(ignored);
  }
  return bytes;
}

int PostProcess(testing::LargeNestProgram& program) {
  testing::ScriptTapeFileOnly();
  program.Command(kCommandPostProcess);
  std::printf("%ld parts, %ju tape bytes\n", testing::PlacedParts(program.Nest()), TapeBytes(program.Folder()));
  return 0;
}

}  // namespace
}  // namespace korv

int main(int argc, char** argv) {
  return korv::testing::RunBenchmarkProgram(argc, argv, korv::testing::LargeNestBenchmark(korv::PostProcess));
}
