#include "common/ui/ui_modules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/tests/ui/ui_fixture.h"

namespace korv {
namespace {

class UiModulesTest : public testing::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
  }
  void TearDown() override {
    FreeProgramModules(UiHost::Design);
    UiFixture::TearDown();
  }

  HWND DesignWindow() {
    return MainWindow({"&File", "&Edit", "&Query", "&Point", "&Line", "&Arc", "&Profile", "&Component",
                       "A&nnotate", "&Options", "&Debug", "&Help"});
  }
};

TEST_F(UiModulesTest, TheDesignProgramLoadsItsPluginsInOrder) {
  HWND window = DesignWindow();
  LoadProgramModules(window, UiHost::Design);

  // Every plug-in is delivered: nothing to report.
  EXPECT_TRUE(ShownMessageBoxes().empty());
  EXPECT_TRUE(ShapeLibraryAvailable());
  EXPECT_TRUE(DimensioningAvailable());
  EXPECT_TRUE(DxfAvailable());
  EXPECT_TRUE(LineMarkingAvailable());
  EXPECT_TRUE(DrillExtensionsAvailable());
  EXPECT_TRUE(DstvAvailable());

  HMENU bar = GetMenu(window);
  EXPECT_EQ(Texts(GetSubMenu(bar, 9)), (std::vector<std::string>{"Own", "&Dimensions...", "&Import..."}));
  EXPECT_EQ(Texts(GetSubMenu(bar, 7)),
            (std::vector<std::string>{"Own", "-", "&Line Marking", "-", "&Hole Set", "Drilling D&atum", "-",
                                      "Post Pro&cess..."}));

  // A module switched off stays off: loading again shows nothing.
  FreeShapeLibraryModule();
  UiResources().plugins[kModuleShapeLibrary].available = false;
  LoadShapeLibraryModule(window);
  EXPECT_TRUE(ShownMessageBoxes().empty());
  EXPECT_FALSE(ShapeLibraryAvailable());
}

TEST_F(UiModulesTest, TheNestingProgramLoadsDimensioningOnly) {
  HWND window = MainWindow({"&Nest", "&Edit", "&Query", "&Repeat", "A&nnotate", "&Cutting", "&Path", "&Group",
                            "&Options", "&Debug", "&Help"});
  LoadProgramModules(window, UiHost::Nesting);
  EXPECT_TRUE(ShownMessageBoxes().empty());
  HMENU bar = GetMenu(window);
  EXPECT_EQ(Texts(GetSubMenu(bar, 4)),
            (std::vector<std::string>{"Own", "-", "&Show Dimensions", "Dimension &Line", "Dimension &Radius",
                                      "Dimension &Diameter", "Dimension &Angle"}));
  EXPECT_EQ(Texts(GetSubMenu(bar, 8)), (std::vector<std::string>{"Own", "&Dimensions..."}));
  EXPECT_EQ(UiResources().plugins[kModuleDxf].library, nullptr);
  FreeProgramModules(UiHost::Nesting);
  EXPECT_EQ(UiResources().plugins[kModuleDimensioning].library, nullptr);
}

TEST_F(UiModulesTest, APluginWithoutItsInstallerIsReportedAndStillFreed) {
  HWND window = DesignWindow();
  // The DSTV library stands in for a dimensioning plug-in that lacks the
  // dimensioning installer.
  PluginSpec spec = PluginSpecOf(kModuleDimensioning);
  spec.fileName = "Ferrant.Dll";
  ScriptMessageBoxAnswer(IDOK);
  LoadPluginModule(kModuleDimensioning, spec, window, UiHost::Design);
  auto shown = ShownMessageBoxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Error Loading Dimensioning Library\nDimensioning disabled!");
  EXPECT_FALSE(DimensioningAvailable());
  EXPECT_NE(UiResources().plugins[kModuleDimensioning].library, nullptr);
  FreeDimensioningModule();
  EXPECT_EQ(UiResources().plugins[kModuleDimensioning].library, nullptr);
}

TEST_F(UiModulesTest, EveryPluginMissingGivesSixMessagesInLoadingOrder) {
  HWND window = DesignWindow();
  const PluginModule order[] = {kModuleDimensioning, kModuleDxf,             kModuleLineMarking,
                                kModuleShapeLibrary, kModuleDrillExtensions, kModuleDstv};
  for (PluginModule module : order) {
    PluginSpec spec = PluginSpecOf(module);
    spec.fileName = "Absent.Dll";
    ScriptMessageBoxAnswer(IDOK);
    LoadPluginModule(module, spec, window, UiHost::Design);
  }
  const char* const expected[] = {
      "Can't Load Dimensioning Library\nDimensioning disabled!", "Can't Load DXF Library\nDXF disabled!",
      "Can't Load Line Marking Library\nLine Marking disabled!", "Can't Load Shape Library!",
      "Can't Load Drill Extensions Library!", "Can't Load DSTV Library\nDSTV disabled!"};
  auto shown = ShownMessageBoxes();
  ASSERT_EQ(shown.size(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(shown[i].text, expected[i]);
  for (PluginModule module : order) EXPECT_FALSE(UiResources().plugins[module].available);
  EXPECT_EQ(Texts(GetSubMenu(GetMenu(window), 9)), std::vector<std::string>{"Own"});
}

}  // namespace
}  // namespace korv
