#include "platform/testing/benchmark_program.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <system_error>

#include "platform/fs/drive_map.h"
#include "platform/testing/test_files.h"

namespace korv::testing {

namespace {

int Usage(const char* name, const BenchmarkProgram& program) {
  std::fprintf(stderr,
               "usage: %s make PATH [COUNT]   writes an input of COUNT %s (default %ld)\n"
               "       %s PATH                does the work once on it\n"
               "       %s smoke               both, on a small input in a temporary folder\n",
               name, program.counted, program.shopCount, name, name);
  return 2;
}

// A whole number above 0, or 0.
long ParseCount(const char* text) {
  char* end = nullptr;
  const long count = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && count > 0 ? count : 0;
}

// A fresh folder of its own under the system's temporary folder.
std::filesystem::path MakeSmokeFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korv-benchmark-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

int MakeInput(const BenchmarkProgram& program, const std::filesystem::path& path, long count) {
  try {
    if (program.make(path, count)) return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
  }
  std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
  return 1;
}

int DoWork(const BenchmarkProgram& program, const std::filesystem::path& path) {
  try {
    return program.work(path);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s: %s\n", path.string().c_str(), failure.what());
    return 1;
  }
}

}  // namespace

int RunBenchmarkProgram(int argc, char** argv, const BenchmarkProgram& program) {
  const char* name = argc > 0 ? argv[0] : "benchmark";
  const std::string first = argc > 1 ? argv[1] : "";
  if (first == "make" && (argc == 3 || argc == 4)) {
    const long count = argc == 4 ? ParseCount(argv[3]) : program.shopCount;
    if (count == 0) return Usage(name, program);
    return MakeInput(program, argv[2], count);
  }
  if (first == "smoke" && argc == 2) {
    const std::filesystem::path folder = MakeSmokeFolder();
    if (folder.empty()) {
      std::fprintf(stderr, "cannot make a temporary folder\n");
      return 1;
    }
    int status = MakeInput(program, folder / program.inputName, program.smokeCount);
    if (status == 0) status = DoWork(program, folder / program.inputName);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
  }
  if (argc == 2 && !first.empty() && first != "make" && first != "smoke") return DoWork(program, first);
  return Usage(name, program);
}

bool CopyDemoInstallation(const std::filesystem::path& folder) {
  std::error_code failed;
  std::filesystem::create_directories(folder, failed);
  if (!failed) std::filesystem::copy(TestDataPath("demo"), folder, std::filesystem::copy_options::recursive, failed);
  if (failed) return false;
  WriteFileBytes(folder / "windows" / kDriveMapFileName, "C:=" + std::filesystem::absolute(folder / "c").string() + "\n");
  return true;
}

void UseInstallation(const std::filesystem::path& folder) {
  setenv("KORVALINE_WINDIR", std::filesystem::absolute(folder / "windows").c_str(), 1);
}

}  // namespace korv::testing
