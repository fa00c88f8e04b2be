#include "platform/win/drawing_threads.h"

#include <QSemaphore>
#include <QThreadPool>

#include <memory>
#include <new>

namespace korv {

namespace {

// The drawing done on these threads takes little stack; a smaller one than
// the default keeps the threads from holding much of the address space a
// limit leaves the program.
constexpr int kDrawingThreadStackBytes = 1 << 20;
// How long the threads may take to start before the start-up gives up.
constexpr int kStartWaitMs = 20000;

}  // namespace

void StartDrawingThreads() {
  QThreadPool* pool = QThreadPool::globalInstance();
  pool->setExpiryTimeout(-1);  // a thread once made is never ended and made again
  pool->setStackSize(kDrawingThreadStackBytes);
  const int count = pool->maxThreadCount();
  // Each task holds its thread until all of them run, so the pool makes a
  // thread for each rather than giving two tasks to one. The semaphores
  // are shared with the tasks, which may still be leaving them when this
  // returns.
  auto started = std::make_shared<QSemaphore>();
  auto gate = std::make_shared<QSemaphore>();
  for (int i = 0; i < count; ++i) {
    pool->start([started, gate] {
      started->release();
      gate->acquire();
    });
  }
  const bool allStarted = started->tryAcquire(count, kStartWaitMs);
  gate->release(count);
  if (!allStarted) throw std::bad_alloc();
}

}  // namespace korv
