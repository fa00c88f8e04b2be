// The forms loop keeps the EventLoop's promises, as the poll loop does:
// timers fire in due order at their own times when the clock is stepped,
// callbacks may remove themselves and each other, a silent watch is not
// polled, and a hang-up is reported.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/events/event_loop.h"
#include "platform/forms/app.h"
#include "platform/forms/form_driver.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"

namespace korv {
namespace {

class FormsEventLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static char name[] = "forms_event_loop_test";
    static char* argv[] = {name, nullptr};
    InitForms(1, argv, "forms_event_loop_test");
  }
  bool PumpUntil(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      driver_.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Pumps until a watch on a pipe of its own, readable from the start,
  // has been called: the loop has then polled every watch at least once.
  bool PumpUntilTheLoopLooked() {
    int control[2];
    if (pipe(control) != 0) return false;
    bool called = false;
    EventLoop& loop = FormsEventLoop();
    WatchId watch = loop.AddWatch(control[0], kIoReadable, [&](unsigned) { called = true; });
    const bool looked = write(control[1], "?", 1) == 1 && PumpUntil([&] { return called; });
    loop.RemoveWatch(watch);
    close(control[0]);
    close(control[1]);
    return looked;
  }
  testing::ScratchInstall dir_{""};
  FormDriver driver_;
};

TEST_F(FormsEventLoopTest, TimersFireInDueOrderAtTheirOwnTimes) {
  EventLoop& loop = FormsEventLoop();
  std::int64_t start = loop.NowMs();
  std::vector<std::string> fired;
  auto at = [&](const char* name) { fired.push_back(std::string(name) + "@" + std::to_string(loop.NowMs() - start)); };
  TimerId idle = loop.AddTimer(500, true, [&] { at("idle"); });
  TimerId busy = loop.AddTimer(50, true, [&] { at("busy"); });
  loop.AddTimer(120, false, [&] { at("once"); });
  driver_.Pump();
  EXPECT_TRUE(fired.empty());
  driver_.StepClock(149);
  EXPECT_EQ(fired, (std::vector<std::string>{"busy@50", "busy@100", "once@120"}));
  fired.clear();
  driver_.StepClock(351);
  ASSERT_EQ(fired.size(), 9u);
  EXPECT_EQ(fired.front(), "busy@150");
  EXPECT_EQ(fired[7], "idle@500");
  EXPECT_EQ(fired[8], "busy@500");
  loop.RemoveTimer(idle);
  loop.RemoveTimer(busy);
}

TEST_F(FormsEventLoopTest, CallbacksMayRemoveThemselvesAndEachOther) {
  EventLoop& loop = FormsEventLoop();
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
  driver_.StepClock(100);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(other, 2);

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
  EXPECT_TRUE(PumpUntil([&] { return got == "ab!"; }));
  ASSERT_TRUE(PumpUntilTheLoopLooked());
  EXPECT_EQ(got, "ab!");
  // The "c" waited in the pipe all along: only the removed watch kept it.
  char rest = 0;
  EXPECT_EQ(read(fds[0], &rest, 1), 1);
  EXPECT_EQ(rest, 'c');
  close(fds[0]);
  close(fds[1]);
}

TEST_F(FormsEventLoopTest, SilentWatchIsNotPolledAndHangupIsReported) {
  EventLoop& loop = FormsEventLoop();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  unsigned seen = 0;
  WatchId watch = loop.AddWatch(fds[0], 0, [&](unsigned events) { seen |= events; });
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  ASSERT_TRUE(PumpUntilTheLoopLooked());
  EXPECT_EQ(seen, 0u);
  loop.SetWatchEvents(watch, kIoReadable);
  close(fds[1]);
  EXPECT_TRUE(PumpUntil([&] { return (seen & kIoHangup) != 0; }));
  EXPECT_TRUE(seen & kIoReadable);
  loop.RemoveWatch(watch);
  close(fds[0]);
}

}  // namespace
}  // namespace korv
