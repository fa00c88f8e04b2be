/*
 * Loads a component's lead options from a process file and saves them back, with the file held in
 * a test install. The fixture writes one process with two thickness rows before each test, and the
 * tests check both the settings and the file's bytes. Saving goes through editable texts: load,
 * show, change a text, save, then load again into fresh settings.
 */
#include <gtest/gtest.h>

#include "common/component/lead_settings.h"
#include "common/program/scoped_install.h"
#include "common/settings/settings.h"
#include "common/settings/settings_ui.h"
#include "common/tests/settings/test_install.h"
#include "common/tests/support/sink_fakes.h"
#include "platform/testing/test_files.h"

namespace korv {
namespace {

using korv::testing::ReadFileBytes;
using korv::testing::WriteFileBytes;

class ComponentOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramConfiguration() = Configuration{};
    WriteFileBytes(file(), "[Plasma]\r\nLeadIn=Arc\r\nThickness1=5mm, 1, 1000, 4, 1.1\r\n"
                           "Thickness2=10mm, 2, 800, 6, 1.2\r\n");
  }
  std::filesystem::path file() const { return install.driveC() / "nest" / "system" / "process.dat"; }

  korv::testing::TestInstall install;
  // Must stay declared before settingsUi, whose callback appends here: members are destroyed in
  // reverse order, so the vector outlives the callback's install.
  std::vector<std::string> warnings;
  // The warnings are recorded for the test's length.
  ScopedInstall<SettingsUi> settingsUi{
      &SetSettingsUi, SettingsUi{[this](HWND, std::string_view text) { warnings.emplace_back(text); }, {}}};
};

TEST_F(ComponentOptionsTest, LoadTakesTheProcessRowOfTheShownThickness) {
  LeadSettings s = InitialLeadSettings();
  s.proximityDistance = 7.0;
  EXPECT_EQ(LoadComponentOptions(s, "Plasma", "10mm"), 0);
  // Arc in the file becomes type 124. The 10mm row gives length 6 and feed 800; the 5mm row would
  // have given 4 and 1000.
  EXPECT_EQ(s.process.leadInType, 124);
  EXPECT_DOUBLE_EQ(s.process.leadInLength, 6.0);
  EXPECT_DOUBLE_EQ(s.process.feedRate, 800.0);
  EXPECT_EQ(s.proximityDistance, 7.0);  // not a process value
  EXPECT_TRUE(warnings.empty());
}

TEST_F(ComponentOptionsTest, SaveStoresTheFieldsThenWritesTheProcess) {
  LeadSettings s = InitialLeadSettings();
  ASSERT_EQ(LoadComponentOptions(s, "Plasma", "10mm"), 0);
  ComponentOptionTexts t = ShowComponentOptions(s);
  t.leadInLength = "9";
  std::string error;
  ASSERT_EQ(SaveComponentOptions(s, t, false, false, nullptr, "", nullptr, "Plasma", "10mm", &error), 1) << error;
  EXPECT_NE(ReadFileBytes(file()).find("Thickness2=10mm, 2, 800, 9, 1.2\r\n"), std::string::npos);
  LeadSettings back = InitialLeadSettings();
  LoadComponentOptions(back, "Plasma", "10mm");
  EXPECT_DOUBLE_EQ(back.process.leadInLength, 9.0);

  // A refused 90-degree question writes nothing.
  testing::ScriptedMessageSink no(7);
  // A line lead-in at 90 degrees raises the question. The answer 7 is not a yes, so the save
  // returns 0 and the row keeps 9 instead of taking 11.
  s.process.leadInType = kLeadInLine;
  t.leadInAngle = "90";
  t.leadInLength = "11";
  EXPECT_EQ(SaveComponentOptions(s, t, false, false, &no, "", nullptr, "Plasma", "10mm", &error), 0);
  EXPECT_NE(ReadFileBytes(file()).find("Thickness2=10mm, 2, 800, 9, 1.2\r\n"), std::string::npos);
}

}  // namespace
}  // namespace korv
