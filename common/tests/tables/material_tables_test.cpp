#include "common/program/scoped_install.h"
#include "common/tables/material_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/model/element.h"
#include "common/settings/settings.h"
#include "common/settings/settings_ui.h"
#include "common/tests/settings/test_install.h"
#include "platform/testing/test_files.h"

namespace korv {
namespace {

using korv::testing::ReadFileBytes;
using korv::testing::WriteFileBytes;

class MaterialTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramConfiguration() = Configuration{};
    std::filesystem::create_directories(prodDir());
  }
  void TearDown() override { FreeMaterialDescriptionCache(); }
  std::filesystem::path systemDir() const { return install.driveC() / "nest" / "system"; }
  std::filesystem::path prodDir() const { return install.driveC() / "nest" / "user" / "prod" / "root"; }

  korv::testing::TestInstall install;
  std::vector<std::string> warnings;
  // The warnings are recorded for the test's length.
  ScopedInstall<SettingsUi> settingsUi{
      &SetSettingsUi, SettingsUi{[this](HWND, std::string_view text) { warnings.emplace_back(text); }, {}}};
};

TEST_F(MaterialTablesTest, ThicknessWalkTakesInterpolatesOrWarns) {
  WriteFileBytes(systemDir() / "process.dat",
                 "[Plasma]\r\nLeadOutPercent=50\r\n"
                 "Thickness1=5mm, 1, 1000, 4, 1.1\r\nThickness2=10mm, 2, 800, 6, 1.2\r\n"
                 "Thickness3=20mm, 4, 400, 10, 1.6\r\n[Empty]\r\n");
  struct Case {
    double t;
    int result;
    double pierce, feed, lead, nozzle;
    const char* warning;
  };
  const Case cases[] = {
      {10, 0, 2, 800, 6, 1.2, nullptr},
      {15, 0, 3, 600, 8, 1.4, nullptr},
      {5, 0, 1, 1000, 4, 1.1, nullptr},
      {4, 1, 1, 1, 1, 1, "Thickness of 4mm is below minimum defined thickness of 5mm!\nSetting Feedrate etc. to 1"},
      {25, 1, 1, 1, 1, 1, "Thickness of 25mm is above maximum defined thickness of 20mm!\nSetting Feedrate etc. to 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    warnings.clear();
    ProcessParameters record;
    EXPECT_EQ(ReadProcessRecord("plasma", c.t, record), c.result);
    EXPECT_DOUBLE_EQ(record.pierceTime, c.pierce);
    EXPECT_DOUBLE_EQ(record.feedRate, c.feed);
    EXPECT_DOUBLE_EQ(record.leadInLength, c.lead);
    EXPECT_DOUBLE_EQ(record.nozzleSize, c.nozzle);
    if (c.result == 0) {
      EXPECT_DOUBLE_EQ(record.leadOutLength, c.lead * 0.5);
    }
    ASSERT_EQ(warnings.size(), c.warning ? 1u : 0u);
    if (c.warning) {
      EXPECT_EQ(warnings[0], c.warning);
    }
  }
  warnings.clear();
  ProcessParameters record;
  EXPECT_EQ(ReadProcessRecord("Empty", 8, record), 1);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "Thickness of 8mm is above maximum defined thickness of 0mm!\nSetting Feedrate etc. to 1");
}

