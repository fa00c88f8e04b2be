// The forms loop keeps the EventLoop's promises, as the poll loop does:
// timers fire in due order at their own times when the clock is stepped,
// callbacks may remove themselves and each other, a silent watch is not
// polled, and a hang-up is reported. A server that sends a line, hears it
// went and sends the next costs less than one message of the loop a line.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/comm/tcp_socket.h"
#include "platform/events/event_loop.h"
#include "platform/forms/app.h"
#include "platform/forms/form_driver.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/system_call_count.h"
#include "platform/testing/test_files.h"
#include "platform/win/window.h"

namespace korv {
namespace {

class FormsEventLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static char name[] = "forms_event_loop_test";
    static char* argv[] = {name, nullptr};
    InitForms(1, argv, "forms_event_loop_test");
  }
  // Pumps the forms loop until `done` or a minute of real time: a busy
  // machine may hold this process for seconds; a minute is an event that
  // never comes.
  bool PumpUntil(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      driver_.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // A machine's connection to `server`, taken through `listener`, with
  // nothing left for the loop to do.
  void ConnectMachine(SocketControl& listener, SocketControl& server, int& machine) {
    ASSERT_TRUE(listener.SetLocalPort(0).ok());
    listener.SetBindAddress("127.0.0.1");
    ASSERT_TRUE(listener.Listen().ok());
    listener.SetOnConnectionRequest([&server](long request) { server.Accept(request); });
    machine = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(listener.LocalPort()));
    ASSERT_EQ(connect(machine, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_TRUE(PumpUntil([&] { return server.State() == kSckConnected; }));
    ASSERT_TRUE(PumpUntilTheLoopLooked());
  }
  // What dispatching the loop's messages cost until a piece of work ended.
  struct Cost {
    int messages = 0;
    std::optional<std::uint64_t> calls;
  };
  // Calls `start`, then dispatches the loop's messages until `done` (or
  // `tries` looks at the queue), counting them and this process's system
  // calls meanwhile.
  Cost DispatchUntil(const std::function<void()>& start, const std::function<bool()>& done, int tries) {
    testing::SystemCallCounter calls(getpid());
    calls.Start();
    start();
    Cost cost;
    MSG msg;
    for (int i = 0; i < tries && !done(); ++i) {
      if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) continue;
      DispatchMessage(&msg);
      ++cost.messages;
    }
    cost.calls = calls.Count();
    return cost;
  }
  // Reads `bytes` from the machine's end.
  std::string Receive(int machine, size_t bytes) {
    std::string received;
    char buffer[4096];
    while (received.size() < bytes) {
      const ssize_t n = recv(machine, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      received.append(buffer, static_cast<size_t>(n));
    }
    return received;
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

TEST_F(FormsEventLoopTest, TimersWithoutDelayAndTasksQueuedTogetherRunInOneMessage) {
  EventLoop& loop = FormsEventLoop();
  ASSERT_TRUE(PumpUntilTheLoopLooked());
  std::vector<std::string> ran;
  loop.AddTimer(0, false, [&] { ran.push_back("timer 1"); });
  loop.RunSoon([&] {
    ran.push_back("task");
    // Queued by the pass: it runs after what was queued before it.
    loop.AddTimer(0, false, [&] { ran.push_back("timer 3"); });
  });
  const TimerId removed = loop.AddTimer(0, false, [&] { ran.push_back("removed"); });
  loop.AddTimer(0, false, [&] { ran.push_back("timer 2"); });
  loop.RemoveTimer(removed);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  DispatchMessage(&msg);
  EXPECT_EQ(ran, (std::vector<std::string>{"timer 1", "task", "timer 2", "timer 3"}));
  // Nothing is left for another pass.
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

// A task that queues itself again and again runs a few times a message,
// and the program's other messages come in between.
TEST_F(FormsEventLoopTest, ATaskThatQueuesItselfLetsOtherMessagesIn) {
  EventLoop& loop = FormsEventLoop();
  ASSERT_TRUE(PumpUntilTheLoopLooked());
  int runs = 0;
  bool stop = false;
  std::function<void()> again = [&] {
    ++runs;
    if (!stop) loop.RunSoon(again);
  };
  loop.RunSoon(again);
  constexpr UINT kOther = WM_APP + 5;
  ASSERT_TRUE(PostMessage(nullptr, kOther, 0, 0));
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, kOther);
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  DispatchMessage(&msg);
  const int firstPass = runs;
  EXPECT_GT(firstPass, 1);
  EXPECT_LE(firstPass, 16);
  ASSERT_TRUE(PostMessage(nullptr, kOther, 0, 0));
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, kOther);
  stop = true;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  DispatchMessage(&msg);
  EXPECT_EQ(runs, firstPass + 1);
  EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
}

// The way the DNC server sends a tape: its scheduler walks again in the
// next pass while a tape is on its way, and sends the next line once
// SendComplete said the last one went.
TEST_F(FormsEventLoopTest, ALineSentAndHeardSentCostsOneMessageAndAboutTwoSystemCalls) {
  EventLoop& loop = FormsEventLoop();
  SocketControl listener(loop);
  SocketControl server(loop);
  int machine = -1;
  ASSERT_NO_FATAL_FAILURE(ConnectMachine(listener, server, machine));

  constexpr int kLines = 200;
  const std::string line = "N10 G01 X1000.125 Y20.5 F3000        \r\n";
  int sent = 0;
  bool sending = false;
  server.SetOnSendComplete([&] { sending = false; });
  std::function<void()> walk = [&] {
    if (!sending && sent < kLines) {
      ASSERT_TRUE(server.SendData(line).ok());
      sending = true;
      ++sent;
    }
    if (sent < kLines || sending) loop.AddTimer(0, false, walk);
  };
  const Cost cost = DispatchUntil(walk, [&] { return sent == kLines && !sending; }, 100 * kLines);
  const int messages = cost.messages;
  const std::optional<std::uint64_t> count = cost.calls;
  ASSERT_EQ(sent, kLines);
  EXPECT_LE(messages, kLines + 2);
  if (count) {
    EXPECT_LE(static_cast<double>(*count) / kLines, 2.5);
  } else {
    std::printf("system calls not counted: the kernel does not let this test count them\n");
  }
  EXPECT_EQ(Receive(machine, line.size() * kLines).size(), line.size() * kLines);
  close(machine);
}

// The DNC server's scheduler takes two walks for a line that its machine
// does not answer: one sends the line, the next sees it went and readies
// the next line; SendComplete wakes it. Several lines go out a message,
// and about one system call a line is left.
TEST_F(FormsEventLoopTest, ALineThatTakesTwoStepsCostsLessThanAMessage) {
  EventLoop& loop = FormsEventLoop();
  SocketControl listener(loop);
  SocketControl server(loop);
  int machine = -1;
  ASSERT_NO_FATAL_FAILURE(ConnectMachine(listener, server, machine));

  constexpr int kLines = 400;
  const std::string line = "N10 G01 X1000.125 Y20.5 F3000        \r\n";
  int sent = 0;
  bool sending = false;
  bool awaiting = false;
  TimerId walkQueued = 0;
  std::function<void()> walk;
  auto walkSoon = [&] {
    if (walkQueued == 0) walkQueued = loop.AddTimer(0, false, walk);
  };
  walk = [&] {
    walkQueued = 0;
    bool progress = false;
    if (awaiting) {
      awaiting = false;
      progress = true;
    } else if (!sending && sent < kLines) {
      ASSERT_TRUE(server.SendData(line).ok());
      sending = true;
      awaiting = true;
      ++sent;
      progress = true;
    }
    if (progress) walkSoon();
  };
  server.SetOnSendComplete([&] {
    sending = false;
    walkSoon();
  });
  const Cost cost = DispatchUntil(walk, [&] { return sent == kLines && !sending; }, 100 * kLines);
  const int messages = cost.messages;
  const std::optional<std::uint64_t> count = cost.calls;
  ASSERT_EQ(sent, kLines);
  EXPECT_LE(messages, kLines / 2);
  if (count) {
    EXPECT_LE(static_cast<double>(*count) / kLines, 1.5);
  } else {
    std::printf("system calls not counted: the kernel does not let this test count them\n");
  }
  EXPECT_EQ(Receive(machine, line.size() * kLines).size(), line.size() * kLines);
  close(machine);
}

}  // namespace
}  // namespace korv
