/*
 * Checks the clock that tests put in place of the host's, stepped by hand or running on with the
 * host. The tests read time through the free functions, as a program does, and watch the steady
 * milliseconds and the local time separately. Nested clocks end in reverse order, each handing its
 * progress to the one before.
 */
#include "platform/clock/clock.h"

#include <gtest/gtest.h>

#include <optional>

namespace korv {
namespace {

bool Same(const LocalDateTime& a, const LocalDateTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second && a.millisecond == b.millisecond;
}

TEST(TestClockTest, ASteppedClockMovesItsSteadyAndLocalTimeOnlyWhenStepped) {
  TestClock clock(LocalDateTime{2011, 1, 5, 23, 59, 59, 500});
  EXPECT_TRUE(ClockIsStepped());
  EXPECT_EQ(SteppedTestClock(), &clock);
  const std::int64_t start = SteadyNowMs();
  EXPECT_EQ(SteadyNowMs(), start) << "it stands still";
  clock.Advance(750);
  EXPECT_EQ(SteadyNowMs() - start, 750);
  // 23:59:59.500 plus 750 ms is 00:00:00.250 on the next day.
  EXPECT_TRUE(Same(LocalNow(), {2011, 1, 6, 0, 0, 0, 250})) << "across midnight";
  // Setting the local time leaves the steady milliseconds where they are.
  clock.SetLocal({2000, 2, 28, 12, 0, 0, 0});
  EXPECT_EQ(SteadyNowMs() - start, 750);
  clock.Advance(24 * 3600 * 1000);
  EXPECT_TRUE(Same(LocalNow(), {2000, 2, 29, 12, 0, 0, 0}));
  // A negative step is ignored, so the steady difference stays at 750 + 86400000.
  clock.Advance(-5);
  EXPECT_EQ(SteadyNowMs() - start, 750 + 24 * 3600 * 1000) << "never backwards";
}

TEST(TestClockTest, TheClockThatWasThereComesBackMovedOnToWhereTheTestClockGot) {
  const std::int64_t hostBefore = SteadyNowMs();
  {
    TestClock outer(LocalDateTime{2011, 1, 5, 8, 0, 0, 0});
    const std::int64_t outerStart = SteadyNowMs();
    EXPECT_GE(outerStart, hostBefore) << "a test clock goes on from the reading it replaces";
    {
      TestClock inner(LocalDateTime{1998, 12, 25, 14, 5, 9, 0});
      // A new clock sets the local time but takes over the steady reading.
      EXPECT_EQ(SteadyNowMs(), outerStart);
      EXPECT_EQ(LocalNow().year, 1998);
      inner.Advance(10000);
    }
    EXPECT_EQ(SteppedTestClock(), &outer);
    EXPECT_EQ(SteadyNowMs() - outerStart, 10000) << "the outer clock caught up with the inner one";
    // The outer clock keeps its own date and gains only the 10 s that the inner one advanced.
    EXPECT_TRUE(Same(LocalNow(), {2011, 1, 5, 8, 0, 10, 0}));
    outer.Advance(3600 * 1000);
  }
  EXPECT_FALSE(ClockIsStepped());
  EXPECT_EQ(SteppedTestClock(), nullptr);
  // Both advances remain in the host's reading: 3600000 + 10000 ms.
  EXPECT_GE(SteadyNowMs() - hostBefore, 3600 * 1000 + 10000) << "the host's steady clock does not run backwards";
  EXPECT_GE(LocalNow().year, 2020) << "the host's local time again";
}

TEST(TestClockTest, ARunningClockRunsWithTheHostFromTheMomentGiven) {
  std::optional<TestClock> clock(std::in_place, LocalDateTime{2026, 12, 13, 9, 30, 15, 0}, TestClock::Pace::kRunning);
  EXPECT_FALSE(ClockIsStepped()) << "loops wait for its timers";
  EXPECT_EQ(SteppedTestClock(), nullptr);
  const std::int64_t start = SteadyNowMs();
  clock->Advance(60000);
  // Host time passes between the two readings, so only a lower bound can be checked.
  EXPECT_GE(SteadyNowMs() - start, 60000);
  const LocalDateTime now = LocalNow();
  EXPECT_EQ(now.hour, 9);
  // 9:30:15 plus 60 s is 9:31:15, which leaves the test some 45 s before the minute would change.
  EXPECT_EQ(now.minute, 31);
}

}  // namespace
}  // namespace korv
