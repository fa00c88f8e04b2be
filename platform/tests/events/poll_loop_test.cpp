#include "platform/events/poll_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock/clock.h"

namespace korv {
namespace {

TEST(PollLoopTest, ASteppedClockFiresTimersInDueOrderAndOnlyWhenStepped) {
  TestClock clock;
  PollLoop loop;
  const std::int64_t start = loop.NowMs();
  auto at = [&](const char* name) { return name + std::to_string(loop.NowMs() - start); };
  std::vector<std::string> fired;
  loop.AddTimer(500, true, [&] { fired.push_back(at("idle@")); });
  loop.AddTimer(50, true, [&] { fired.push_back(at("busy@")); });
  TimerId once = loop.AddTimer(120, false, [&] { fired.push_back(at("once@")); });
  (void)once;

  loop.RunOnce(0);
  EXPECT_TRUE(fired.empty()) << "nothing is due before the clock moves";

  loop.AdvanceClock(149);
  EXPECT_EQ(fired, (std::vector<std::string>{"busy@50", "busy@100", "once@120"}));
  fired.clear();
  loop.AdvanceClock(351);
  ASSERT_EQ(fired.size(), 9u);
  EXPECT_EQ(fired.front(), "busy@150");
  EXPECT_EQ(fired[6], "busy@450");
  // A tie: the 500 ms timer was made first and fires first.
  EXPECT_EQ(fired[7], "idle@500");
  EXPECT_EQ(fired[8], "busy@500");
  EXPECT_EQ(loop.NowMs() - start, 500);
}

TEST(PollLoopTest, TimersAndWatchesMayRemoveThemselvesAndEachOtherInsideCallbacks) {
  TestClock clock;
  PollLoop loop;
  int ticks = 0, other = 0;
  TimerId otherId = loop.AddTimer(10, true, [&] { ++other; });
  TimerId selfId = 0;
  selfId = loop.AddTimer(10, true, [&] {
    ++ticks;
    if (ticks == 2) {
      loop.RemoveTimer(selfId);
      loop.RemoveTimer(otherId);
    }
  });
  loop.AdvanceClock(100);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(other, 2) << "the other timer fired at 10 and 20 (it was made first), then was removed";

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string got;
  WatchId watch = 0;
  watch = loop.AddWatch(fds[0], kIoReadable, [&](unsigned events) {
    char c;
    ASSERT_TRUE(events & kIoReadable);
    ASSERT_EQ(read(fds[0], &c, 1), 1);
    got += c;
    if (c == '!') loop.RemoveWatch(watch);
  });
  ASSERT_EQ(write(fds[1], "ab!c", 4), 4);
  EXPECT_TRUE(loop.RunUntil([&] { return got == "ab!"; }, 5000));
  EXPECT_EQ(loop.RunOnce(0), 0) << "the watch is gone although 'c' is waiting";
  close(fds[0]);
  close(fds[1]);
}

TEST(PollLoopTest, SilentWatchIsNotPolledAndHangupIsReported) {
  TestClock clock;
  PollLoop loop;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  unsigned seen = 0;
  WatchId watch = loop.AddWatch(fds[0], 0, [&](unsigned events) { seen |= events; });
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  EXPECT_EQ(loop.RunOnce(0), 0);
  loop.SetWatchEvents(watch, kIoReadable);
  close(fds[1]);
  EXPECT_TRUE(loop.RunUntil([&] { return (seen & kIoHangup) != 0; }, 5000));
  EXPECT_TRUE(seen & kIoReadable);
  close(fds[0]);
}

// A zero-interval timer that makes itself again from its own callback (a
// server serving its one busy port "again as soon as the loop has run")
// fires once per pass of the loop, so the descriptors keep being served,
// and once per millisecond of a stepped clock, so a step ends.
TEST(PollLoopTest, AZeroTimerThatRemakesItselfWaitsForTheNextPass) {
  for (bool stepped : {false, true}) {
    std::optional<TestClock> clock;
    if (stepped) clock.emplace();
    PollLoop loop;
    const std::int64_t start = loop.NowMs();
    int fired = 0;
    std::function<void()> again = [&] {
      ++fired;
      loop.AddTimer(0, false, again);
    };
    loop.AddTimer(0, false, again);
    if (stepped) {
      loop.AdvanceClock(10);
      EXPECT_EQ(fired, 11) << "at 0 and at each millisecond up to 10";
      EXPECT_EQ(loop.NowMs() - start, 10);
      continue;
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string got;
    loop.AddWatch(fds[0], kIoReadable, [&](unsigned) {
      char c;
      if (read(fds[0], &c, 1) == 1) got += c;
    });
    for (char c : std::string("abc")) {
      ASSERT_EQ(write(fds[1], &c, 1), 1);
      const int before = fired;
      loop.RunOnce(0);
      EXPECT_EQ(fired, before + 1);
    }
    EXPECT_EQ(got, "abc");
    close(fds[0]);
    close(fds[1]);
  }
}

// A task RunSoon queues runs in the next pass as a ready descriptor's
// callback would, on a stepped clock too and without waiting; what it
// queues itself waits for the pass after.
TEST(PollLoopTest, ATaskRunSoonQueuesRunsInTheNextPassWithoutWaiting) {
  for (bool stepped : {false, true}) {
    SCOPED_TRACE(stepped ? "stepped clock" : "host clock");
    std::optional<TestClock> clock;
    if (stepped) clock.emplace();
    PollLoop loop;
    std::vector<std::string> ran;
    loop.RunSoon([&] {
      ran.push_back("first");
      loop.RunSoon([&] { ran.push_back("queued by first"); });
    });
    loop.RunSoon([&] { ran.push_back("second"); });
    EXPECT_TRUE(ran.empty());
    // A pass that waited for its time-out would take a minute: half of it
    // tells that from a busy machine's delay.
    constexpr int kTimeOutMs = 60000;
    const std::int64_t real = RealSteadyMs();
    EXPECT_EQ(loop.RunOnce(kTimeOutMs), 2);
    EXPECT_LT(RealSteadyMs() - real, kTimeOutMs / 2) << "a queued task is no reason to wait";
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(loop.RunOnce(kTimeOutMs), 1);
    EXPECT_EQ(ran.back(), "queued by first");
  }
}

TEST(PollLoopTest, TheHostClockWaitsForTheNextTimer) {
  PollLoop loop;
  int fired = 0;
  loop.AddTimer(20, false, [&] { ++fired; });
  EXPECT_TRUE(loop.RunUntil([&] { return fired == 1; }, 5000));
}

}  // namespace
}  // namespace korv
