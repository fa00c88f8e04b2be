// Tape bytes per second through the scheduler: sixteen machines download
// their own tape at once, on a stepped clock.
#include <benchmark/benchmark.h>

#include "dnc/tests/core/load_rig.h"

namespace korv::dnctest {
namespace {

void Sixteen(benchmark::State& state, LoadRig::Transport transport) {
  const size_t tapeBytes = static_cast<size_t>(state.range(0));
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    LoadRig rig(transport, tapeBytes);
    state.ResumeTiming();
    if (!rig.Run(10000000)) state.SkipWithError("not every machine got its tape");
    bytes += rig.TotalTapeBytes();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_SixteenTcpPorts(benchmark::State& state) { Sixteen(state, LoadRig::Transport::kTcp); }
void BM_SixteenMultiplexerChannels(benchmark::State& state) { Sixteen(state, LoadRig::Transport::kMultiplexer); }

BENCHMARK(BM_SixteenTcpPorts)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SixteenMultiplexerChannels)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korv::dnctest

BENCHMARK_MAIN();
