// The real program started on a fixture installation stays up; a second
// copy refuses to start with its message and ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/forms/instances.h"
#include "platform/process/process.h"
#include "sysman/tests/quennet/sysman_fixture.h"
#include "platform/testing/started_program.h"

namespace korv {
namespace {

class InstanceTest : public testing::SysManFixture {
 protected:
  void SetUp() override {
    initForms_ = false;
    SysManFixture::SetUp();
  }
  void TearDown() override {
    if (first_) testing::EndStartedProgram(*first_, SIGKILL);
    SysManFixture::TearDown();
  }
  std::optional<ChildProcess> first_;
};

TEST_F(InstanceTest, SecondCopyIsRefusedAndTheFirstStays) {
  std::filesystem::create_directories(design_ / "d1");
  first_ = StartProgram(testing::BinDir() / "quennet", {});
  ASSERT_TRUE(first_.has_value());
  const std::string why =
      testing::WaitForProgramTo(first_->pid, [] { return FindWindowByTitle("2.03 - Korvaline System Manager"); });
  ASSERT_TRUE(why.empty()) << "the first copy's window did not come: " << why;
  static char name[] = "quennet";
  static char* argv[] = {name, nullptr};
  InitForms(1, argv, "quennet");

  ScriptMessageBoxAnswer(kAnswerOk);
  Start();
  auto boxes = ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Korvaline System Manager is already running");
  EXPECT_EQ(boxes[0].caption, "Korvaline System Manager");
  EXPECT_EQ(boxes[0].type, static_cast<unsigned>(kMsgExclamation));
  EXPECT_TRUE(Ended());
  EXPECT_FALSE(form_->Visible());
  // The first copy is untouched: still up, and its drive not written.
  EXPECT_TRUE(FindWindowByTitle("2.03 - Korvaline System Manager"));
  EXPECT_FALSE(std::filesystem::exists(user_ / "nestuser.ini"));
}

}  // namespace
}  // namespace korv
