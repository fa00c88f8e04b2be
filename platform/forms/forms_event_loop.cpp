#include "platform/forms/forms_event_loop.h"

#include <poll.h>

#include <QSocketNotifier>
#include <QTimer>

#include "platform/events/poll_loop.h"
#include "platform/forms/forms_state.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv {

namespace {

constexpr const char* kLoopClass = "KorvFormsLoop";
constexpr UINT kIoReadyMessage = WM_APP + 0x7E0;
constexpr UINT kDeferredMessage = WM_APP + 0x7E1;
// Keys of the loop's timers in the runtime's timer bookkeeping.
constexpr std::uint64_t kLoopTimerKey = std::uint64_t{1} << 40;

LRESULT LoopProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCT*>(lParam);
    SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<std::intptr_t>(create->lpCreateParams));
    return 1;
  }
  auto* loop = reinterpret_cast<FormsLoop*>(GetWindowLongPtr(window, GWLP_USERDATA));
  if (!loop) return DefWindowProc(window, message, wParam, lParam);
  return loop->HandleMessage(message, wParam, lParam);
}

}  // namespace

// A watch listens through the toolkit's notifiers; a notifier that fires is
// switched off and its readiness posted, so the callback runs from the
// message queue. After the callback the notifiers listen again.
struct FormsLoop::Watch {
  int fd = -1;
  unsigned events = 0;
  bool posted = false;
  std::shared_ptr<std::function<void(unsigned)>> onReady;
  std::unique_ptr<QSocketNotifier> read;
  std::unique_ptr<QSocketNotifier> write;
};

FormsLoop::FormsLoop() {
  EnsureForms();
  static bool registered = false;
  if (!registered) {
    registered = true;
    WNDCLASS wc;
    wc.lpfnWndProc = &LoopProc;
    wc.lpszClassName = kLoopClass;
    RegisterClass(wc);
  }
  window_ = CreateWindowEx(0, kLoopClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, this);
}

FormsLoop::~FormsLoop() {
  for (auto& [id, timer] : timers_) {
    (void)timer;
    KillTimer(window_, id);
    NoteTimerDisarmed(kLoopTimerKey + id);
  }
  watches_.clear();
  if (window_ && IsWindow(window_)) {
    SetWindowLongPtr(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

WatchId FormsLoop::AddWatch(int fd, unsigned events, std::function<void(unsigned)> onReady) {
  WatchId id = nextId_++;
  auto watch = std::make_unique<Watch>();
  watch->fd = fd;
  watch->events = events;
  watch->onReady = std::make_shared<std::function<void(unsigned)>>(std::move(onReady));
  watch->read = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  watch->write = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
  auto notify = [this, id] {
    auto it = watches_.find(id);
    if (it == watches_.end() || it->second->posted) return;
    it->second->posted = true;
    it->second->read->setEnabled(false);
    it->second->write->setEnabled(false);
    PostMessage(window_, kIoReadyMessage, static_cast<WPARAM>(id), 0);
  };
  QObject::connect(watch->read.get(), &QSocketNotifier::activated, watch->read.get(), notify);
  QObject::connect(watch->write.get(), &QSocketNotifier::activated, watch->write.get(), notify);
  watches_[id] = std::move(watch);
  Arm(id);
  return id;
}

void FormsLoop::Arm(WatchId id) {
  auto it = watches_.find(id);
  if (it == watches_.end()) return;
  Watch& w = *it->second;
  if (w.posted) return;
  w.read->setEnabled((w.events & kIoReadable) != 0);
  w.write->setEnabled((w.events & kIoWritable) != 0);
}

void FormsLoop::SetWatchEvents(WatchId watch, unsigned events) {
  auto it = watches_.find(watch);
  if (it == watches_.end()) return;
  it->second->events = events;
  Arm(watch);
}

void FormsLoop::RemoveWatch(WatchId watch) {
  auto it = watches_.find(watch);
  if (it == watches_.end()) return;
  // The notifiers may be on the toolkit's stack; they go once it returns.
  std::shared_ptr<Watch> dying(it->second.release());
  watches_.erase(it);
  dying->read->setEnabled(false);
  dying->write->setEnabled(false);
  Defer([dying] {});
}

TimerId FormsLoop::AddTimer(int intervalMs, bool repeat, std::function<void()> onTimer) {
  if (intervalMs < 0) intervalMs = 0;
  TimerId id = nextId_++;
  timers_[id] = Timer{intervalMs, repeat, std::make_shared<std::function<void()>>(std::move(onTimer))};
  SetTimer(window_, id, static_cast<UINT>(intervalMs), nullptr);
  NoteTimerArmed(kLoopTimerKey + id, intervalMs);
  return id;
}

void FormsLoop::RemoveTimer(TimerId timer) {
  if (timers_.erase(timer) == 0) return;
  KillTimer(window_, timer);
  NoteTimerDisarmed(kLoopTimerKey + timer);
}

std::int64_t FormsLoop::NowMs() const { return FormsNowMs(); }

void FormsLoop::ProcessPendingEvents() { DoEvents(); }

void FormsLoop::Defer(std::function<void()> destroy) {
  deferred_.push_back(std::move(destroy));
  if (deferred_.size() == 1) PostMessage(window_, kDeferredMessage, 0, 0);
}

void FormsLoop::RunDeferred() {
  std::vector<std::function<void()>> now;
  now.swap(deferred_);
  for (auto& f : now) f();
}

LRESULT FormsLoop::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kIoReadyMessage: {
      WatchId id = static_cast<WatchId>(wParam);
      auto it = watches_.find(id);
      if (it == watches_.end()) return 0;
      Watch& w = *it->second;
      w.posted = false;
      pollfd p{w.fd, PollBits(w.events), 0};
      unsigned bits = 0;
      if (poll(&p, 1, 0) > 0) bits = IoBits(p.revents) & (w.events | kIoHangup);
      auto callback = w.onReady;
      if (bits) (*callback)(bits);
      Arm(id);
      return 0;
    }
    case kDeferredMessage:
      RunDeferred();
      return 0;
    case WM_TIMER: {
      TimerId id = static_cast<TimerId>(wParam);
      auto it = timers_.find(id);
      if (it == timers_.end()) return 0;
      auto callback = it->second.onTimer;
      if (it->second.repeat) {
        NoteTimerArmed(kLoopTimerKey + id, it->second.interval);
      } else {
        timers_.erase(it);
        KillTimer(window_, id);
        NoteTimerDisarmed(kLoopTimerKey + id);
      }
      (*callback)();
      return 0;
    }
    default:
      return DefWindowProc(window_, message, wParam, lParam);
  }
}

int RunWhileModal(const std::function<int()>& show) {
  if (UiScriptActive()) return show();
  // While the toolkit runs the box's own loop, the program's timers and
  // posted events are taken from the queue and run as the main loop would.
  QTimer pump;
  pump.setInterval(10);
  bool pumping = false;
  QObject::connect(&pump, &QTimer::timeout, [&pumping] {
    if (pumping) return;
    pumping = true;
    MSG msg;
    for (int i = 0; i < 100 && PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE); ++i) DispatchMessage(&msg);
    for (int i = 0; i < 100 && PeekMessage(&msg, nullptr, kIoReadyMessage, kDeferredMessage, PM_REMOVE); ++i) {
      DispatchMessage(&msg);
    }
    pumping = false;
  });
  pump.start();
  int result = show();
  pump.stop();
  return result;
}

}  // namespace korv
