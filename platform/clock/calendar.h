#pragma once
// Calendar arithmetic on local dates and times, without a time zone: a
// local time as milliseconds since 1970-01-01 00:00 of the same calendar,
// so a clock can count on from a given moment by adding milliseconds, and
// back. Breaking a host time (seconds since the epoch) into local fields
// is here too, once, reentrantly.
#include <cstdint>

#include "platform/forms/runtime/local_date_time.h"

namespace korv {

// Days from 1970-01-01 to the given date of the proleptic Gregorian
// calendar (negative before it).
std::int64_t DaysFromCivil(int year, int month, int day);

// `time` as milliseconds since 1970-01-01 00:00 of its own calendar.
std::int64_t CalendarMs(const LocalDateTime& time);
// The local date and time that many milliseconds after 1970-01-01 00:00.
LocalDateTime FromCalendarMs(std::int64_t ms);

// A host time (seconds since the epoch) as the host's local date and time
// (milliseconds 0).
LocalDateTime LocalFromEpoch(std::int64_t secondsSinceEpoch);

}  // namespace korv