TEST_F(MaterialTablesTest, ProcessKeysFollowTheirRules) {
  WriteFileBytes(systemDir() / "process.dat",
                 "[A]\r\nRapid=0\r\nLineMarkRate=0\r\nMinorOpenKerf=3\r\nLeadOutPercent=-5\r\nLeadIn=Arc90\r\n"
                 "LeadOut=xA180\r\nAngle=90\r\nAddKerf=7\r\nMajorDir=-1\r\nThickness1=10mm, 1, 2, 3, 4\r\n"
                 "[B]\r\nLeadIn=xA180\r\nLeadOut=Line\r\nMinorOpenKerf=-1\r\nThickness1=10mm, 1, 2, 3, 4\r\n"
                 "[C]\r\nLeadIn=arc\r\nLeadOut=arc\r\nThickness1=10mm, 1, 2, 3, 4\r\n");
  ProcessParameters a, b, c, d;
  ASSERT_EQ(ReadProcessRecord("A", 10, a), 0);
  EXPECT_EQ(a.rapidRate, 10.0);
  EXPECT_EQ(a.lineMarkRate, 10.0);
  EXPECT_EQ(a.minorOpenKerf, 1);
  EXPECT_EQ(a.leadOutPercent, 0);
  EXPECT_EQ(a.leadInType, kLeadInArc);
  EXPECT_EQ(a.leadOutType, kLeadOutA180);
  EXPECT_DOUBLE_EQ(a.leadInAngle, 90 * 3.141592654 / 180);
  EXPECT_EQ(a.addKerf, 1);
  EXPECT_EQ(a.majorDirection, -1);
  EXPECT_EQ(a.leadInExtension, 1);
  ASSERT_EQ(ReadProcessRecord("B", 10, b), 0);
  EXPECT_EQ(b.leadInType, kLeadInA180);
  EXPECT_EQ(b.leadOutType, kLeadOutLine);
  EXPECT_EQ(b.minorOpenKerf, -1);
  ASSERT_EQ(ReadProcessRecord("C", 10, c), 0);
  EXPECT_EQ(c.leadInType, kLeadInLine);  // the tests are case-sensitive
  EXPECT_EQ(c.leadOutType, kLeadOutNone);
  EXPECT_EQ(ReadProcessRecord("Missing", 10, d), 1);  // no rows: above the maximum
  EXPECT_EQ(d.leadInType, kLeadInLine);
  EXPECT_EQ(d.rapidRate, 10.0);
}

TEST_F(MaterialTablesTest, WritingLeadValuesTouchesOnlyTheMatchingRow) {
  const auto file = systemDir() / "process.dat";
  WriteFileBytes(file, "[Processes]\r\nProcess1=Gas\r\n\r\n[Gas]\r\nRapid=9000\r\n"
                       "Thickness1=10mm, 2.5, 300, 5, 1.2\r\nThickness2=20mm, 3, 200, 7, 1.5\r\n\r\n[Other]\r\nX=1\r\n");
  ProcessParameters record;
  record.leadInType = kLeadInArc;
  record.leadInAngle = 45 * 3.141592654 / 180;
  record.leadOutType = kLeadOutNone;
  record.leadInLength = 8;
  record.minorOpenKerf = -1;
  record.addKerf = 1;
  std::string error;
  ASSERT_EQ(WriteProcessValues("gas", 15, record, &error), 1) << error;
  std::string text = ReadFileBytes(file);
  EXPECT_NE(text.find("Thickness1=10mm, 2.5, 300, 5, 1.2\r\nThickness2=20mm, 3, 200, 7, 1.5\r\n"), std::string::npos);
  ProcessParameters back;
  ReadProcessRecord("Gas", 10, back);
  EXPECT_EQ(back.leadInType, kLeadInArc);
  EXPECT_NEAR(back.leadInAngle, record.leadInAngle, 1e-12);
  EXPECT_EQ(back.leadOutType, kLeadOutNone);
  EXPECT_EQ(back.minorOpenKerf, -1);
  EXPECT_EQ(back.addKerf, 1);
  EXPECT_EQ(back.rapidRate, 9000);

  ASSERT_EQ(WriteProcessValues("Gas", 20, record, &error), 1);
  text = ReadFileBytes(file);
  EXPECT_NE(text.find("Thickness1=10mm, 2.5, 300, 5, 1.2\r\nThickness2=20mm, 3, 200, 8, 1.5\r\n"), std::string::npos);
  EXPECT_NE(text.find("[Other]\r\nX=1\r\n"), std::string::npos);
}

