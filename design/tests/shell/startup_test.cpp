#include <gtest/gtest.h>

#include <stdexcept>

#include "common/files/design_file.h"
#include "common/geom/line_construct.h"
#include "common/instances/sequence_services.h"
#include "common/program/program_state.h"
#include "common/shell/cad_shell_services.h"
#include "common/ui/ui_modules.h"
#include "common/tests/support/shell_checks.h"
#include "design/tests/shell/shell_fixture.h"
#include "platform/win/menu.h"

namespace korv::testing {
namespace {

TEST_F(DesignProgramTest, StartsMaximisedAndUntitledWithElevenMenus) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(Title(), "Design - <UNTITLED> ");
  EXPECT_NE(GetWindowLongPtr(shell_.mainWindow, GWL_STYLE) & WS_MAXIMIZE, 0);
  HMENU bar = GetMenu(shell_.mainWindow);
  ASSERT_EQ(GetMenuItemCount(bar), 11);
  EXPECT_EQ(GetMenuStringBytes(bar, 10, MF_BYPOSITION), "&Help");
  // Every plug-in is delivered: no message, every module on.
  EXPECT_TRUE(ShownMessageBoxes().empty());
  EXPECT_TRUE(ShapeLibraryAvailable());
  EXPECT_TRUE(DimensioningAvailable());
  EXPECT_TRUE(DxfAvailable());
  EXPECT_TRUE(DrillExtensionsAvailable());
  // The plug-ins put their entries into the program's menus.
  EXPECT_NE(GetMenuStringBytes(bar, 1650, MF_BYCOMMAND), "");
  EXPECT_NE(GetMenuStringBytes(bar, 4060, MF_BYCOMMAND), "");
  EXPECT_NE(GetMenuStringBytes(bar, 3150, MF_BYCOMMAND), "");
  EXPECT_EQ(GetMenuStringBytes(bar, 7930, MF_BYCOMMAND), "Development of a Right Cylinder");
}

TEST_F(DesignProgramTest, EveryCommandsNameFitsTheStatusWindow) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(StatusTextsThatDoNotFit(shell_.mainWindow), "");
}

// The running shell and the services it installed belong to the program's
// state: another state does not see them, and shutdown takes them away.
TEST_F(DesignProgramTest, TheShellAndItsServicesLiveInItsProgramStateOnly) {
  ProgramState& outside = CurrentProgramState();
  ASSERT_TRUE(Start());
  EXPECT_NE(&CurrentProgramState(), &outside);
  EXPECT_TRUE(CadShellRunning());
  EXPECT_EQ(&RunningCadShell(), &shell_);
  EXPECT_EQ(&Sequence(), &shell_.services->sequence);
  {
    ProgramState other;
    ProgramStateScope scope(other);
    EXPECT_FALSE(CadShellRunning());
    EXPECT_THROW(Sequence(), std::logic_error);
  }
  Stop();
  EXPECT_EQ(&CurrentProgramState(), &outside);
  EXPECT_FALSE(CadShellRunning());
  EXPECT_EQ(shell_.services, nullptr);
}

TEST_F(DesignProgramTest, AMissingPluginIsReportedAndItsModuleSwitchedOff) {
  ASSERT_TRUE(Start());
  FreeShapeLibraryModule();
  const PluginSpec missing{"Nowhere.Dll", "InstallShapeLibraryMenu", nullptr, "Can't Load Shape Library!",
                           "Error Loading Shape Library!"};
  ScriptMessageBoxAnswer(IDOK);
  LoadPluginModule(kModuleShapeLibrary, missing, shell_.mainWindow, UiHost::Design);
  ASSERT_FALSE(ShownMessageBoxes().empty());
  EXPECT_EQ(ShownMessageBoxes().back().text, "Can't Load Shape Library!");
  EXPECT_FALSE(ShapeLibraryAvailable());
}

TEST_F(DesignProgramTest, TheDebugSettingKeepsTheDebugMenu) {
  install_.SetSystem("Debug", "1");
  ASSERT_TRUE(Start());
  HMENU bar = GetMenu(shell_.mainWindow);
  ASSERT_EQ(GetMenuItemCount(bar), 12);
  EXPECT_EQ(GetMenuStringBytes(bar, 10, MF_BYPOSITION), "&Debug");
}

TEST_F(DesignProgramTest, ADesignNamedInCapitalsOnTheCommandLineIsLoaded) {
  // A design saved by the program's own writer, then named in capitals.
  {
    ASSERT_TRUE(Start());
    DesignDatabase& design = CurrentDesign();
    design.drive = "c:";
    design.directory = "parts";
    design.name = "plate1.des";
    CreateLineTwoPoints(design, {0, 0}, {100, 0}, 1);
    CreateLineTwoPoints(design, {100, 0}, {100, 50}, 1);
    ASSERT_EQ(SaveDesignFile(design, shell_.dataFile, PartFiles()), 1);
    Stop();
    EndUiScript();
  }
  ASSERT_TRUE(Start("C:\\NEST\\USER\\DESIGN\\PARTS\\GEOMETRY\\PLATE1.DES"));
  DesignDatabase& design = CurrentDesign();
  EXPECT_EQ(design.drive, "c:");
  EXPECT_EQ(design.directory, "parts");
  EXPECT_EQ(design.name, "plate1.des");
  int lines = 0;
  for (Element* e = design.first; e != nullptr; e = e->next) lines += e->kind == kLineKind;
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(Title(), "Design - c:parts\\plate1.des ");
  EXPECT_EQ(ProgramConfiguration().user.RecentDesignFiles[0], "c:..\\parts..\\plate1.des");
  // The recent design stands in the File menu between two separators.
  EXPECT_TRUE(RecentFileStandsBetweenSeparators(GetMenu(shell_.mainWindow)));
}

TEST_F(DesignProgramTest, AMissingCommandLineDesignIsReportedAndTheProgramGoesOn) {
  BeginUiScript();
  ScriptMessageBoxAnswer(IDOK);  // the missing file
  started_ =
      InitApplication(shell_, GetModuleHandle(nullptr), "c:\\nest\\user\\design\\parts\\geometry\\gone.des") != 0;
  ASSERT_TRUE(started_);
  Pump();
  const auto boxes = ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "The file could not be located");
  EXPECT_EQ(boxes[0].caption, "Design");
  EXPECT_TRUE(CurrentDesign().name.empty());
  EXPECT_EQ(Title(), "Design - <UNTITLED> ");
}

}  // namespace
}  // namespace korv::testing
