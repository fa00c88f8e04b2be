// The libFuzzer entry of every target: the environment variable
// KORV_FUZZ_TARGET names the one to run; set to --list, the program prints
// every target's name, one a line, and ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/fuzz_targets.h"

namespace {

const korv::fuzz::FuzzTarget* chosen = nullptr;

void PrintTargets(std::FILE* out) {
  for (const korv::fuzz::FuzzTarget& target : korv::fuzz::AllFuzzTargets()) std::fprintf(out, "%s\n", target.name.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* name = std::getenv("KORV_FUZZ_TARGET");
  const std::string_view wanted = name != nullptr ? name : "";
  if (wanted == "--list") {
    PrintTargets(stdout);
    std::exit(0);
  }
  chosen = korv::fuzz::FindFuzzTarget(wanted);
  if (chosen == nullptr) {
    std::fprintf(stderr, "KORV_FUZZ_TARGET names none of the targets:\n");
    PrintTargets(stderr);
    std::exit(2);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  chosen->run(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
