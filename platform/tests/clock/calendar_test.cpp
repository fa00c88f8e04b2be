/*
 * Checks the conversion between calendar fields and milliseconds in both directions, and the
 * breaking of a host time into local fields. The first test works without a time zone; the second
 * sets one for the whole process and puts the old one back.
 */
#include "platform/clock/calendar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace korv {
namespace {

TEST(CalendarTest, LocalTimesAndCalendarMillisecondsConvertBothWays) {
  struct Case {
    LocalDateTime time;
    std::int64_t ms;
  } cases[] = {
      {{1970, 1, 1, 0, 0, 0, 0}, 0},
      {{1969, 12, 31, 23, 59, 59, 999}, -1},
      {{2000, 2, 29, 12, 0, 0, 0}, 951825600000},  // a leap day of a century divisible by 400
      {{2000, 3, 1, 0, 0, 0, 0}, 951868800000},
      {{2100, 3, 1, 0, 0, 0, 0}, 4107542400000},   // 2100 has no 29 February
      {{2011, 1, 5, 8, 9, 10, 250}, 1294214950250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    EXPECT_EQ(CalendarMs(c.time), c.ms);
    const LocalDateTime back = FromCalendarMs(c.ms);
    EXPECT_EQ(back.year, c.time.year);
    EXPECT_EQ(back.month, c.time.month);
    EXPECT_EQ(back.day, c.time.day);
    EXPECT_EQ(back.hour, c.time.hour);
    EXPECT_EQ(back.minute, c.time.minute);
    EXPECT_EQ(back.second, c.time.second);
    EXPECT_EQ(back.millisecond, c.time.millisecond);
  }
  // One day before 1 March 2100 must be the 28th, which fails if every fourth year is taken as a
  // leap year.
  EXPECT_EQ(CalendarMs(FromCalendarMs(4107542400000 - 86400000)), 4107542400000 - 86400000);
  EXPECT_EQ(FromCalendarMs(4107542400000 - 86400000).day, 28) << "the day before 1 March 2100";
}

TEST(CalendarTest, AHostTimeIsBrokenIntoTheZonesLocalFields) {
  const char* old = std::getenv("TZ");
  // Copied because the setenv below may invalidate the pointer from getenv.
  const std::string saved = old ? old : "";
  setenv("TZ", "UTC+5", 1);  // five hours behind UTC
  tzset();
  const LocalDateTime t = LocalFromEpoch(946782245);  // 2000-01-02 03:04:05 UTC
  // An unset TZ differs from an empty one, so it is unset again; tzset then makes the change take
  // effect for later tests.
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  EXPECT_EQ(t.year, 2000);
  EXPECT_EQ(t.month, 1);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.hour, 22);
  EXPECT_EQ(t.minute, 4);
  EXPECT_EQ(t.second, 5);
  EXPECT_EQ(t.millisecond, 0);
}

}  // namespace
}  // namespace korv
