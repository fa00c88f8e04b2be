/*
 * Sums the local clock's fields into a float, whose steps reach 1/128 second after 18:12:16.
 */
#include "dnc/core/seconds_of_day.h"

#include "platform/clock/clock.h"

namespace korv {

float SecondsOfDay() {
  const LocalDateTime t = LocalNow();
  return static_cast<float>(t.hour * 3600 + t.minute * 60 + t.second) + static_cast<float>(t.millisecond) / 1000.0f;
}

}  // namespace korv
