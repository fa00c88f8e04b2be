#pragma once
// The date and time functions of the form programs: now on the process's
// clock (platform/clock, which tests set and step), seconds since midnight, and the date and time
// texts the programs write: job stamps "YYMMDDhhmmss", log dates
// "yyyy-mm-dd", times "hh:mm:ss", the short date dd/mm/yyyy and the
// general date dd/mm/yyyy hh:mm:ss.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/forms/runtime/local_date_time.h"

namespace korv {

// Now: the local time on the process's clock.
LocalDateTime Now();
// Seconds since midnight on that clock, with the milliseconds as the
// fraction (the runtime's Timer).
double SecondsSinceMidnight();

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

}  // namespace korv
