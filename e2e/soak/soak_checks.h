#pragma once
// The checks at the end of a soak and the report they make: every download
// byte for byte, counted and stamped once for each request in the job
// queue file and logged as sent; every upload stored byte for byte and
// logged, or refused with EOT and a log line; every post queued for its
// machine; every save kept. Each loss is told with its time, what the
// machine sent, what arrived, the machine's transfer before it and the log
// lines around it. Answers later than 5 s are told with the machine's load,
// not counted lost: a request a machine gave up on is a loss all the same.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "e2e/soak/site_view.h"
#include "e2e/soak/soak_machine.h"
#include "e2e/soak/soak_records.h"

namespace korv::soak {

struct SoakResults {
  std::uint64_t seed = 0;
  double minutes = 0;
  std::int64_t wallStartMs = 0;
  std::vector<MachineRun> machines;
  std::vector<PostRecord> posts;
  std::vector<SaveRecord> saves;
  // The DNC server's transaction log and the job queues at the end.
  std::string log;
  std::map<std::string, std::vector<QueuedJob>> queues;
  // A program of the site that ended otherwise than it should have.
  std::vector<std::string> programTrouble;
  // What the programs wrote to their standard error, told short.
  std::vector<std::string> programOutput;
  // A program that hung: its hang file, and what it holds (what it was
  // doing, then the stacks of its threads).
  std::vector<std::pair<std::filesystem::path, std::string>> hangs;
};

// One line of the transaction log: its time (local, as seconds since the
// epoch), the port it names (0 for the server's own lines, -1 for another
// writer's) and its message.
struct LogLine {
  std::int64_t wallSeconds = 0;
  int port = -1;
  std::string message;
  std::string text;  // the whole line
};
std::vector<LogLine> ParseTransactionLog(const std::string& log);

// The report, and how many losses it names (0: nothing lost).
int CheckSoak(const SoakResults& results, std::string& report);

}  // namespace korv::soak
