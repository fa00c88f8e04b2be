// The drilling post-processor's device side on a pseudo-terminal pair: the
// Psion at 7 data bits with odd parity gets every line but the header, each
// with its parity bit and CR LF, while its line runs 8 bits without parity.
#include <gtest/gtest.h>

#include "common/component/component.h"
#include "common/settings/settings.h"
#include "design/drill/drill_drivers.h"
#include "design/drill/drill_program_services.h"
#include "design/tests/drill/drill_fixtures.h"
#include "platform/testing/pseudo_terminal.h"

namespace korv::testing {
namespace {

std::string OddParity(std::string text) {
  for (char& c : text) {
    // The top bit is set only where the count of ones is even: N is 0x4E with four ones and
    // becomes 0xCE, while 1 is 0x31 with three and stays.
    if (__builtin_popcount(static_cast<unsigned char>(c)) % 2 == 0) c = static_cast<char>(c | 0x80);
  }
  return text;
}

class DrillDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pair's drive map is the tree's: both live in one Windows directory.
    WriteFileBytes(pty.windowsDirectory() / "drives.map",
                   ReadFileBytes(pty.windowsDirectory() / "drives.map") + "C:=" + tree.Drive().string() + "\r\n");
    ConstructDesign(design);
    // Drive and job name match the tree's tape folder, where PLATE.TAP is looked for later.
    component = CreateComponent(design, "c:", "PROD1", "PLATE", "", 0);
    SiteSettings& site = ProgramConfiguration().site;
    // The configuration is shared by the whole program, so it is cleared before each test sets its
    // own line.
    site = SiteSettings{};
    site.CurrentDevice = 0;
    site.CommLines[0].Settings = "COM5:9600,o,7,1";
    ASSERT_TRUE(BuildCommDCB(site.CommLines[0].Settings, &site.CommLines[0].dcb));
    WriteFileBytes(pty.windowsDirectory() / "dedever32.ini", "[DrillPP1]\r\n");
  }
  void TearDown() override { DestroyDesign(design); }

  // Needs SetUp's ini file, whose [DrillPP1] section is empty, so the tape takes its form from the
  // driver's defaults.
  std::unique_ptr<AnilamDrillPP> Make() {
    DrillPostEnvironment env = tree.Environment(&ui);
    env.configurationFile = pty.windowsDirectory() / "dedever32.ini";
    env.toPsion = true;
    env.device = &device;
    auto pp = std::make_unique<AnilamDrillPP>(env);
    pp->SetComponent(component);
    pp->ReadSettings(1);
    pp->SetProgID("12");
    return pp;
  }
  // Refers to the live settings, so each call sees what the driver has changed since the last one.
  const DCB& Line() { return ProgramConfiguration().site.CommLines[0].dcb; }

  DrillTree tree;
  PseudoTerminal pty{5};
  ScriptedUi ui;
  DrillTapeDevice device;
  DesignDatabase design;
  Element* component = nullptr;
};

TEST_F(DrillDeviceTest, ThePsionGetsEveryLineButTheHeaderWithItsParityBit) {
  ASSERT_TRUE(pty.ok());
  auto pp = Make();
  ASSERT_EQ(pp->OpenTapeFile(nullptr), 1);
  EXPECT_EQ(pp->parityMode, 1);
  // Seven data bits and the parity bit computed in software fill the 8 bits, so the line itself
  // must add no parity.
  EXPECT_EQ(Line().ByteSize, 8);
  EXPECT_EQ(Line().Parity, kNoParity);
  pp->StartProgram();
  pp->SelectTool(1, kHoleTool, 10, 0, 0, 0);
  pp->DrillAt(12.5, 7, 1);
  pp->DrillAt(30, 7, 1);
  pp->ToolChange(1, kHoleTool);
  pp->EndProgram();
  pp->WriteEndCode();
  ASSERT_EQ(pp->EndPostProcess(), 1);
  // Ending the run puts back the settings parsed from the COM5 string.
  EXPECT_EQ(Line().ByteSize, 7);
  EXPECT_EQ(Line().Parity, kOddParity);
  EXPECT_EQ(pty.ReadAvailable(),
            OddParity("N1 G83 X12.50 Y7.00 M3 AUX101 \r\nN2 X30.00 Y7.00 \r\nN3 G80 M2 AUX100 \r\n"));
  // The file keeps the header, with the program id 12 padded to eight digits, and its bytes carry
  // no parity bits.
  EXPECT_EQ(ReadFileBytes(tree.TapeFolder() / "PLATE.TAP"),
            "-P00000012 PLATE.TAP\r\nN1 G83 X12.50 Y7.00 M3 AUX101 \r\nN2 X30.00 Y7.00 \r\nN3 G80 M2 AUX100 \r\n");
  // Destroyed before the check, so a message box shown by the destructor would count too.
  pp.reset();
  EXPECT_TRUE(ui.messages.boxes.empty());
}

TEST_F(DrillDeviceTest, ARunDestroyedEarlyPutsTheLineSettingsBack) {
  ASSERT_TRUE(pty.ok());
  auto pp = Make();
  ASSERT_EQ(pp->OpenTapeFile(nullptr), 1);
  pp->StartProgram();
  EXPECT_EQ(Line().ByteSize, 8);
  // EndPostProcess has not run, so the destructor alone has to restore the line.
  pp.reset();
  EXPECT_EQ(Line().ByteSize, 7);
  EXPECT_EQ(Line().Parity, kOddParity);
}

}  // namespace
}  // namespace korv::testing
