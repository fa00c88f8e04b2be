#pragma once
// What the programs a test started are doing, read from /proc: the
// scheduler's state of each of their processes (their own and those they
// started) and the processor time those used. A program still starting on
// a busy machine gains processor time or waits for a processor (state R);
// one that hangs waiting for what never comes gains none; a busy loop
// gains it without end. A wait for a program tells these apart by it.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace korv::testing {

class ProgramActivity {
 public:
  using Clock = std::chrono::steady_clock;

  // `programs` names the processes the test started and still runs,
  // asked again at every look: the set changes as the test goes on.
  explicit ProgramActivity(std::function<std::vector<pid_t>()> programs);
  // The one program `pid`, while it runs.
  explicit ProgramActivity(pid_t pid);

  // Reads the programs' processes again. They are at work when one of them
  // used processor time since the last look, waits for a processor or the
  // disk, or is new (a program just started another).
  void Look();
  // How long since the programs were last seen at work (from the first look
  // on); zero while they are.
  Clock::duration IdleFor() const;
  // Whether any process of the programs still runs.
  bool AnyRunning() const { return !seen_.empty(); }
  // Each process: its id, state and processor time, for a failure message.
  std::string Describe() const;

 private:
  struct Seen {
    char state = '?';
    long long ticks = 0;
  };
  std::function<std::vector<pid_t>()> programs_;
  std::map<pid_t, Seen> seen_;
  Clock::time_point lastWork_{};
};

// A wait for programs lasts its usual time on a machine that is not
// overloaded, and goes on past it while they are still at work (a machine
// at a load of 30 starts a sanitized program in minutes, not seconds). It
// gives up once they have been idle for `idleMs` or have all ended, or at
// the latest after `latestMs`: a busy loop is at work too.
struct ProgramsWaitLimits {
  int usualMs = 20000;
  int idleMs = 10000;
  int latestMs = 240000;
};

// How a wait for the programs ended.
enum class ProgramsWait { kMet, kIdle, kEnded, kStillAtWork };

// Waits for `condition`, something the programs `activity` watches are to
// bring about, within `limits`. Says why it ended.
ProgramsWait WaitWhileProgramsWork(const std::function<bool()>& condition, ProgramActivity& activity,
                                   const ProgramsWaitLimits& limits = {});

// Why a wait for the programs ended unmet, in words (empty when it was met).
std::string DescribeProgramsWait(ProgramsWait end);

// Waits for `condition`, which the program `pid` is to bring about (its
// window, a file, a line in its log), within `limits`. Empty when it came;
// otherwise why not, with what the program's processes are doing.
std::string WaitForProgramTo(pid_t pid, const std::function<bool()>& condition, const ProgramsWaitLimits& limits = {});

}  // namespace korv::testing
