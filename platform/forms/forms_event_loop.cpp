#include "platform/forms/forms_event_loop.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>

#include "platform/forms/forms_state.h"
#include "platform/win/test_hooks.h"
#include "platform/win/window.h"

namespace korv {

namespace {

constexpr const char* kLoopClass = "KorvFormsLoop";
constexpr UINT kDeferredMessage = WM_APP + 0x7E1;
// Keys of the loop's timers in the runtime's timer bookkeeping.
constexpr std::uint64_t kLoopTimerKey = std::uint64_t{1} << 40;
// The window timer of a pass; the loop's own timers count from 1.
constexpr std::uintptr_t kPassTimer = std::uintptr_t{1} << 40;
// The most ready descriptors one pass serves; the rest keep the set ready
// and are served in the next pass.
constexpr int kReadyPerPass = 256;
// The most rounds of tasks one pass runs; what the last round queues runs
// in the next pass, after the program's other messages.
constexpr int kRoundsPerPass = 8;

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

std::uint32_t EpollBits(unsigned events) {
  std::uint32_t bits = 0;
  if (events & kIoReadable) bits |= EPOLLIN;
  if (events & kIoWritable) bits |= EPOLLOUT;
  return bits;
}

unsigned IoBitsOfEpoll(std::uint32_t events) {
  unsigned bits = 0;
  if (events & (EPOLLIN | EPOLLPRI)) bits |= kIoReadable;
  if (events & EPOLLOUT) bits |= kIoWritable;
  if (events & (EPOLLHUP | EPOLLERR)) bits |= kIoHangup;
  return bits;
}

}  // namespace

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
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  // The set is readable while a descriptor in it is ready for what its
  // watch asks; the notifier stays on, so asking for other events costs
  // the toolkit nothing.
  notifier_ = std::make_unique<QSocketNotifier>(epoll_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { OnDescriptorsReady(); });
}

