#pragma once
// A local date and time, to the millisecond: what the form programs' wall
// clock and the DNC server's clocks tell. Apart from the date and time
// functions so a caller that needs only the record does not take in their
// names.
namespace korv {

struct LocalDateTime {
  int year = 2000;
  int month = 1;   // 1 to 12
  int day = 1;     // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

}  // namespace korv
