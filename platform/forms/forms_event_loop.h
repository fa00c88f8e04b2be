#pragma once
// The EventLoop of a form program: serial lines, sockets and protocol
// timers run on the forms' message loop and its clock. Readiness of a
// descriptor and due timers become messages of a hidden window, so they run
// between other events, under modal forms and message boxes, inside
// DoEvents, and on a clock tests step. Ready descriptors, RunSoon tasks and
// one-shot timers without delay share one timer message, a pass, which
// also runs, for a few rounds, what they queue: a server that sends a line,
// hears it went and sends the next does so for several lines in one turn
// of the message loop.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/events/event_loop.h"
#include "platform/win/win_types.h"

class QSocketNotifier;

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
  void RunSoon(std::function<void()> task) override;
  std::int64_t NowMs() const override;
  void ProcessPendingEvents() override;

  // Inside the runtime.
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Runs `destroy` once the current event has finished (an element
  // unloaded inside its own event).
  void Defer(std::function<void()> destroy);

 private:
  struct Watch {
    int fd = -1;
    unsigned events = 0;
    // The events the descriptor set asks the system for.
    unsigned armed = 0;
    std::shared_ptr<std::function<void(unsigned)>> onReady;
  };
  struct Timer {
    int interval = 0;
    bool repeat = false;
    // Runs in the next pass rather than as a timer of its own.
    bool inPass = false;
    std::shared_ptr<std::function<void()>> onTimer;
  };
  // A task of the next pass: a one-shot timer without delay (timer set) or
  // a RunSoon task.
  struct PassTask {
    TimerId timer = 0;
    std::function<void()> task;
  };
  void Arm(Watch& watch, WatchId id);
  void OnDescriptorsReady();
  void SchedulePass();
  void RunPass();
  void RunPassTasks(std::vector<PassTask>& tasks);
  void RunReadyWatches();
  void RunDeferred();
  HWND window_ = nullptr;
  std::uint64_t nextId_ = 1;
  std::map<WatchId, Watch> watches_;
  std::map<TimerId, Timer> timers_;
  std::vector<std::function<void()>> deferred_;
  // Every watched descriptor is in one epoll set, and the toolkit watches
  // that set alone: a wake costs the same with one line or 255.
  int epoll_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  bool descriptorsReady_ = false;
  bool passDue_ = false;
  std::vector<PassTask> pass_;
};

}  // namespace korv
