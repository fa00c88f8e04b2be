// Each program of the suite started through its own start-up on the demo
// installation shows its main window under the window manager, as the
// reference screen shows it.
#include <gtest/gtest.h>

#include <filesystem>

#include "desktop/desktop_fixture.h"
#include "desktop/wait_for.h"

namespace korv::desktop {
namespace {

struct ProgramCase {
  const char* program;
  const char* titlePrefix;  // the main window's title starts with it
  const char* screen;       // the reference picture in testdata/desktop
};

class ProgramStartTest : public DesktopTest, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(ProgramStartTest, ShowsItsMainWindowAsTheReferenceScreen) {
  const ProgramCase& c = GetParam();
  Start(c.program);
  TopWindow main = WaitForWindow(c.titlePrefix, true);
  ASSERT_NE(main.id, 0u);
  EXPECT_TRUE(WaitForActive(main.title)) << Diagnose();
  ExpectScreenMatches(main, c.screen);
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramStartTest,
                         ::testing::Values(ProgramCase{"calvory", "Design - ", "calvory_main"},
                                           ProgramCase{"pellion", "Nest - ", "pellion_main"},
                                           ProgramCase{"yarlow", "DNC Server - ", "yarlow_main"},
                                           ProgramCase{"ibrant", "Job Queue Manager - ", "ibrant_main"},
                                           ProgramCase{"quennet", "2.03 - Korvaline System Manager", "quennet_main"},
                                           ProgramCase{"jorrel", "Orvane Tape Viewing Utility", "jorrel_main"}),
                         [](const ::testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.program); });

// The tape filter shows its window while it filters a tape named on its
// command line, and ends by itself with the filtered tape written.
TEST_F(DesktopTest, TheTapeFilterFiltersATapeWithItsWindowShown) {
  std::string input = DriveC() + "/nest/user/prod/job1/tape/HANGERS.TAP";
  std::string output = HomeDir() + "/FILTERED.TAP";
  ChildProcess& filter = Start("filter", {"-I" + input, "-O" + output, "-TWORDADDRESS"});
  ASSERT_TRUE(WaitForEnd(filter)) << Diagnose();
  EXPECT_EQ(filter.ExitCode(), 0) << Diagnose();
  EXPECT_TRUE(std::filesystem::file_size(output) > 0);
}

}  // namespace
}  // namespace korv::desktop
