// Listing a full tape directory, once, in a fresh process, as the job queue
// manager and the DNC server list one: every tape name in key order with its
// tape number, through the library's listing, printed one a line. The
// command line is benchmark_program.h's; PATH is the folder of the
// installation (tape_directory_input.h), a shop's tape folder 32,000 tapes.
#include <cstdio>
#include <cstring>
#include <vector>

#include "tapedir/avl_key_file.h"
#include "tapedir/avl_tape_names.h"
#include "tapedir/tests/benchmarks/tape_directory_input.h"

namespace korv {
namespace {

constexpr int32_t kMaxNames = 32767;

int ListOnce(const std::filesystem::path& root) {
  testing::UseTapeDirectory(root);
  std::vector<char> names(static_cast<size_t>(kMaxNames) * kAvlTapeNameField, '\0');
  std::vector<int32_t> numbers(kMaxNames, 0);
  int32_t error = -1;
  const int32_t count = GetAvlTapeNamesWith(ProcessAvlKeyEngine(), nullptr, &error, kMaxNames,
                                            testing::kBenchmarkDrive, testing::kBenchmarkDirectory, names.data(),
                                            numbers.data());
  const char* name = names.data();
  for (int32_t i = 0; i < count; ++i) {
    std::printf("%s|%d\n", name, numbers[static_cast<size_t>(i)]);
    name += std::strlen(name) + 1;
  }
  if (error != 0) std::fprintf(stderr, "listing failed: state %d\n", error);
  return error == 0 && count > 0 ? 0 : 1;
}

}  // namespace
}  // namespace korv

int main(int argc, char** argv) { return korv::testing::RunTapeDirectoryBenchmark(argc, argv, korv::ListOnce); }
