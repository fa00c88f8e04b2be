#pragma once
// The time stamp of job queue entries, "YYMMDDhhmmss" of a local time, as
// every program that writes the job queue file spells it.
#include <ctime>
#include <string>

namespace korv {

// "%y%m%d%H%M%S" of `when` in local time.
std::string FormatTimeStamp(std::time_t when);

}  // namespace korv
