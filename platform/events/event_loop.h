#pragma once
// The one dispatcher through which a program learns that a line, a socket or
// a timer needs attention. Everything runs on the program's single thread:
// callbacks are called from the loop, never concurrently.
//
// Serial lines and sockets only talk to this interface, so a windowed program
// can drive the same watches from its own event loop (socket notifiers and
// timers of the toolkit) while tests and the command-line tools use the
// poll(2) loop below, whose clock tests step by hand.
#include <cstdint>
#include <functional>

namespace korv {

using WatchId = std::uint64_t;
using TimerId = std::uint64_t;

// Readiness bits of a watch.
enum IoEvent : unsigned {
  kIoReadable = 1u,
  kIoWritable = 2u,
  // Hang-up or error on the descriptor; always reported, never asked for.
  kIoHangup = 4u,
};

class EventLoop {
 public:
  virtual ~EventLoop() = default;

  // Calls `onReady` with the IoEvent bits whenever `fd` is ready for one of
  // `events`. A watch asking for no events stays registered but silent.
  virtual WatchId AddWatch(int fd, unsigned events, std::function<void(unsigned)> onReady) = 0;
  virtual void SetWatchEvents(WatchId watch, unsigned events) = 0;
  // Safe from inside any callback, the watch's own included.
  virtual void RemoveWatch(WatchId watch) = 0;

  // Calls `onTimer` after `intervalMs`, and again every `intervalMs` when
  // `repeat` is set, until removed.
  virtual TimerId AddTimer(int intervalMs, bool repeat, std::function<void()> onTimer) = 0;
  virtual void RemoveTimer(TimerId timer) = 0;

  // Calls `task` once from the loop, after the callback that asked has
  // returned and before the loop waits again: an event whose cause is known
  // already (data that went out whole at once) is raised without asking
  // the system whether a descriptor is ready.
  virtual void RunSoon(std::function<void()> task) = 0;

  // Milliseconds on the loop's clock (monotonic; stepped by hand in tests).
  virtual std::int64_t NowMs() const = 0;

  // Lets the events that are ready now run, without waiting: the yield of a
  // long operation that must keep the lines served.
  virtual void ProcessPendingEvents() = 0;
};

}  // namespace korv
