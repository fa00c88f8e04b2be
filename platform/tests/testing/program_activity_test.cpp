#include "platform/testing/program_activity.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace korv::testing {
namespace {

// What a started program does, as the child forked here does it.
enum class Doing { kSleeps, kSpins, kEnds, kSleepsWhileItsChildSpins };

[[noreturn]] void Do(Doing doing) {
  switch (doing) {
    case Doing::kSleeps:
      for (;;) pause();
    case Doing::kSpins: {
      volatile unsigned long spins = 0;
      for (;;) spins = spins + 1;
    }
    case Doing::kEnds:
      _exit(0);
    case Doing::kSleepsWhileItsChildSpins:
      if (fork() == 0) Do(Doing::kSpins);
      Do(Doing::kSleeps);
  }
  _exit(1);
}

// A wait for what a program never brings about tells a program that hangs
// (idle), one that has ended and one still at work (starting on a busy
// machine, or in a busy loop: minutes tell them apart) from each other;
// the work of a process the program started counts as its own.
TEST(ProgramActivityTest, AWaitThatGivesUpSaysWhatTheProgramIsDoing) {
  struct Case {
    const char* what;
    Doing doing;
    ProgramsWait end;
  } cases[] = {
      {"hung", Doing::kSleeps, ProgramsWait::kIdle},
      {"busy", Doing::kSpins, ProgramsWait::kStillAtWork},
      {"ended", Doing::kEnds, ProgramsWait::kEnded},
      {"its child busy", Doing::kSleepsWhileItsChildSpins, ProgramsWait::kStillAtWork},
  };
  // Idle for less than the latest: only a program at work reaches it.
  const ProgramsWaitLimits limits{.usualMs = 200, .idleMs = 1000, .latestMs = 3000};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      setpgid(0, 0);
      Do(c.doing);
    }
    setpgid(child, child);
    ProgramActivity activity(child);
    const ProgramsWait end = WaitWhileProgramsWork([] { return false; }, activity, limits);
    EXPECT_EQ(DescribeProgramsWait(end), DescribeProgramsWait(c.end)) << activity.Describe();
    kill(-child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
}

TEST(ProgramActivityTest, AWaitMetEndsWithoutLookingFurther) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) Do(Doing::kSleeps);
  ProgramActivity activity(child);
  int asked = 0;
  EXPECT_EQ(WaitWhileProgramsWork([&] { return ++asked == 3; }, activity), ProgramsWait::kMet);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(DescribeProgramsWait(ProgramsWait::kMet), "");
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

}  // namespace
}  // namespace korv::testing
