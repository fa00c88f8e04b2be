#include "platform/process/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/events/poll_loop.h"
#include "platform/testing/test_files.h"

namespace korv {
namespace {

// A program that took the signal on its loop ends its own way (here with
// exit code 42, after more than the time the loop has to take it); one
// held where its loop never runs (an open() of a named pipe with no
// writer, which restarts after the handler) ends by the signal once that
// time is up.
TEST(TerminationSignalsTest, ASignalEndsTheProgramWhateverItIsDoing) {
  testing::TempDir dir;
  const std::filesystem::path pipe = dir / "PIPE";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    const char* name;
    bool blocked;
    int signal;
  } cases[] = {
      {"taken on the loop", false, SIGTERM},
      {"held in an open", true, SIGTERM},
      {"held in an open, Ctrl+C", true, SIGINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      PollLoop loop;
      bool taken = false;
      TerminationSignals signals(loop, [&](int) { taken = true; });
      (void)!::write(ready[1], "r", 1);
      if (c.blocked) ::open(pipe.c_str(), O_RDONLY);
      loop.RunUntil([&] { return taken; }, 10000);
      loop.RunUntil([] { return false; }, TerminationSignals::kTakeWithinSeconds * 1000 + 500);
      ::_exit(taken ? 42 : 1);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    // Time to reach the open.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(child, c.signal), 0);
    int status = 0;
    pid_t waited = 0;
    // Far past the time to take it: a program still running then hangs,
    // and one slowed by a busy machine has long ended.
    constexpr auto kHung = std::chrono::seconds(60);
    while ((waited = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() - sent < kHung) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (waited == 0) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      ADD_FAILURE() << "still running a minute after the signal";
      continue;
    }
    const auto took = std::chrono::steady_clock::now() - sent;
    if (c.blocked) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
      // It had its time to take the signal; when it ended after that, a
      // busy machine decides, not the program.
      EXPECT_GE(took, std::chrono::seconds(TerminationSignals::kTakeWithinSeconds) - std::chrono::milliseconds(100));
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << status;
    }
  }
}

}  // namespace
}  // namespace korv