FormsLoop::~FormsLoop() {
  for (auto& [id, timer] : timers_) {
    if (!timer.inPass) KillTimer(window_, id);
    NoteTimerDisarmed(kLoopTimerKey + id);
  }
  watches_.clear();
  notifier_.reset();
  if (epoll_ >= 0) close(epoll_);
  if (window_ && IsWindow(window_)) {
    KillTimer(window_, kPassTimer);
    SetWindowLongPtr(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

WatchId FormsLoop::AddWatch(int fd, unsigned events, std::function<void(unsigned)> onReady) {
  WatchId id = nextId_++;
  Watch& watch = watches_[id];
  watch.fd = fd;
  watch.events = events;
  watch.onReady = std::make_shared<std::function<void(unsigned)>>(std::move(onReady));
  Arm(watch, id);
  return id;
}

void FormsLoop::Arm(Watch& watch, WatchId id) {
  // A watch asking for nothing leaves the set: a hang-up would be reported
  // all the same, and it is to stay silent.
  const unsigned want = watch.events & (kIoReadable | kIoWritable);
  if (want == watch.armed) return;
  epoll_event event{};
  event.events = EpollBits(want);
  event.data.u64 = id;
  const int op = watch.armed == 0 ? EPOLL_CTL_ADD : (want == 0 ? EPOLL_CTL_DEL : EPOLL_CTL_MOD);
  if (epoll_ctl(epoll_, op, watch.fd, &event) == 0 || op == EPOLL_CTL_DEL) watch.armed = want;
}

void FormsLoop::SetWatchEvents(WatchId watch, unsigned events) {
  auto it = watches_.find(watch);
  if (it == watches_.end()) return;
  it->second.events = events;
  Arm(it->second, watch);
}

void FormsLoop::RemoveWatch(WatchId watch) {
  auto it = watches_.find(watch);
  if (it == watches_.end()) return;
  // Out of the set before its owner closes the descriptor, whose number
  // the next watch may get.
  it->second.events = 0;
  Arm(it->second, watch);
  watches_.erase(it);
}

TimerId FormsLoop::AddTimer(int intervalMs, bool repeat, std::function<void()> onTimer) {
  if (intervalMs < 0) intervalMs = 0;
  TimerId id = nextId_++;
  const bool inPass = intervalMs == 0 && !repeat;
  timers_[id] = Timer{intervalMs, repeat, inPass, std::make_shared<std::function<void()>>(std::move(onTimer))};
  if (inPass) {
    pass_.push_back(PassTask{id, {}});
    SchedulePass();
  } else {
    SetTimer(window_, id, static_cast<UINT>(intervalMs), nullptr);
  }
  NoteTimerArmed(kLoopTimerKey + id, intervalMs);
  return id;
}

void FormsLoop::RemoveTimer(TimerId timer) {
  auto it = timers_.find(timer);
  if (it == timers_.end()) return;
  // A timer of the pass stays in its list and is passed over.
  if (!it->second.inPass) KillTimer(window_, timer);
  timers_.erase(it);
  NoteTimerDisarmed(kLoopTimerKey + timer);
}

void FormsLoop::RunSoon(std::function<void()> task) {
  pass_.push_back(PassTask{0, std::move(task)});
  SchedulePass();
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

void FormsLoop::OnDescriptorsReady() {
  if (descriptorsReady_) {
    // Told again before the pass ran: a loop of the toolkit's own (a box)
    // is running, which takes no timer messages; the notifier rests until
    // the pass, rather than waking that loop again and again.
    notifier_->setEnabled(false);
    return;
  }
  descriptorsReady_ = true;
  SchedulePass();
}

void FormsLoop::SchedulePass() {
  if (passDue_) return;
  passDue_ = true;
  // A timer message rather than a posted one: it comes after input and
  // repaints, among the program's other timers, so a server that keeps
  // itself busy does not hold them up. Setting it anew puts it behind the
  // timers that are due already.
  SetTimer(window_, kPassTimer, 0, nullptr);
}

void FormsLoop::RunReadyWatches() {
  descriptorsReady_ = false;
  if (!notifier_->isEnabled()) notifier_->setEnabled(true);
  epoll_event ready[kReadyPerPass];
  const int count = epoll_wait(epoll_, ready, kReadyPerPass, 0);
  for (int i = 0; i < count; ++i) {
    // An earlier callback may have removed or changed this watch.
    auto it = watches_.find(static_cast<WatchId>(ready[i].data.u64));
    if (it == watches_.end()) continue;
    const unsigned bits = IoBitsOfEpoll(ready[i].events) & (it->second.events | kIoHangup);
    if (bits == 0) continue;
    auto callback = it->second.onReady;
    (*callback)(bits);
  }
}

void FormsLoop::RunPass() {
  KillTimer(window_, kPassTimer);
  passDue_ = false;
  if (descriptorsReady_) RunReadyWatches();
  // The tasks queued before the pass, in the order they were queued, then
  // what those queued, in rounds. A program that takes one short step per
  // task (the DNC server's scheduler walks twice for every line it sends:
  // once to send it, once to see it went) takes several steps for one turn
  // of the message loop; the rounds are few, so a task that queues itself
  // again and again still lets input, repaints and timers in between.
  for (int round = 0; round < kRoundsPerPass && !pass_.empty(); ++round) {
    std::vector<PassTask> tasks;
    tasks.swap(pass_);
    RunPassTasks(tasks);
  }
  // The last round left nothing: no pass is due for it.
  if (passDue_ && pass_.empty() && !descriptorsReady_) {
    KillTimer(window_, kPassTimer);
    passDue_ = false;
  }
}

void FormsLoop::RunPassTasks(std::vector<PassTask>& tasks) {
  for (PassTask& task : tasks) {
    if (task.timer == 0) {
      task.task();
      continue;
    }
    auto it = timers_.find(task.timer);
    if (it == timers_.end()) continue;
    auto callback = it->second.onTimer;
    timers_.erase(it);
    NoteTimerDisarmed(kLoopTimerKey + task.timer);
    (*callback)();
  }
}

LRESULT FormsLoop::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kDeferredMessage:
      RunDeferred();
      return 0;
    case WM_TIMER: {
      if (wParam == kPassTimer) {
        RunPass();
        return 0;
      }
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
    for (int i = 0; i < 100 && PeekMessage(&msg, nullptr, kDeferredMessage, kDeferredMessage, PM_REMOVE); ++i) {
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
