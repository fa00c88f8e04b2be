#pragma once
// The local date and time as the programs print and stamp it. Tests fix it
// to a chosen moment so printed headings and stamps are reproducible.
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

// Test hook: from now on GetLocalTime answers `moment` (nullptr: the real
// clock again).
void SetLocalTimeForTest(const LocalTime* moment);

}  // namespace korv
