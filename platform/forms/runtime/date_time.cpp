#include "platform/forms/runtime/date_time.h"

#include <chrono>
#include <ctime>

#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

// The wall clock a test set: the time and the moment it counts from.
struct WallClockState {
  bool set = false;
  std::int64_t epochMs = 0;  // local time as milliseconds since 1970 (no zone)
};

WallClockState& Clock() {
  static WallClockState state;
  return state;
}

std::int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int* y, int* m, int* d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t year = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(year + (*m <= 2));
}

std::int64_t ToMs(const LocalDateTime& t) {
  std::int64_t days = DaysFromCivil(t.year, t.month, t.day);
  return ((days * 24 + t.hour) * 60 + t.minute) * 60000 + t.second * 1000 + t.millisecond;
}

LocalDateTime FromMs(std::int64_t ms) {
  std::int64_t days = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
  std::int64_t rest = ms - days * 86400000;
  LocalDateTime t;
  CivilFromDays(days, &t.year, &t.month, &t.day);
  t.hour = static_cast<int>(rest / 3600000);
  t.minute = static_cast<int>(rest / 60000 % 60);
  t.second = static_cast<int>(rest / 1000 % 60);
  t.millisecond = static_cast<int>(rest % 1000);
  return t;
}

std::string Two(int v) { return FormatC("%02d", v % 100); }

}  // namespace

LocalDateTime LocalFromEpoch(std::int64_t secondsSinceEpoch) {
  std::time_t seconds = static_cast<std::time_t>(secondsSinceEpoch);
  std::tm local{};
  localtime_r(&seconds, &local);
  LocalDateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  return t;
}

LocalDateTime Now() {
  if (Clock().set) return FromMs(Clock().epochMs);
  using namespace std::chrono;
  auto now = system_clock::now();
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
  LocalDateTime t = LocalFromEpoch(ms / 1000);
  t.millisecond = static_cast<int>(ms % 1000);
  return t;
}

double SecondsSinceMidnight() {
  LocalDateTime t = Now();
  return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.millisecond / 1000.0;
}

void SetWallClock(const LocalDateTime& time) {
  Clock().set = true;
  Clock().epochMs = ToMs(time);
}

void AdvanceWallClock(std::int64_t milliseconds) {
  if (Clock().set) Clock().epochMs += milliseconds;
}

void UseSystemWallClock() { Clock().set = false; }
bool WallClockIsSet() { return Clock().set; }

std::string FormatDateTime(const LocalDateTime& time, std::string_view picture) {
  std::string out;
  bool afterHour = false;
  std::size_t i = 0;
  auto run = [&](char c) {
    std::size_t n = 0;
    while (i + n < picture.size() && LowerAsciiChar(picture[i + n]) == c) ++n;
    return n;
  };
  while (i < picture.size()) {
    char c = picture[i];
    char lower = LowerAsciiChar(c);
    std::size_t n = (lower >= 'a' && lower <= 'z') ? run(lower) : 0;
    if (lower == 'y' && n >= 4) {
      out += FormatC("%04d", time.year);
      i += 4;
    } else if (lower == 'y' && n >= 2) {
      out += Two(time.year);
      i += 2;
    } else if (lower == 'd' && n >= 2) {
      out += Two(time.day);
      i += 2;
    } else if (lower == 'h' && n >= 2) {
      out += Two(time.hour);
      afterHour = true;
      i += 2;
    } else if (lower == 'n' && n >= 2) {
      out += Two(time.minute);
      i += 2;
    } else if (lower == 'm' && n >= 2) {
      // Minutes right after an hour; a month anywhere else. The job stamp
      // picture tells them apart by case instead (JobStamp).
      out += afterHour ? Two(time.minute) : Two(time.month);
      afterHour = false;
      i += 2;
    } else if (lower == 's' && n >= 2) {
      out += Two(time.second);
      i += 2;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

std::string JobStamp(const LocalDateTime& t) {
  return Two(t.year) + Two(t.month) + Two(t.day) + Two(t.hour) + Two(t.minute) + Two(t.second);
}

std::string ShortDate(const LocalDateTime& t) { return FormatC("%02d/%02d/%04d", t.day, t.month, t.year); }

std::string GeneralDate(const LocalDateTime& t) {
  return ShortDate(t) + FormatC(" %02d:%02d:%02d", t.hour, t.minute, t.second);
}

}  // namespace korv
