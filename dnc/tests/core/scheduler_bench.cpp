// A DNC server serving a shop, in a fresh process: it starts on an
// installation whose job queue holds 10,000 jobs (reading its settings,
// opening its ports, connecting to sixteen machines on TCP). Each machine
// in turn asks for its tape alone and takes all of it (1 MB, looked up in
// the queue, stamped there and sent); then all sixteen ask at once and the
// program ends once each has the first bytes of its tape (the whole tapes
// of many machines at once are the download benchmark's, against the
// server program). It prints how long the machines waited from their
// request to the first byte, alone and all at once, and how fast the lone
// tapes went out. The command line is benchmark_program.h's; PATH is the
// folder of the installation.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "dnc/tests/core/load_rig.h"
#include "platform/fs/drive_map.h"
#include "platform/testing/benchmark_program.h"

namespace korv::dnctest {
namespace {

// A shop's tapes are 1 MB; a smaller queue (the smoke run's) has tapes of a
// hundred bytes a job.
bool MakeSite(const std::filesystem::path& root, long jobs) {
  const size_t tapeBytes = std::min<size_t>(1 << 20, static_cast<size_t>(jobs) * 100);
  if (!LoadRig::WriteInstallation(root, tapeBytes, jobs)) return false;
  testing::WriteFileBytes(root / "windows" / kDriveMapFileName,
                          "C:=" + std::filesystem::absolute(root / "c").string() + "\n");
  return true;
}

struct Spread {
  double median = 0, slowest = 0;
};

Spread SpreadOf(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back()};
}

int Serve(const std::filesystem::path& root) {
  constexpr int kLimitMs = 120000;
  LoadRig rig(root);
  std::vector<double> alone, together;
  size_t bytes = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < LoadRig::kMachines; ++k) {
    rig.Request(k);
    if (!rig.ServeUntil([&] { return rig.Finished(k) && rig.server().state().ActiveCount == 0; }, kLimitMs) ||
        rig.Received(k) != rig.Tape(k)) {
      std::fprintf(stderr, "machine %d did not get its tape (%zu bytes of %zu)\n", k, rig.Received(k).size(),
                   rig.Tape(k).size());
      return 1;
    }
    alone.push_back(rig.FirstByteMs(k));
    bytes += rig.Tape(k).size();
  }
  const double aloneMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  for (int k = 0; k < LoadRig::kMachines; ++k) {
    rig.Forget(k);
    rig.Request(k);
  }
  auto allStarted = [&] {
    for (int k = 0; k < LoadRig::kMachines; ++k) {
      if (!rig.HasData(k)) return false;
    }
    return true;
  };
  if (!rig.ServeUntil(allStarted, kLimitMs)) {
    std::fprintf(stderr, "not every machine got the start of its tape\n");
    return 1;
  }
  for (int k = 0; k < LoadRig::kMachines; ++k) together.push_back(rig.FirstByteMs(k));
  const Spread a = SpreadOf(alone), t = SpreadOf(together);
  std::printf(
      "first tape byte after a request: alone %.2f ms (median) to %.2f ms, sixteen at once %.1f ms to %.1f ms; "
      "%.1f MB sent alone in %.0f ms\n",
      a.median, a.slowest, t.median, t.slowest, static_cast<double>(bytes) / 1e6, aloneMs);
  return 0;
}

}  // namespace
}  // namespace korv::dnctest

int main(int argc, char** argv) {
  return korv::testing::RunBenchmarkProgram(argc, argv,
                                            {.inputName = "site",
                                             .counted = "jobs",
                                             .shopCount = 10000,
                                             .smokeCount = 100,
                                             .make = korv::dnctest::MakeSite,
                                             .work = korv::dnctest::Serve});
}
