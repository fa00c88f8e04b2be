#include "platform/events/poll_loop.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace korv {

short PollBits(unsigned events) {
  short bits = 0;
  if (events & kIoReadable) bits |= POLLIN;
  if (events & kIoWritable) bits |= POLLOUT;
  return bits;
}

unsigned IoBits(short revents) {
  unsigned bits = 0;
  if (revents & (POLLIN | POLLPRI)) bits |= kIoReadable;
  if (revents & POLLOUT) bits |= kIoWritable;
  if (revents & (POLLHUP | POLLERR | POLLNVAL)) bits |= kIoHangup;
  return bits;
}

PollLoop::PollLoop() = default;
PollLoop::~PollLoop() = default;

WatchId PollLoop::AddWatch(int fd, unsigned events, std::function<void(unsigned)> onReady) {
  WatchId id = nextId_++;
  watches_[id] = Watch{fd, events, std::make_shared<std::function<void(unsigned)>>(std::move(onReady))};
  return id;
}

void PollLoop::SetWatchEvents(WatchId watch, unsigned events) {
  auto it = watches_.find(watch);
  if (it != watches_.end()) it->second.events = events;
}

void PollLoop::RemoveWatch(WatchId watch) { watches_.erase(watch); }

TimerId PollLoop::AddTimer(int intervalMs, bool repeat, std::function<void()> onTimer) {
  if (intervalMs < 0) intervalMs = 0;
  TimerId id = nextId_++;
  timers_[id] = Timer{NowMs() + intervalMs, intervalMs, repeat,
                      std::make_shared<std::function<void()>>(std::move(onTimer))};
  return id;
}

void PollLoop::RemoveTimer(TimerId timer) { timers_.erase(timer); }

void PollLoop::RunSoon(std::function<void()> task) { soon_.push_back(std::move(task)); }

int PollLoop::RunQueuedTasks() {
  // What these tasks queue waits for the next pass, as a readiness they
  // cause would.
  std::vector<std::function<void()>> now;
  now.swap(soon_);
  for (auto& task : now) task();
  return static_cast<int>(now.size());
}

std::int64_t PollLoop::NowMs() const { return SteadyNowMs(); }

int PollLoop::FireDueTimers(std::int64_t now) {
  // One pass: the timers due when it begins, earliest first, ties in the
  // order they were made. A timer that a callback of this pass makes, or
  // re-arms, waits for the next pass, after the ready descriptors have
  // been served, so a zero-interval timer cannot keep the loop to itself.
  std::vector<std::pair<std::int64_t, TimerId>> due;
  for (const auto& [id, timer] : timers_) {
    if (timer.due <= now) due.emplace_back(timer.due, id);
  }
  std::sort(due.begin(), due.end());
  int fired = 0;
  for (const auto& [when, id] : due) {
    // An earlier callback may have removed it.
    auto it = timers_.find(id);
    if (it == timers_.end() || it->second.due != when) continue;
    auto callback = it->second.onTimer;
    if (it->second.repeat) {
      it->second.due += it->second.interval;
    } else {
      timers_.erase(it);
    }
    (*callback)();
    ++fired;
  }
  return fired;
}

int PollLoop::RunOnce(int maxWaitMs) {
  // The tasks queued before the pass run first, as a descriptor's callback
  // would have in the pass before; with them there is nothing to wait for.
  int fired = RunQueuedTasks();
  int wait = fired > 0 || !soon_.empty() ? 0 : maxWaitMs;
  const bool stepped = ClockIsStepped();
  if (!stepped && !timers_.empty()) {
    std::int64_t earliest = timers_.begin()->second.due;
    for (const auto& [id, timer] : timers_) earliest = std::min(earliest, timer.due);
    std::int64_t untilTimer = std::max<std::int64_t>(0, earliest - NowMs());
    if (wait < 0 || untilTimer < wait) wait = static_cast<int>(untilTimer);
  }

  std::vector<pollfd> fds;
  std::vector<WatchId> ids;
  for (const auto& [id, watch] : watches_) {
    if (watch.events == 0) continue;
    fds.push_back(pollfd{watch.fd, PollBits(watch.events), 0});
    ids.push_back(id);
  }

  int ready = poll(fds.data(), fds.size(), wait);
  if (ready > 0) {
    for (size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      // An earlier callback may have removed or changed this watch.
      auto it = watches_.find(ids[i]);
      if (it == watches_.end()) continue;
      unsigned bits = IoBits(fds[i].revents) & (it->second.events | kIoHangup);
      if (bits == 0) continue;
      auto callback = it->second.onReady;
      (*callback)(bits);
      ++fired;
    }
  }
  if (!stepped) fired += FireDueTimers(NowMs());
  return fired;
}

bool PollLoop::RunUntil(const std::function<bool()>& done, int maxWaitMs) {
  // Real time: on a stepped clock nothing else would end the wait.
  const std::int64_t end = RealSteadyMs() + maxWaitMs;
  while (!done()) {
    const std::int64_t left = end - RealSteadyMs();
    if (left <= 0) return done();
    RunOnce(static_cast<int>(std::min<std::int64_t>(left, 50)));
  }
  return true;
}

void PollLoop::AdvanceClock(std::int64_t ms) {
  TestClock* clock = SteppedTestClock();
  if (clock == nullptr) return;
  const std::int64_t target = clock->SteadyMs() + ms;
  // Step from timer to timer so a callback sees the clock at its own due
  // time. Each instant gets one pass: what a pass makes due at its own
  // instant fires a millisecond later, as a real pass takes time.
  std::int64_t lastPass = clock->SteadyMs() - 1;
  for (;;) {
    std::int64_t next = target + 1;
    for (const auto& [id, timer] : timers_) next = std::min(next, timer.due);
    next = std::max({next, clock->SteadyMs(), lastPass + 1});
    if (next > target) break;
    clock->Advance(next - clock->SteadyMs());
    lastPass = next;
    FireDueTimers(next);
  }
  clock->Advance(target - clock->SteadyMs());
}

}  // namespace korv
