#include "platform/testing/benchmark_program.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/fs/drive_map.h"
#include "platform/testing/processor_time.h"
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

namespace {

// The number after `key` in one of the process's /proc files, or -1.
std::int64_t ProcFigure(const char* file, std::string_view key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) == 0) return std::strtoll(line.c_str() + key.size(), nullptr, 10);
  }
  return -1;
}

std::int64_t PeakResidentBytes() { return ProcFigure("/proc/self/status", "VmHWM:") * 1024; }

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

#if defined(__SANITIZE_ADDRESS__)

}  // namespace
}  // namespace korv::testing

extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                              void (*freeHook)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* pointer);
}

namespace korv::testing {
namespace {

// With AddressSanitizer the process's resident memory holds the sanitizer's
// own as well: a guard zone around every allocation, freed memory kept
// aside for a while, the shadow of all of it. What the program itself
// holds is counted instead, from the sanitizer's allocation hooks: the
// bytes allocated and not yet freed since the gauge was made, and their
// largest figure.
std::atomic<std::int64_t> heldSince{0};
std::atomic<std::int64_t> mostHeldSince{0};

void Allocated(const volatile void*, std::size_t size) {
  const std::int64_t held = heldSince += static_cast<std::int64_t>(size);
  std::int64_t most = mostHeldSince.load();
  while (held > most && !mostHeldSince.compare_exchange_weak(most, held)) {
  }
}

void Freed(const volatile void* pointer) {
  heldSince -= static_cast<std::int64_t>(__sanitizer_get_allocated_size(pointer));
}

void StartCounting() {
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(Allocated, Freed) != 0;
  (void)installed;
  heldSince = 0;
  mostHeldSince = 0;
}

std::int64_t GrowthSinceStart(std::int64_t) { return mostHeldSince.load(); }

#else

// The process's peak resident memory ("5" sets it to what the process
// holds now), less what it held when counting started.
void StartCounting() {
  if (std::ofstream reset("/proc/self/clear_refs"); reset) reset << "5";
}

std::int64_t GrowthSinceStart(std::int64_t residentAtStart) { return PeakResidentBytes() - residentAtStart; }

#endif

}  // namespace

ReadGauge::ReadGauge() {
  StartCounting();
  resident_ = ProcFigure("/proc/self/status", "VmRSS:") * 1024;
  bytesRead_ = ProcessBytesRead();
  start_ = Now();
  processorStart_ = korv::testing::ProcessorSeconds();
}

double ReadGauge::Seconds() const { return Now() - start_; }
double ReadGauge::ProcessorSeconds() const { return korv::testing::ProcessorSeconds() - processorStart_; }
std::int64_t ReadGauge::BytesRead() const { return ProcessBytesRead() - bytesRead_; }
std::int64_t ReadGauge::PeakGrowth() const { return GrowthSinceStart(resident_); }

int ReportRead(const char* what, std::uintmax_t fileBytes, const ReadGauge& gauge) {
  const double seconds = gauge.Seconds();
  const std::int64_t growth = gauge.PeakGrowth();
  const double ratio = fileBytes > 0 ? static_cast<double>(growth) / static_cast<double>(fileBytes) : 0;
  const bool within = ratio <= kMemoryPerFileByte;
  std::fprintf(within ? stdout : stderr,
               "%s: %ju bytes in %.3f s (%.3f s of processor time), %lld bytes read, memory grew by %lld bytes "
               "(%.1f times the file%s), process peak %lld bytes\n",
               what, fileBytes, seconds, gauge.ProcessorSeconds(), static_cast<long long>(gauge.BytesRead()), static_cast<long long>(growth),
               ratio, within ? "" : ", above the bound", static_cast<long long>(PeakResidentBytes()));
  return within ? 0 : 1;
}

MeasuredRun RunMeasured(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  MeasuredRun run;
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const double start = Now();
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return run;
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return run;
  }
  run.seconds = Now() - start;
  run.ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.processorSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  // Linux counts it in KiB.
  run.peakResidentBytes = static_cast<std::int64_t>(usage.ru_maxrss) * 1024;
  return run;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

MeasuredRuns::MeasuredRuns(std::string name, std::filesystem::path program, std::vector<std::string> arguments)
    : name_(std::move(name)), program_(std::move(program)), arguments_(std::move(arguments)) {}

bool MeasuredRuns::Run() {
  // What this process printed comes before what the run prints.
  std::fflush(stdout);
  const MeasuredRun run = RunMeasured(program_, arguments_);
  if (!run.ended) {
    std::string command = program_.string();
    for (const std::string& argument : arguments_) command += " " + argument;
    std::fprintf(stderr, "%s failed\n", command.c_str());
    return false;
  }
  seconds_.push_back(run.seconds);
  processorSeconds_.push_back(run.processorSeconds);
  peakResidentBytes_ = std::max(peakResidentBytes_, run.peakResidentBytes);
  std::printf("  %-8s %.3f s, %.3f s of processor time, peak %.1f MiB\n", name_.c_str(), run.seconds,
              run.processorSeconds, static_cast<double>(run.peakResidentBytes) / (1 << 20));
  return true;
}

void MeasuredRuns::PrintSummary() const {
  const double fastest = seconds_.empty() ? 0 : *std::min_element(seconds_.begin(), seconds_.end());
  std::printf("%-8s median %.3f s (fastest %.3f s), %.3f s of processor time, peak %.1f MiB\n", name_.c_str(),
              MedianSeconds(), fastest, MedianProcessorSeconds(), static_cast<double>(peakResidentBytes_) / (1 << 20));
}

int RunCompareCommand(int argc, char** argv,
                      const std::function<std::filesystem::path(const std::filesystem::path& folder)>& writeSmoke,
                      const std::function<int(const std::filesystem::path& input, int runs)>& compare) {
  if (argc == 3 && std::string_view(argv[2]) == "smoke") {
    TempDir folder;
    const std::filesystem::path input = writeSmoke(folder.path());
    if (input.empty()) {
      std::fprintf(stderr, "cannot write the smoke run's input\n");
      return 1;
    }
    return compare(input, 1);
  }
  const long runs = argc == 4 ? ParseCount(argv[3]) : 5;
  if ((argc != 3 && argc != 4) || runs <= 0) {
    std::fprintf(stderr, "usage: %s compare PATH [RUNS]\n       %s compare smoke\n", argv[0], argv[0]);
    return 2;
  }
  return compare(argv[2], static_cast<int>(runs));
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
