// The viewer as a program of its own: it starts from its main with and
// without a tape, and a second instance beeps once and runs all the same.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "platform/forms/instances.h"
#include "platform/process/process.h"
#include "tapetools/tests/viewer/viewer_fixture.h"
#include "platform/testing/started_program.h"

namespace korv {
namespace {

class JorrelProgramTest : public testing::ViewerTest {
 protected:
  // Waits until the viewer `child` shows a window of that title; empty then,
  // else what the viewer is doing.
  static std::string WaitForTitle(const ChildProcess& child, const std::string& title) {
    return testing::WaitForProgramTo(child.pid, [&] { return FindWindowByTitle(title); });
  }
  void Stop(ChildProcess& child) { testing::EndStartedProgram(child, SIGTERM); }
};

TEST_F(JorrelProgramTest, StartsFromItsOwnMainWithAndWithoutATape) {
  // The configured viewer program of the other programs finds this one.
  auto configured = FindProgram("c:\\Vendrake\\Jorrel.exe");
  ASSERT_TRUE(configured.has_value());
  EXPECT_EQ(*configured, std::filesystem::canonical(::korv::testing::BinDir() / "jorrel"));

  auto bare = StartProgram(::korv::testing::BinDir() / "jorrel", {});
  ASSERT_TRUE(bare.has_value());
  EXPECT_EQ(WaitForTitle(*bare, "Orvane Tape Viewing Utility"), "");
  Stop(*bare);

  auto withTape = StartProgram(::korv::testing::BinDir() / "jorrel", {"C:\\TAPES\\PLATE.TAP"});
  ASSERT_TRUE(withTape.has_value());
  EXPECT_EQ(WaitForTitle(*withTape, "C:\\TAPES\\PLATE.TAP (ESSI)"), "");

  // A second viewer, started while the first runs, beeps once and works.
  unsigned beeps = BeepCount();
  FrmJorrel& frame = Start({"C:\\TAPES\\PLATE.TAP"});
  EXPECT_EQ(BeepCount(), beeps + 1);
  ASSERT_EQ(frame.Views().size(), 1u);
  EXPECT_EQ(frame.Views()[0]->Caption(), "C:\\TAPES\\PLATE.TAP (ESSI)");
  Stop(*withTape);
}

}  // namespace
}  // namespace korv
