// Throughput of loading a large word-address tape into entities, and of
// converting one to ESSI. The tapes are made at run time (about 10 MB each).
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "platform/text/c_locale.h"
#include "tapetools/filter/filter_job.h"
#include "tapetools/tape/tape_loader.h"

namespace korv {
namespace {

constexpr size_t kTapeBytes = 10 * 1024 * 1024;

// A cutting program of square parts with rounded corners, repeated until the
// tape holds kTapeBytes.
std::string MakeWordAddressTape(const char* firstLine) {
  std::string tape = std::string(firstLine) + "\r\n%\r\n";
  long n = 10;
  for (int part = 0; tape.size() < kTapeBytes; ++part) {
    double x = (part % 50) * 120.0;
    double y = (part / 50 % 50) * 120.0;
    tape += FormatC("N%ld G0 X%.3f Y%.3f\r\n", n += 10, x, y);
    tape += FormatC("N%ld M4\r\n", n += 10);
    tape += FormatC("N%ld G1 X%.3f Y%.3f\r\n", n += 10, x + 90, y);
    tape += FormatC("N%ld G3 X%.3f Y%.3f I%.3f J%.3f\r\n", n += 10, x + 100, y + 10, x + 90, y + 10);
    tape += FormatC("N%ld G1 X%.3f Y%.3f\r\n", n += 10, x + 100, y + 100);
    tape += FormatC("N%ld G1 X%.3f Y%.3f\r\n", n += 10, x, y + 100);
    tape += FormatC("N%ld G1 X%.3f Y%.3f\r\n", n += 10, x, y);
    tape += FormatC("N%ld M3\r\n", n += 10);
  }
  return tape + "%\r\n";
}

void BM_LoadWordAddressTape(benchmark::State& state) {
  const std::string tape = MakeWordAddressTape("N1 G71");
  size_t entities = 0;
  for (auto _ : state) {
    TapeEntityList list;
    TapeDisplaySwitches switches;
    std::string dialect = LoadTapeText(tape, list, switches);
    entities = list.size();
    benchmark::DoNotOptimize(dialect);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tape.size()));
  state.counters["entities"] = static_cast<double>(entities);
}
BENCHMARK(BM_LoadWordAddressTape)->Unit(benchmark::kMillisecond);

void BM_ConvertWordAddressToEssi(benchmark::State& state) {
  const std::string tape = MakeWordAddressTape("O1");
  for (auto _ : state) {
    FilterJob job;
    job.input = TextLineReader(tape);
    ConvertWordAddressToEssi(job);
    benchmark::DoNotOptimize(job.output);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tape.size()));
}
BENCHMARK(BM_ConvertWordAddressToEssi)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korv

BENCHMARK_MAIN();
