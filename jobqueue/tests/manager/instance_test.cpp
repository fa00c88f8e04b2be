// The real program started on a fixture installation runs its start-up and
// stays; a second copy refuses to start with its message and ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "jobqueue/tests/manager/manager_fixture.h"
#include "platform/forms/instances.h"
#include "platform/process/process.h"

namespace korv {
namespace {

class InstanceTest : public testing::ManagerFixture {
 protected:
  void SetUp() override {
    initForms_ = false;
    ManagerFixture::SetUp();
  }
  void TearDown() override {
    if (first_) {
      kill(first_->pid, SIGKILL);
      WaitForProgram(*first_, 10000, true);
    }
    ManagerFixture::TearDown();
  }
  std::optional<ChildProcess> first_;
};

TEST_F(InstanceTest, SecondCopyIsRefused) {
  Settings("[JobQueue]\r\nTransactionLogging=-1\r\n[QueueNames]\r\nBurny=1\r\n");
  Queue("[System]\r\nFileVersion=1\r\n\r\n[Burny]\r\n");
  first_ = StartProgram(testing::BinDir() / "ibrant", {});
  ASSERT_TRUE(first_.has_value());
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The caption shows before the start-up has logged its first line.
  auto up = [&] { return FindWindowByTitle("Job Queue Manager - 3.01") && std::filesystem::exists(logFile_); };
  while (!up() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(FindWindowByTitle("Job Queue Manager - 3.01"));
  EXPECT_NE(LogText().find("(JQM) **** PROGRAM STARTS ********"), std::string::npos);
  static char name[] = "ibrant";
  static char* argv[] = {name, nullptr};
  InitForms(1, argv, "ibrant");

  ScriptMessageBoxAnswer(kAnswerOk);
  unsigned beeps = BeepCount();
  Start();
  auto boxes = ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Job Queue Manager is already an active task. Please switch to this task.");
  EXPECT_EQ(boxes[0].type, static_cast<unsigned>(kMsgCritical));
  EXPECT_EQ(BeepCount(), beeps + 1);
  EXPECT_TRUE(Ended());
  EXPECT_FALSE(form_->Visible());
}

}  // namespace
}  // namespace korv
