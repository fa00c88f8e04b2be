/*
 * Reads the clock once, so all six fields belong to one moment.
 */
#include "platform/win/local_time.h"

#include "platform/clock/clock.h"

namespace korv {

LocalTime GetLocalTime() {
  const LocalDateTime now = LocalNow();
  return {now.year, now.month, now.day, now.hour, now.minute, now.second};
}

}  // namespace korv
