#pragma once
// The local date and time the server stamps jobs, logs and time-outs with.
// The loop clock counts on from a given moment with the event loop's own
// milliseconds, so a test that steps the loop's clock steps the time of day
// with it.
#include <cstdint>

#include "platform/events/event_loop.h"
#include "platform/forms/runtime/local_date_time.h"

namespace korv {

class DncClock {
 public:
  virtual ~DncClock() = default;
  virtual LocalDateTime Now() const = 0;
  // Seconds since midnight, as the port timers count.
  float SecondsOfDay() const;
};

class SystemClock : public DncClock {
 public:
  LocalDateTime Now() const override;
};

class LoopClock : public DncClock {
 public:
  LoopClock(const EventLoop& loop, const LocalDateTime& start);
  LocalDateTime Now() const override;

 private:
  const EventLoop& loop_;
  std::int64_t startEpochMs_;
  std::int64_t startLoopMs_;
};

}  // namespace korv
