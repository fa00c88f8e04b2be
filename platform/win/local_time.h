#pragma once
// The local date and time as the CAD programs print and stamp it: the
// process's clock (platform/clock) to the second, which tests fix to a
// chosen moment with a TestClock so printed headings and stamps are
// reproducible.
namespace korv {

struct LocalTime {
  int year = 1970;  // four digits
  int month = 1;    // 1 to 12
  int day = 1;      // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

LocalTime GetLocalTime();

}  // namespace korv
