#pragma once
// EventLoop on poll(2), on the process's clock (platform/clock). While a
// test has a stepped clock installed, timers fire only when the test steps
// the clock through them (AdvanceClock), so no test sleeps to let time
// pass; the loop still waits for real descriptors.
#include <map>
#include <memory>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/events/event_loop.h"

namespace korv {

// The IoEvent bits asked for as poll(2) events, and poll(2)'s answer as
// IoEvent bits (an error or an invalid descriptor reads as a hang-up).
short PollBits(unsigned events);
unsigned IoBits(short revents);

class PollLoop : public EventLoop {
 public:
  PollLoop();
  ~PollLoop() override;
  PollLoop(const PollLoop&) = delete;
  PollLoop& operator=(const PollLoop&) = delete;

  WatchId AddWatch(int fd, unsigned events, std::function<void(unsigned)> onReady) override;
  void SetWatchEvents(WatchId watch, unsigned events) override;
  void RemoveWatch(WatchId watch) override;
  TimerId AddTimer(int intervalMs, bool repeat, std::function<void()> onTimer) override;
  void RemoveTimer(TimerId timer) override;
  void RunSoon(std::function<void()> task) override;
  std::int64_t NowMs() const override;
  void ProcessPendingEvents() override { RunOnce(0); }

  // Runs the tasks RunSoon queued before the call, on any clock; waits up
  // to `maxWaitMs` (-1: without limit; not at all after a task) for a
  // descriptor, or, on a clock that runs, for the next timer; then runs
  // what is ready. Returns the number of callbacks and tasks run.
  int RunOnce(int maxWaitMs);
  // Runs until `done` answers true or `maxWaitMs` of real time have passed
  // without it; true when `done` was reached.
  bool RunUntil(const std::function<bool()>& done, int maxWaitMs);
  // Stepped test clock only: moves the clock on and fires every timer that
  // falls due on the way, in order.
  void AdvanceClock(std::int64_t ms);

 private:
  struct Watch {
    int fd;
    unsigned events;
    std::shared_ptr<std::function<void(unsigned)>> onReady;
  };
  struct Timer {
    std::int64_t due;
    int interval;
    bool repeat;
    std::shared_ptr<std::function<void()>> onTimer;
  };
  int FireDueTimers(std::int64_t now);
  int RunQueuedTasks();

  std::uint64_t nextId_ = 1;
  std::map<WatchId, Watch> watches_;
  std::map<TimerId, Timer> timers_;
  std::vector<std::function<void()>> soon_;
};

}  // namespace korv
