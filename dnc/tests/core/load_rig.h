#pragma once
// Sixteen machines downloading their own tape at once, for the load test
// and the scheduler benchmark: either 8 channels on each of the two
// multiplexer lines of a dual multi installation (pseudo-terminals, the rig
// plays both switches) or 16 machines on 127.0.0.1 that the server
// connects to. Every machine asks for its job with a Burny-shaped request
// and collects what comes until EOT.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dnc/core/dnc_server.h"
#include "dnc/tests/core/tcp_machine.h"
#include "platform/clock/clock.h"
#include "platform/events/poll_loop.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"

namespace korv::dnctest {

class LoadRig {
 public:
  enum class Transport { kMultiplexer, kTcp };
  static constexpr int kMachines = 16;

  // The installation's files below `root`: the configuration file in
  // root/windows, and on drive C (root/c) the data tree with the machines'
  // tapes (J0 .. J15, `tapeBytes` each) and the job queue file, whose queue
  // Burny holds `queueJobs` jobs in all, the machines' last.
  static bool WriteInstallation(const std::filesystem::path& root, size_t tapeBytes, long queueJobs);

  // A scratch installation of its own, on a clock the rig steps.
  LoadRig(Transport transport, size_t tapeBytes);
  // TCP machines served from the installation below `root` (its Windows
  // directory and drive map already written), on the system's clock.
  explicit LoadRig(const std::filesystem::path& root);
  ~LoadRig();

  // Sends every machine's request and runs the server until all tapes
  // are through (or `maxTicks` ticks passed). True when all finished.
  // `onTick` is called before each tick with its number.
  bool Run(long maxTicks, const std::function<void(long tick)>& onTick = {});
  // On the system's clock: machine k asks for its job; the server runs
  // until `done` answers true (true) or `maxMs` have passed (false).
  void Request(int k);
  bool ServeUntil(const std::function<bool()>& done, int maxMs);
  // Every machine has its tape and the server is idle again.
  bool AllServed() const;
  // Machine k has received something since its last request.
  bool HasData(int k) const { return !machines_[static_cast<size_t>(k)].received.empty(); }
  // Machine k forgets its tape, to ask again.
  void Forget(int k);
  // From machine k's request to the first byte it received.
  double FirstByteMs(int k) const;

  size_t ReceivedBytes(int k) const { return machines_[static_cast<size_t>(k)].received.size(); }
  std::filesystem::path JobQueuePath() const;
  // What machine k received (without its EOT), and its tape.
  const std::string& Received(int k) const { return machines_[static_cast<size_t>(k)].received; }
  const std::string& Tape(int k) const { return tapes_[static_cast<size_t>(k)]; }
  bool Finished(int k) const { return machines_[static_cast<size_t>(k)].done; }
  std::string JobQueueBytes() const;
  std::string LogBytes() const;
  DncServer& server() { return *server_; }
  size_t TotalTapeBytes() const;

 private:
  // On TCP the machine listens for the server; on a multiplexer line the
  // rig fills `received` from its channel.
  struct Machine : TcpMachine {
    int line = 0;          // multiplexer line
    int channel = 0;       // channel within its line
    bool done = false;
    std::chrono::steady_clock::time_point requested{};
  };
  void Start();
  void Pump(int waitMs);
  void ReadSwitch(int line);

  Transport transport_;
  std::optional<testing::ScratchInstall> scratch_;
  std::filesystem::path root_;
  std::filesystem::path windows_;
  // Stepped in a test; running in the benchmark, which waits on real
  // machines.
  std::optional<TestClock> clock_;
  PollLoop loop_;
  DncServerHost host_;
  std::unique_ptr<DncServer> server_;
  std::vector<Machine> machines_;
  std::vector<std::string> tapes_;
  int masters_[2] = {-1, -1};
  int selected_[2] = {0, 0};
  std::string pending_[2];
};

}  // namespace korv::dnctest
