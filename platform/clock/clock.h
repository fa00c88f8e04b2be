#pragma once
// The process's one clock: the steady milliseconds that timers, time-outs
// and message times count, and the local date and time that stamps, logs,
// headings and printouts show. A program reads the host's clocks.
//
// A test installs a TestClock for its lifetime. A stepped one stands still
// until the test moves it on, so no test sleeps to let time pass and every
// time it reads is one it chose; its steady milliseconds and its local
// time move on together, as on a real clock. Event loops then fire timers
// only as the clock is stepped through them (PollLoop::AdvanceClock,
// FormDriver::StepClock). When the test clock goes, the clock that was
// there comes back, moved on to where the test clock got to, so time never
// runs backwards for timers set while it was installed.
#include <cstdint>

#include "platform/forms/runtime/local_date_time.h"

namespace korv {

// Monotonic milliseconds on the clock.
std::int64_t SteadyNowMs();
// The local date and time on the clock, to the millisecond.
LocalDateTime LocalNow();
// True while a stepped test clock is installed: time moves only when the
// test steps it, so a loop that waits for a timer would wait for ever.
bool ClockIsStepped();
// The host's monotonic milliseconds, whatever test clock is installed: for
// a wait that must end in real time (another process's lock, a child's
// time-out, a poll loop's deadline), which a stepped clock would never end.
std::int64_t RealSteadyMs();

class TestClock {
 public:
  enum class Pace {
    kStepped,  // moves only by Advance
    kRunning,  // runs with the host's steady clock, from the moment given
  };
  // Installs a clock whose local time is `start`, its steady milliseconds
  // going on from the reading of the clock it replaces.
  explicit TestClock(const LocalDateTime& start, Pace pace = Pace::kStepped);
  // Stands at the local time it was when installed.
  TestClock();
  ~TestClock();
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;

  // Moves the steady milliseconds and the local time on by `ms`.
  void Advance(std::int64_t ms);
  // Sets the local time; the steady milliseconds stay where they are.
  void SetLocal(const LocalDateTime& time);

  std::int64_t SteadyMs() const;
  LocalDateTime Local() const;
  bool Stepped() const { return pace_ == Pace::kStepped; }

 private:
  void CatchUp(std::int64_t steadyMs);

  TestClock* previous_;
  Pace pace_;
  // Stepped: the steady reading. Running: added to the host's steady
  // milliseconds.
  std::int64_t steady_ = 0;
  // The local time (calendar milliseconds) at the steady reading
  // `localAtSteady_`.
  std::int64_t localMs_ = 0;
  std::int64_t localAtSteady_ = 0;
};

// The stepped test clock installed now, or null: what a loop steps through
// its timers.
TestClock* SteppedTestClock();

}  // namespace korv
