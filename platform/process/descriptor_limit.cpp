/*
 * Reads the descriptor limits and raises the soft one on request; the result is read afresh
 * afterwards, so a refused setrlimit shows only as a soft figure still below `needed`.
 */
#include "platform/process/descriptor_limit.h"

#include <sys/resource.h>

namespace korv {
namespace {

long Clamp(rlim_t value) {
  constexpr long kMost = 1L << 30;
  return value == RLIM_INFINITY || value > static_cast<rlim_t>(kMost) ? kMost : static_cast<long>(value);
}

}  // namespace

DescriptorLimit CurrentDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return {};
  return {Clamp(limit.rlim_cur), Clamp(limit.rlim_max)};
}

DescriptorLimit RaiseDescriptorLimit(long needed) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return {};
  if (limit.rlim_cur != RLIM_INFINITY && Clamp(limit.rlim_cur) < needed) {
    rlim_t wanted = static_cast<rlim_t>(needed);
    if (limit.rlim_max != RLIM_INFINITY && wanted > limit.rlim_max) wanted = limit.rlim_max;
    // With soft 1024, hard 4096 and 10000 needed, 4096 is set; with soft already 4096, nothing is.
    if (wanted > limit.rlim_cur) {
      rlimit raised = limit;
      raised.rlim_cur = wanted;
      setrlimit(RLIMIT_NOFILE, &raised);
    }
  }
  return CurrentDescriptorLimit();
}

}  // namespace korv
