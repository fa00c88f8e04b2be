#include "common/ui/about.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/tests/ui/ui_fixture.h"
#include "platform/win/dialog.h"

namespace korv {
namespace {

TEST(AboutTest, FreeMemoryIsPhysicalPlusPagingInKilobytes) {
  EXPECT_EQ(FormatFreeMemory(1536000000ull, 512000000ull), "2000000 KB Free");
  EXPECT_EQ(FormatFreeMemory(0, 0), "0 KB Free");
  EXPECT_EQ(FormatFreeMemory(1023, 0), "0 KB Free");
  // Past 4 GB the count does not wrap.
  EXPECT_EQ(FormatFreeMemory(8ull << 30, 8ull << 30), "16777216 KB Free");
}

TEST(AboutTest, SanityCheckDividesByZeroAndGoesOn) {
  EXPECT_EQ(TestFloatingPoint(131), 1);
  EXPECT_EQ(TestFloatingPoint(130), 0);
}

using AboutDialogTest = testing::UiFixture;

TEST_F(AboutDialogTest, ShowsVersionBuildDateAndMemoryAndClosesWithOne) {
  LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
  struct Case {
    UiHost program;
    const char* templateName;
    unsigned closeKey;
  };
  for (const Case& c : {Case{UiHost::Design, "ABOUTDES", VK_ESCAPE}, Case{UiHost::Nesting, "ABOUT", VK_RETURN}}) {
    SCOPED_TRACE(c.templateName);
    std::string version, date, memory;
    ScriptDialog(c.templateName, [&](HWND dialog) {
      version = GetDlgItemTextBytes(dialog, kAboutVersionField);
      date = GetDlgItemTextBytes(dialog, kAboutBuildDateField);
      memory = GetDlgItemTextBytes(dialog, kAboutMemoryField);
      SendKeyInput(c.closeKey);
      PumpMessages();
    });
    EXPECT_EQ(ShowAboutDialog(nullptr, c.program), 1);
    EXPECT_EQ(version, "2.11");
    // The library's own compile date: the test may have been compiled on
    // another day.
    EXPECT_EQ(date, ProgramBuildDate());
    ASSERT_EQ(date.size(), 11u);  // "Sep  7 2010"
    EXPECT_GE(memory.size(), std::strlen(" KB Free"));
    EXPECT_EQ(memory.substr(memory.size() - 8), " KB Free");
  }
}

}  // namespace
}  // namespace korv
