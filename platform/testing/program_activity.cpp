#include "platform/testing/program_activity.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

namespace korv::testing {
namespace {

struct Stat {
  char state = '?';
  pid_t parent = 0;
  long long ticks = 0;
};

// The state, parent and user and system time (in clock ticks) of a process,
// from /proc/PID/stat; false once it is gone. The command name in
// parentheses may hold spaces: the fields are counted from its closing one.
bool ReadStat(pid_t pid, Stat& stat) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return false;
  const auto close = line.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(line.substr(close + 1));
  std::string skipped;
  // After the name: state (3), parent (4), ... utime (14), stime (15).
  fields >> stat.state >> stat.parent;
  for (int i = 5; i <= 13; ++i) fields >> skipped;
  long long user = 0;
  long long system = 0;
  fields >> user >> system;
  stat.ticks = user + system;
  return static_cast<bool>(fields);
}

// Every process of the machine that still runs, by id.
std::map<pid_t, Stat> AllProcesses() {
  std::map<pid_t, Stat> all;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    Stat stat;
    if (ReadStat(pid, stat) && stat.state != 'Z' && stat.state != 'X') all[pid] = stat;
  }
  return all;
}

}  // namespace

ProgramActivity::ProgramActivity(std::function<std::vector<pid_t>()> programs) : programs_(std::move(programs)) {}

ProgramActivity::ProgramActivity(pid_t pid) : programs_([pid] { return std::vector<pid_t>{pid}; }) {}

void ProgramActivity::Look() {
  const std::map<pid_t, Stat> all = AllProcesses();
  // The programs and, level by level, the processes they started.
  std::set<pid_t> tree;
  for (pid_t program : programs_()) {
    if (all.count(program) != 0) tree.insert(program);
  }
  for (bool grown = true; grown;) {
    grown = false;
    for (const auto& [pid, stat] : all) {
      if (tree.count(stat.parent) != 0 && tree.insert(pid).second) grown = true;
    }
  }
  std::map<pid_t, Seen> now;
  bool working = lastWork_ == Clock::time_point{};
  for (pid_t pid : tree) {
    const Stat& stat = all.at(pid);
    const auto before = seen_.find(pid);
    working = working || before == seen_.end() || stat.ticks > before->second.ticks || stat.state == 'R' ||
              stat.state == 'D';
    now[pid] = Seen{stat.state, stat.ticks};
  }
  seen_ = std::move(now);
  if (working) lastWork_ = Clock::now();
}

ProgramActivity::Clock::duration ProgramActivity::IdleFor() const {
  return lastWork_ == Clock::time_point{} ? Clock::duration{} : Clock::now() - lastWork_;
}

namespace {

const char* StateName(char state) {
  switch (state) {
    case 'R':
      return "running or waiting for a processor";
    case 'S':
      return "sleeping";
    case 'D':
      return "waiting for the disk";
    case 'T':
      return "stopped";
    case 't':
      return "stopped by a debugger";
    default:
      return "";
  }
}

}  // namespace

std::string ProgramActivity::Describe() const {
  static const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
  std::string text;
  for (const auto& [pid, seen] : seen_) {
    char line[160];
    std::snprintf(line, sizeof line, "process %d: state %c (%s), %.2f s of processor time\n", static_cast<int>(pid),
                  seen.state, StateName(seen.state), static_cast<double>(seen.ticks) / ticksPerSecond);
    text += line;
  }
  const double idle = std::chrono::duration<double>(IdleFor()).count();
  char summary[96];
  std::snprintf(summary, sizeof summary, "last seen at work %.1f s ago\n", idle);
  return text + summary;
}

ProgramsWait WaitWhileProgramsWork(const std::function<bool()>& condition, ProgramActivity& activity,
                                   const ProgramsWaitLimits& limits) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto usual = start + std::chrono::milliseconds(limits.usualMs);
  const auto latest = start + std::chrono::milliseconds(std::max(limits.usualMs, limits.latestMs));
  constexpr auto kLookEvery = std::chrono::milliseconds(500);
  auto nextLook = start;
  std::optional<Clock::time_point> endedAt;
  for (;;) {
    if (condition()) return ProgramsWait::kMet;
    const auto now = Clock::now();
    if (now >= nextLook) {
      activity.Look();
      nextLook = now + kLookEvery;
    }
    if (now >= usual) {
      if (!activity.AnyRunning()) {
        // A program whose main thread has ended is a zombie while its
        // other threads still end, and its end can be collected only
        // then, which a busy machine takes a while over; what it did on
        // its way out (a file, its own end) is looked at until then.
        if (!endedAt) endedAt = now;
        if (now - *endedAt >= std::chrono::milliseconds(limits.idleMs)) return ProgramsWait::kEnded;
      } else {
        endedAt.reset();
        if (activity.IdleFor() >= std::chrono::milliseconds(limits.idleMs)) return ProgramsWait::kIdle;
        if (now >= latest) return ProgramsWait::kStillAtWork;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string DescribeProgramsWait(ProgramsWait end) {
  switch (end) {
    case ProgramsWait::kMet:
      return {};
    case ProgramsWait::kIdle:
      return "the programs are idle (no processor time, none waiting for a processor): hung, or waiting for what "
             "never came";
    case ProgramsWait::kEnded:
      return "the programs have ended";
    case ProgramsWait::kStillAtWork:
      return "the programs were still at work when the wait gave up: a busy loop, or a machine busier than any run "
             "should meet";
  }
  return {};
}

std::string WaitForProgramTo(pid_t pid, const std::function<bool()>& condition, const ProgramsWaitLimits& limits) {
  ProgramActivity activity(pid);
  const ProgramsWait end = WaitWhileProgramsWork(condition, activity, limits);
  if (end == ProgramsWait::kMet) return {};
  activity.Look();
  return DescribeProgramsWait(end) + "\n" + activity.Describe();
}

}  // namespace korv::testing
