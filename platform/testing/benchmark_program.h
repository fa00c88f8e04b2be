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
