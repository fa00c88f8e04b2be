#include "platform/win/local_time.h"

#include <ctime>
#include <optional>

namespace korv {

namespace {

std::optional<LocalTime>& Fixed() {
  static std::optional<LocalTime> fixed;
  return fixed;
}

}  // namespace

LocalTime GetLocalTime() {
  if (Fixed()) return *Fixed();
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

void SetLocalTimeForTest(const LocalTime* moment) {
  if (moment == nullptr) {
    Fixed().reset();
  } else {
    Fixed() = *moment;
  }
}

}  // namespace korv
