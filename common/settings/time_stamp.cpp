/*
 * Converts a time to local time and spells it as twelve zero-padded digits.
 */
#include "common/settings/time_stamp.h"

namespace korv {

std::string FormatTimeStamp(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char buffer[32] = {};
  std::strftime(buffer, sizeof buffer, "%y%m%d%H%M%S", &local);
  return buffer;
}

}  // namespace korv
