// Two programs of one user: the second sees the first as a previous
// instance and finds its windows by title; a killed one counts as gone.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/forms/app.h"
#include "platform/forms/form.h"
#include "platform/forms/instances.h"
#include "platform/process/process.h"
#include "platform/testing/scratch_install.h"
#include "platform/testing/test_files.h"
#include "platform/testing/started_program.h"

namespace korv {
namespace {

class InstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static char name[] = "forms_instance_test";
    static char* argv[] = {name, nullptr};
    InitForms(1, argv, "forms_instance_test");
  }

  // Starts the probe and waits for its answer.
  // `environment`, when given, is held while the environment is changed
  // and the probe started: another thread reading it meanwhile would race.
  std::optional<ChildProcess> Start(const std::string& caption, const std::string& out, const std::string& search,
                                    std::string* answer, std::mutex* environment = nullptr) {
    std::unique_lock<std::mutex> hold;
    if (environment) hold = std::unique_lock<std::mutex>(*environment);
    setenv("PROBE_CAPTION", caption.c_str(), 1);
    setenv("PROBE_OUT", (dir_ / out).c_str(), 1);
    auto child = StartProgram(testing::BinDir() / "forms_instance_probe", {search});
    unsetenv("PROBE_CAPTION");
    unsetenv("PROBE_OUT");
    if (hold) hold.unlock();
    if (child) {
      const std::string why = testing::WaitForProgramTo(child->pid, [&] { return std::filesystem::exists(dir_ / out); });
      EXPECT_EQ(why, "") << "the probe did not answer";
    }
    *answer = testing::ReadFileBytes(dir_ / out);
    return child;
  }

  testing::ScratchInstall dir_{""};
};

TEST_F(InstanceTest, SecondProgramSeesTheFirstUntilItIsKilled) {
  std::string first, second, third;
  auto a = Start("Orvane DNC Server", "a.txt", "Orvane DNC Server", &first);
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(first, "prev=0 found=1\n");  // its own window
  EXPECT_TRUE(FindWindowByTitle("Orvane DNC Server"));
  EXPECT_FALSE(FindWindowByTitle("Orvane DNC"));
  EXPECT_FALSE(PrevInstance());  // another program's record

  auto b = Start("", "b.txt", "Orvane DNC Server", &second);
  EXPECT_EQ(second, "prev=1 found=1\n");
  if (b) WaitForProgram(*b, 10000, true);

  testing::EndStartedProgram(*a, SIGKILL);
  EXPECT_FALSE(FindWindowByTitle("Orvane DNC Server"));
  auto c = Start("", "c.txt", "Orvane DNC Server", &third);
  EXPECT_EQ(third, "prev=0 found=0\n");
  if (c) WaitForProgram(*c, 10000, true);
}

// Programs starting while another one keeps looking for windows: the
// searcher removes records nobody holds, so a record must never be seen
// before its program holds it, or the program would vanish from the search.
TEST_F(InstanceTest, AProgramStartingWhileOthersSearchIsAlwaysFound) {
  std::atomic<bool> stop{false};
  // The search reads the environment (the Windows directory), which the
  // test changes to start each probe.
  std::mutex environment;
  std::thread searcher([&] {
    while (!stop) {
      std::lock_guard<std::mutex> hold(environment);
      RunningInstances();
    }
  });
  for (int i = 0; i < 16; ++i) {
    const std::string caption = "Probe " + std::to_string(i);
    std::string answer;
    auto child = Start(caption, "s" + std::to_string(i) + ".txt", caption, &answer, &environment);
    EXPECT_TRUE(child.has_value());
    if (!child) break;
    EXPECT_EQ(answer, "prev=0 found=1\n") << caption;
    {
      std::lock_guard<std::mutex> hold(environment);
      EXPECT_TRUE(FindWindowByTitle(caption)) << caption;
    }
    testing::EndStartedProgram(*child, SIGKILL);
  }
  stop = true;
  searcher.join();
}

// A program changing another window's caption rewrites its record all the
// time; its main window must still be found by every search.
TEST_F(InstanceTest, AProgramRewritingItsRecordIsAlwaysFound) {
  setenv("PROBE_FLICKER", "1", 1);
  std::string answer;
  auto child = Start("Orvane DNC Server", "f.txt", "Orvane DNC Server", &answer);
  unsetenv("PROBE_FLICKER");
  ASSERT_TRUE(child.has_value());
  EXPECT_EQ(answer, "prev=0 found=1\n");
  int missed = 0;
  for (int i = 0; i < 2000; ++i) missed += FindWindowByTitle("Orvane DNC Server") ? 0 : 1;
  EXPECT_EQ(missed, 0);
  testing::EndStartedProgram(*child, SIGKILL);
}

TEST_F(InstanceTest, OwnFormsCaptionsAndTitleAreFound) {
  SetAppTitle("Orvane Job Queue Manager");
  Form f("frmJobQueue");
  f.SetCaption("Job Queue Manager - 3.01");
  EXPECT_TRUE(FindWindowByTitle("Orvane Job Queue Manager"));
  EXPECT_FALSE(FindWindowByTitle("Job Queue Manager - 3.01"));  // not loaded yet
  f.Load();
  EXPECT_TRUE(FindWindowByTitle("Job Queue Manager - 3.01"));
  f.Unload();
  EXPECT_FALSE(FindWindowByTitle("Job Queue Manager - 3.01"));
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

TEST_F(InstanceTest, AProgramWithEveryControlStartsAndEndsItself) {
  setenv("SHOWCASE_OUT", (dir_ / "showcase.txt").c_str(), 1);
  auto child = StartProgram(testing::BinDir() / "forms_showcase", {});
  unsetenv("SHOWCASE_OUT");
  ASSERT_TRUE(child.has_value());
  std::string why;
  WaitResult result = testing::WaitForToolToEnd(*child, why);
  EXPECT_EQ(result.status, WaitStatus::kExited) << why;
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(testing::ReadFileBytes(dir_ / "showcase.txt"), "Showcase 13 visible\n");
}

}  // namespace
}  // namespace korv
