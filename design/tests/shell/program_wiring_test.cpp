// What the design program's wiring brings to the user: the configured
// dimension defaults in a new design, a selected component's lead values in
// the component options, and the file manager's preview window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "common/filemgr/window_file_manager.h"
#include "common/frame/window/preview.h"
#include "common/model/active_set.h"
#include "common/resource_ids/command_ids.h"
#include "common/resource_ids/dialog_ids.h"
#include "common/settings/settings_ui.h"
#include "common/tests/support/shell_checks.h"
#include "design/tests/shell/shell_fixture.h"
#include "platform/testing/test_files.h"

namespace korv::testing {
namespace {

class DesignWiringTest : public DesignProgramTest {
 protected:
  std::filesystem::path UserSettingsFile() const {
    return install_.driveC() / "nest" / "network" / "user1" / "nestuser.ini";
  }
  std::filesystem::path ProcessFile() const { return install_.driveC() / "nest" / "system" / "process.dat"; }
};

TEST_F(DesignWiringTest, ANewDesignTakesTheConfiguredDimensionStyle) {
  WriteFileBytes(UserSettingsFile(), ReadFileBytes(UserSettingsFile()) +
                                         "\r\n[Dimensions]\r\nLeaderOffset=4\r\nLeaderExtension=6\r\nTextSize=15\r\n"
                                         "ArrowSize=7\r\nArrowAngle=25\r\nNoDecPlaces=2\r\n");
  ASSERT_TRUE(Start());
  Command(kCommandFileNew);
  const std::map<int, std::string> shown = ShownDimensionOptions([this] { Command(kCommandDimensionOptions); });
  // The text size is chosen from the extents when the first dimension is made.
  const std::map<int, std::string> configured{{249, "0"}, {243, "7"}, {244, "25"},
                                              {245, "4"}, {248, "6"},  {253, "2"}};
  EXPECT_EQ(shown, configured);
}

TEST_F(DesignWiringTest, SelectingAComponentShowsItsLeadValuesInTheComponentOptions) {
  // Every thickness of the demo's process cuts with 6.5 mm lead-ins.
  std::string process = ReadFileBytes(ProcessFile());
  for (const std::string row : {"Thickness1=10mm, 2.5, 300, ", "Thickness2=20mm, 4, 200, "}) {
    const auto at = process.find(row);
    ASSERT_NE(at, std::string::npos) << row;
    process.replace(at, process.find(',', at + row.size()) - at, row + "6.5");
  }
  WriteFileBytes(ProcessFile(), process);
  ASSERT_TRUE(Start("c:\\nest\\user\\design\\parts\\geometry\\hanger.des"));

  // Other values typed into the options first.
  ScriptDialog("COPTIONS", [](HWND dialog) {
    SetDialogItemText(dialog, kelvane::ids::kOptionsLeadInLength, "33");
    PressDialogButton(dialog, IDOK);
  });
  Command(kCommandComponentOptions);

  bool previewWindow = false;
  ScriptDialog("COMPONEN", [&](HWND dialog) {
    HWND preview = GetDlgItem(dialog, kCompPreviewWindow);
    previewWindow = preview != nullptr;
    // The template's frame stands round the preview window.
    RECT shown{};
    RECT frame{};
    GetWindowRect(preview, &shown);
    GetWindowRect(GetDlgItem(dialog, kCompPreviewFrame), &frame);
    EXPECT_LE(std::abs(shown.left - frame.left), 3);
    EXPECT_LE(std::abs(shown.top - frame.top), 3);
    EXPECT_LE(std::abs(shown.right - frame.right), 3);
    EXPECT_LE(std::abs(shown.bottom - frame.bottom), 3);
    SetDialogItemText(dialog, kCompNameField, "hanger.cmp");
    PressDialogButton(dialog, IDOK);
  });
  Command(kCommandComponentSelect);
  EXPECT_TRUE(previewWindow);
  EXPECT_EQ(PreviewElement(), nullptr);  // the design program previews nothing
  ASSERT_EQ(GetActiveCount(CurrentDesign()), 1);

  std::string leadIn;
  ScriptDialog("COPTIONS", [&](HWND dialog) {
    leadIn = GetDlgItemTextBytes(dialog, kelvane::ids::kOptionsLeadInLength);
    PressDialogButton(dialog, IDCANCEL);
  });
  Command(kCommandComponentOptions);
  EXPECT_EQ(leadIn, "6.5");
}

// A warning of the settings code (the program-number counter out of reach,
// a serial line it cannot set) is a message box with the program's title.
TEST_F(DesignWiringTest, SettingsWarningsAreMessageBoxes) {
  ASSERT_TRUE(Start());
  ScriptMessageBoxAnswer(IDOK);
  ShowSettingsWarning(nullptr, "Can't access network file x");
  const auto boxes = ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Can't access network file x");
  EXPECT_EQ(boxes[0].caption, "Design");
}

}  // namespace
}  // namespace korv::testing
