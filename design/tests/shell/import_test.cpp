// File/Import in the running program: a DSTV plate offered by "*.nc*",
// detected, imported and named after its file; nothing at all without the
// DSTV plug-in; a DXF drawing with an inserted block.
#include <gtest/gtest.h>

#include "common/ui/ui_modules.h"
#include "common/ui/ui_resources.h"
#include "design/tests/shell/shell_fixture.h"

namespace korv::testing {
namespace {

class ImportTest : public DesignProgramTest {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(install_.driveC() / "dxf");
    std::filesystem::copy_file(TestDataPath("design/exchange/dstv/plate.nc1"), install_.driveC() / "dxf" / "PLATE.NC1");
    ASSERT_TRUE(Start());
  }
};

TEST_F(ImportTest, ADstvPlateIsImportedAndNamedAfterItsFile) {
  ScriptFileDialog(true, "c:\\dxf\\PLATE.NC1", 1);  // "DSTV Files(*.nc*)"
  Command(1600);
  EXPECT_EQ(CountKind(CurrentDesign(), kProfileKind), 1);
  EXPECT_EQ(CountKind(CurrentDesign(), kTextKind), 2);
  EXPECT_EQ(CurrentDesign().proposedName, "PLATE");
  EXPECT_EQ(UnusedScriptEntries(), 0);
}

TEST_F(ImportTest, ADxfDrawingIsImportedWithItsBlocks) {
  std::filesystem::copy_file(TestDataPath("design/exchange/dxf/insert_base_point.dxf"),
                             install_.driveC() / "dxf" / "BRACKET.DXF");
  ScriptFileDialog(true, "c:\\dxf\\BRACKET.DXF", 2);  // "DXF Files(*.dxf)"
  Command(1600);
  ASSERT_EQ(CountKind(CurrentDesign(), kLineKind), 1);
  EXPECT_NEAR(CurrentDesign().first->line.end.y, 70, 1e-9);
  EXPECT_EQ(CurrentDesign().proposedName, "BRACKET");
  EXPECT_EQ(UnusedScriptEntries(), 0);
}

// A drawing of splines only: the reader lists what it left out, then the
// command names the file that gave the design nothing.
TEST_F(ImportTest, ADxfDrawingOfSplinesOnlySaysWhatWasLeftOutAndThatNothingCameIn) {
  std::filesystem::copy_file(TestDataPath("design/exchange/dxf/splines_only.dxf"),
                             install_.driveC() / "dxf" / "SPLINES.DXF");
  const std::size_t before = ShownMessageBoxes().size();
  ScriptMessageBoxAnswer(IDOK);
  ScriptMessageBoxAnswer(IDOK);
  ScriptFileDialog(true, "c:\\dxf\\SPLINES.DXF", 2);  // "DXF Files(*.dxf)"
  Command(1600);
  EXPECT_EQ(CurrentDesign().first, nullptr);
  const auto boxes = ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), before + 2);
  EXPECT_EQ(boxes[before].text, "Not imported: 2 SPLINE.");
  EXPECT_EQ(boxes[before].caption, "DXF Import");
  EXPECT_EQ(boxes[before + 1].text, "No elements were imported from file\nc:\\dxf\\SPLINES.DXF");
  EXPECT_EQ(UnusedScriptEntries(), 0);
}

TEST_F(ImportTest, WithoutTheDstvPluginTheFileImportsNothing) {
  UiResources().plugins[kModuleDstv].available = false;
  const std::size_t boxesBefore = ShownMessageBoxes().size();
  ScriptFileDialog(true, "c:\\dxf\\PLATE.NC1", 3);  // "All Files(*.*)"
  Command(1600);
  EXPECT_EQ(CurrentDesign().first, nullptr);
  EXPECT_EQ(ShownMessageBoxes().size(), boxesBefore);
  UiResources().plugins[kModuleDstv].available = true;
}

}  // namespace
}  // namespace korv::testing
