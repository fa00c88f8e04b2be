#include "platform/process/thread_footprint.h"

#include <malloc.h>
#include <pthread.h>

namespace korv {

bool KeepThreadsSmall() {
  const bool oneHeap = mallopt(M_ARENA_MAX, 1) == 1;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  const bool smallStacks = pthread_attr_setstacksize(&attributes, kThreadStackBytes) == 0 &&
                           pthread_setattr_default_np(&attributes) == 0;
  pthread_attr_destroy(&attributes);
  return oneHeap && smallStacks;
}

}  // namespace korv
