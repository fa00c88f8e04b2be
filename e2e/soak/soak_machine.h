#pragma once
// One Burny control of the soak's shop, run on a thread of the conductor:
// between transfers it waits 0.3 to 1.5 s, then asks for a job of its
// queue (two times in three, when the queue holds any) or sends a program
// up, as an operator at the machine does all shift. Every transfer is
// kept with what was sent, what arrived and when.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "e2e/soak/burny_tcp_control.h"
#include "e2e/soak/soak_records.h"

namespace korv::soak {

class SiteView;

// The soak's time: seconds since it began, and the wall clock then.
struct SoakClock {
  SteadyClock::time_point start = SteadyClock::now();
  std::int64_t wallStartMs = WallNowMs();
  double Seconds(SteadyClock::time_point t) const { return std::chrono::duration<double>(t - start).count(); }
  double Now() const { return Seconds(SteadyClock::now()); }
};

// What every machine has done so far, for the conductor's progress line.
struct SoakProgress {
  std::atomic<int> downloads{0};
  std::atomic<int> uploads{0};
  std::atomic<int> lost{0};
  std::atomic<long long> bytes{0};
};

struct MachineRun {
  int machine = 0;
  std::uint64_t seed = 0;
  std::vector<Transfer> transfers;
  // The server's connections coming and going, with their times.
  std::vector<std::string> events;
};

// Runs machine `run.machine` on `control` (connected to the server) until
// `end`; a transfer under way then is finished.
void RunMachine(BurnyTcpControl& control, SiteView& site, const SoakClock& clock, SteadyClock::time_point end,
                MachineRun& run, SoakProgress& progress);

}  // namespace korv::soak
