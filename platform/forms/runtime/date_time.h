#pragma once
// The date and time functions of the form programs: the wall clock (which
// tests set and step), seconds since midnight, and the date and time
// texts the programs write: job stamps "YYMMDDhhmmss", log dates
// "yyyy-mm-dd", times "hh:mm:ss", the short date dd/mm/yyyy and the
// general date dd/mm/yyyy hh:mm:ss.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/forms/runtime/local_date_time.h"

namespace korv {

// Now on the wall clock: the host's local time, or the time a test set.
LocalDateTime Now();
// Seconds since midnight on the wall clock, with the milliseconds as the
// fraction (the runtime's Timer).
double SecondsSinceMidnight();

// Test control of the wall clock: from SetWallClock on, Now() gives the
// time set, moved on only by AdvanceWallClock; UseSystemWallClock goes
// back to the host's clock.
void SetWallClock(const LocalDateTime& time);
void AdvanceWallClock(std::int64_t milliseconds);
void UseSystemWallClock();
bool WallClockIsSet();

// Formats with the picture codes the programs use: "yyyy" and "yy" the
// year, "mm" after "h"/"hh" (and "nn") the minutes, otherwise "mm" the
// month, "dd" the day, "hh" the hour (24 h), "ss" the seconds; any other
// character stands for itself.
std::string FormatDateTime(const LocalDateTime& time, std::string_view picture);
// "YYMMDDhhmmss": the job queue's time stamps.
std::string JobStamp(const LocalDateTime& time);
// dd/mm/yyyy and dd/mm/yyyy hh:mm:ss.
std::string ShortDate(const LocalDateTime& time);
std::string GeneralDate(const LocalDateTime& time);

// A host file time (seconds since the epoch) as local time.
LocalDateTime LocalFromEpoch(std::int64_t secondsSinceEpoch);

}  // namespace korv
