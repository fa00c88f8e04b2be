#pragma once
// The command line every benchmark program shares. A benchmark does its
// work once, the way a user meets it: the program starts, reads an input of
// the size a shop has, does the work and ends. It is timed from outside, a
// whole process at a time (wall and CPU time, peak memory), so start-up,
// the first touch of every page and a cold allocator are counted; a loop
// inside one warm process would measure none of them.
//
//   NAME make PATH [COUNT]  writes the input: COUNT items, the shop's size
//                           when COUNT is left out
//   NAME PATH               does the work once on the input and prints one
//                           line saying what it did
//   NAME smoke              writes a small input into a temporary folder,
//                           does the work once on it and removes the folder
//                           (CTest's run: it must run and end; nothing is
//                           timed)
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace korv::testing {

struct BenchmarkProgram {
  const char* inputName;  // the input's name in the smoke run's folder
  const char* counted;    // what COUNT counts, for the usage text
  long shopCount;         // the size of a shop's input
  long smokeCount;        // the smoke run's small input
  // Writes the input of that many items; false when it cannot.
  std::function<bool(const std::filesystem::path& path, long count)> make;
  // Does the work once; the program's exit status.
  std::function<int(const std::filesystem::path& path)> work;
};

// Runs the program by its command line; the exit status of main.
int RunBenchmarkProgram(int argc, char** argv, const BenchmarkProgram& program);

// One run of a program measured from outside, a whole process at a time,
// as a benchmark set side by side with a peer measures both: its wall time,
// the processor time it had (user and system) and its peak resident
// memory, as the system counted them for it.
struct MeasuredRun {
  bool ended = false;  // started, and ended with exit status 0
  double seconds = 0;
  double processorSeconds = 0;
  std::int64_t peakResidentBytes = 0;
};
// Starts `program` (without a shell) with `arguments` and waits for it.
MeasuredRun RunMeasured(const std::filesystem::path& program, const std::vector<std::string>& arguments);

// The median of a benchmark's figures (empty: 0).
double Median(std::vector<double> values);

// The runs of one program, each measured by RunMeasured with the same
// arguments, for a benchmark that sets it beside a peer: one line per run
// and a summary of their medians.
class MeasuredRuns {
 public:
  MeasuredRuns(std::string name, std::filesystem::path program, std::vector<std::string> arguments);
  // Runs the program once; false, said on standard error, when it failed.
  bool Run();
  // The name, the median and fastest wall times, the median processor time
  // and the highest peak.
  void PrintSummary() const;
  double MedianSeconds() const { return Median(seconds_); }
  double MedianProcessorSeconds() const { return Median(processorSeconds_); }

 private:
  std::string name_;
  std::filesystem::path program_;
  std::vector<std::string> arguments_;
  std::vector<double> seconds_;
  std::vector<double> processorSeconds_;
  std::int64_t peakResidentBytes_ = 0;
};

// The command line of a benchmark set beside a peer:
//
//   NAME compare PATH [RUNS]  `compare` with PATH and RUNS (5 when left out)
//   NAME compare smoke        `compare` once on the small input `writeSmoke`
//                             writes into a temporary folder (it returns the
//                             input's path, empty when it cannot)
//
// argv[1] is "compare"; the exit status of main.
int RunCompareCommand(int argc, char** argv,
                      const std::function<std::filesystem::path(const std::filesystem::path& folder)>& writeSmoke,
                      const std::function<int(const std::filesystem::path& input, int runs)>& compare);

// For a benchmark whose input is an installation: the demo installation
// copied into `folder` (made here), its drive map naming the folder's
// drive C; false when it cannot be written. UseInstallation points this
// process at it (the programs find its Windows directory).
bool CopyDemoInstallation(const std::filesystem::path& folder);
void UseInstallation(const std::filesystem::path& folder);

// What reading a file takes, measured inside the benchmark's own process
// from the moment the gauge is made: the wall time, the bytes the process
// read through the system (so a file read twice shows), and how far the
// memory it holds rose at its peak over what it held then: its resident
// memory (the process's peak is reset to its present figure when the gauge
// is made, so what the program's start took before does not count), or in
// a build with AddressSanitizer, whose own guard zones, kept-aside freed
// memory and shadow would swell that figure, the heap bytes it allocated
// and did not free.
class ReadGauge {
 public:
  ReadGauge();
  double Seconds() const;
  // The processor time the process had meanwhile, user and system: on a
  // busy machine the wall time says more about the machine than the work.
  double ProcessorSeconds() const;
  std::int64_t BytesRead() const;
  std::int64_t PeakGrowth() const;

 private:
  double start_;
  double processorStart_;
  std::int64_t bytesRead_;
  std::int64_t resident_;
};

// The memory a reader may take for a file: this many times the file's size.
inline constexpr double kMemoryPerFileByte = 10;

// Prints one line: what was read, the file's size, the wall and processor
// times, the bytes read and the memory growth with its ratio to the file,
// and the process's peak. 0 when the growth is within the bound; else 1, with the line on
// standard error.
int ReportRead(const char* what, std::uintmax_t fileBytes, const ReadGauge& gauge);

}  // namespace korv::testing