TEST_F(MaterialTablesTest, MaterialsOfAProductionDirectory) {
  WriteFileBytes(systemDir() / "mattypes.dat",
                 "[Materials]\r\nMat1=MS\r\nMat2=AL\r\n[MS]\r\nDescription=Mild steel\r\nDensity=7.85\r\n"
                 "[AL]\r\nDescription=Aluminium\r\nDensity=2.7\r\n");
  WriteFileBytes(prodDir() / "material.dat",
                 "[Mat1]\r\nType=MS\r\nThickness=10mm\r\nProcess=Plasma\r\n"
                 "[Mat2]\r\nType=AL\r\nThickness=2.5mm\r\nProcess=Laser\r\n"
                 "[Mat4]\r\nType=MS\r\nThickness=20mm\r\nProcess=Gas\r\n"
                 "[Mat5]\r\nType=XX\r\nThickness=mm\r\nProcess=Gas\r\n");
  EXPECT_EQ(GetMaterialType("c:", "root", 1), "AL");
  EXPECT_EQ(GetMaterialType("c:", "root", 1, 2), "A");
  EXPECT_EQ(GetMaterialThicknessValue("c:", "root", 1), 2.5f);
  EXPECT_EQ(GetMaterialThicknessValue("c:", "root", 4), 0);
  EXPECT_DOUBLE_EQ(GetMaterialDensity("c:", "root", 1), 2.7e-6);
  EXPECT_DOUBLE_EQ(GetMaterialDensity("c:", "root", 4), 7.85e-6);  // type without a section
  EXPECT_EQ(FormatMaterialDescription("c:", "root", 0, 0), "MS Mild steel, 10mm, Plasma");
  EXPECT_EQ(FormatMaterialDescription("c:", "root", 0, 1), "Plasma");
  EXPECT_EQ(FormatMaterialDescription("c:", "root", 2, 0), std::nullopt);
  EXPECT_EQ(GetMaterialDescriptions("c:", "root"),
            (std::vector<std::string>{"MS Mild steel, 10mm, Plasma", "AL Aluminium, 2.5mm, Laser"}));

  // A directory name that would lead out of the data tree reads nothing.
  WriteFileBytes(install.driveC() / "nest" / "user" / "material.dat", "[Mat1]\r\nType=MS\r\n");
  for (const char* dir : {"..", "..\\prod\\root", "root\\..\\..", "c:\\x", "", "a/b"}) {
    EXPECT_EQ(GetMaterialType("c:", dir, 0), "") << dir;
    EXPECT_EQ(MaterialListPath("c:", dir), "") << dir;
  }
  EXPECT_EQ(MaterialListPath("c:\\..", "root"), "");
  EXPECT_EQ(MaterialListPath("C:", "root"), "C:\\nest\\user\\prod\\root\\material.dat");

  Element component;
  component.kind = 6;
  component.drive = "c:";
  component.directory = "root";
  component.cmp.plateType = 1;
  std::string process, thickness = "untouched";
  GetComponentMaterialFields(component, &process, 65, nullptr, 0, &thickness, 2);
  EXPECT_EQ(process, "Laser");
  EXPECT_EQ(thickness, "A");  // the type, cut to its output size
}

TEST_F(MaterialTablesTest, DescriptionsOnTheRemoteDriveAreKept) {
  WriteFileBytes(systemDir() / "mattypes.dat", "[MS]\r\nDescription=Mild steel\r\n");
  WriteFileBytes(prodDir() / "material.dat", "[Mat1]\r\nType=MS\r\nThickness=10mm\r\nProcess=Plasma\r\n");
  const std::vector<std::string> one = {"MS Mild steel, 10mm, Plasma"};
  ProgramConfiguration().system.RemoteDrive = "c:";
  EXPECT_EQ(GetMaterialDescriptions("C:", "root"), one);
  WriteFileBytes(prodDir() / "material.dat", "");
  EXPECT_EQ(GetMaterialDescriptions("c:", "root"), one);  // from the kept list
  std::filesystem::create_directories(prodDir().parent_path() / "other");
  EXPECT_TRUE(GetMaterialDescriptions("c:", "other").empty());
  ProgramConfiguration().system.RemoteDrive.clear();
  EXPECT_TRUE(GetMaterialDescriptions("c:", "root").empty());  // local drives are read every time
}

}  // namespace
}  // namespace korv
