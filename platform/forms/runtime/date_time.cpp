/*
 * Takes the local time from the process's clock and turns LocalDateTime records into text.
 * FormatDateTime walks a picture from left to right and replaces runs of code letters, while the
 * other writers have fixed layouts. The text writers work only on the record they are given, so
 * texts made from one record agree with each other.
 */
#include "platform/forms/runtime/date_time.h"

#include "platform/clock/clock.h"
#include "platform/text/ansi_case.h"
#include "platform/text/c_locale.h"

namespace korv {

namespace {

// The remainder cuts a year to its last two digits, so 2024 gives "24".
std::string Two(int v) { return FormatC("%02d", v % 100); }

}  // namespace

LocalDateTime Now() { return LocalNow(); }

double SecondsSinceMidnight() {
  // One reading supplies all the fields; separate readings could straddle a change of minute.
  LocalDateTime t = Now();
  return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.millisecond / 1000.0;
}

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
    // Letters count in either case, and n stays 0 for other characters, which are then copied.
    std::size_t n = (lower >= 'a' && lower <= 'z') ? run(lower) : 0;
    // Tested before the two-letter year, which would otherwise write "yyyy" as the short year
    // twice.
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
      // Cleared after one use: in "hh:mm dd/mm" the first "mm" gives the minutes, the second the
      // month.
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
