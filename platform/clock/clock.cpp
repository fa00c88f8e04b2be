#include "platform/clock/clock.h"

#include <chrono>

#include "platform/clock/calendar.h"

namespace korv {
namespace {

TestClock* installed = nullptr;
// What the host's steady clock has been moved on by test clocks that went
// after being stepped beyond it.
std::int64_t hostSkewMs = 0;

std::int64_t HostSteadyMs() { return RealSteadyMs() + hostSkewMs; }

LocalDateTime HostLocalNow() {
  using namespace std::chrono;
  const std::int64_t ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  LocalDateTime t = LocalFromEpoch(ms / 1000);
  t.millisecond = static_cast<int>(ms % 1000);
  return t;
}

}  // namespace

std::int64_t RealSteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t SteadyNowMs() { return installed ? installed->SteadyMs() : HostSteadyMs(); }

LocalDateTime LocalNow() { return installed ? installed->Local() : HostLocalNow(); }

bool ClockIsStepped() { return installed && installed->Stepped(); }

TestClock* SteppedTestClock() { return ClockIsStepped() ? installed : nullptr; }

TestClock::TestClock(const LocalDateTime& start, Pace pace) : previous_(installed), pace_(pace) {
  const std::int64_t now = SteadyNowMs();
  steady_ = pace == Pace::kStepped ? now : now - RealSteadyMs();
  localMs_ = CalendarMs(start);
  localAtSteady_ = now;
  installed = this;
}

TestClock::TestClock() : TestClock(LocalNow()) {}

TestClock::~TestClock() {
  const std::int64_t reached = SteadyMs();
  installed = previous_;
  if (previous_) {
    previous_->CatchUp(reached);
  } else if (reached > HostSteadyMs()) {
    hostSkewMs += reached - HostSteadyMs();
  }
}

void TestClock::CatchUp(std::int64_t steadyMs) {
  const std::int64_t behind = steadyMs - SteadyMs();
  if (behind > 0) Advance(behind);
}

void TestClock::Advance(std::int64_t ms) {
  if (ms > 0) steady_ += ms;
}

void TestClock::SetLocal(const LocalDateTime& time) {
  localMs_ = CalendarMs(time);
  localAtSteady_ = SteadyMs();
}

std::int64_t TestClock::SteadyMs() const { return pace_ == Pace::kStepped ? steady_ : RealSteadyMs() + steady_; }

LocalDateTime TestClock::Local() const { return FromCalendarMs(localMs_ + (SteadyMs() - localAtSteady_)); }

}  // namespace korv
