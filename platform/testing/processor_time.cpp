/*
 * Adds the user and system time getrusage reports for the whole process, all its threads included,
 * in seconds.
 */
#include "platform/testing/processor_time.h"

#include <sys/resource.h>

namespace korv::testing {

double ProcessorSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace korv::testing
