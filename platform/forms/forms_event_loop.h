#pragma once
// The EventLoop of a form program: serial lines, sockets and protocol
// timers run on the forms' message loop and its clock. Readiness of a
// descriptor and due timers become messages of a hidden window, so they run
// between other events, under modal forms and message boxes, inside
// DoEvents, and on a clock tests step.
#include <cstdint>
#include <map>
#include <memory>

#include "platform/events/event_loop.h"
#include "platform/win/win_types.h"

namespace korv {

class FormsLoop : public EventLoop {
 public:
  FormsLoop();
  ~FormsLoop() override;
  FormsLoop(const FormsLoop&) = delete;
  FormsLoop& operator=(const FormsLoop&) = delete;

  WatchId AddWatch(int fd, unsigned events, std::function<void(unsigned)> onReady) override;
  void SetWatchEvents(WatchId watch, unsigned events) override;
  void RemoveWatch(WatchId watch) override;
  TimerId AddTimer(int intervalMs, bool repeat, std::function<void()> onTimer) override;
  void RemoveTimer(TimerId timer) override;
  std::int64_t NowMs() const override;
  void ProcessPendingEvents() override;

  // Inside the runtime.
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Runs `destroy` once the current event has finished (an element
  // unloaded inside its own event).
  void Defer(std::function<void()> destroy);

 private:
  struct Watch;
  struct Timer {
    int interval = 0;
    bool repeat = false;
    std::shared_ptr<std::function<void()>> onTimer;
  };
  void Arm(WatchId id);
  void RunDeferred();
  HWND window_ = nullptr;
  std::uint64_t nextId_ = 1;
  std::map<WatchId, std::unique_ptr<Watch>> watches_;
  std::map<TimerId, Timer> timers_;
  std::vector<std::function<void()>> deferred_;
};

}  // namespace korv
