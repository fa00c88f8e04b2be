// The shape development commands through the running design program:
// Check with the 3D view option on opens the viewer on the dialog's
// shape, and a transformer is developed at the picked point.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/model/active_set.h"
#include "common/settings/settings.h"
#include "common/view/view_mapping.h"
#include "design/shapes/shape_parameters.h"
#include "design/tests/shell/shell_fixture.h"

namespace korv::testing {
namespace {

// Drives the shape commands by queuing answers for the dialogs first, then issuing the command and
// clicking world point 0,0. Results are read back from the answers themselves (the viewer's title)
// or by walking the design's element list after the click. The parameterized transformer tests
// inherit this start-up and click, so a change here reaches them too.
class ShapeViewerTest : public DesignProgramTest {
 protected:
  void SetUp() override {
    // The shape records last for the program run; each test starts afresh.
    ShapeState() = ShapeLibraryState{};
    // A failed start returns from here, so no command is sent to a program that isn't running.
    ASSERT_TRUE(Start());
    Command(650);
  }
  // The pixel is worked out from the view mapping at the time of the call, so the pick stays on
  // the world origin when the view changes. Pumping after each half lets the press be handled
  // before the release arrives.
  void ClickAtOrigin() {
    const PixelPoint p = WorldToScreen(Point{0, 0});
    SendMouseInput(shell_.mainWindow, WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
    Pump();
    SendMouseInput(shell_.mainWindow, WM_LBUTTONUP, p.x, p.y, 0);
    Pump();
  }
};

TEST_F(ShapeViewerTest, CheckWithTheViewOptionOpensTheViewerOnEachShape) {
  ProgramConfiguration().user.SDLOption.Show3D = true;
  struct Case {
    int command;
    const char* dialog;
    const char* title;
  };
  const Case cases[] = {
      {7930, "RGTCYL", " 3D Viewer - Right Cylinder"},
      {7940, "OBLCYL", " 3D Viewer - Oblique Cylinder"},
      {7950, "RGTCONE", " 3D Viewer - Right Cone"},
      {7960, "OBLCONE", " 3D Viewer - Oblique Cone"},
      {7970, "TRANSFORMER2", " 3D Viewer - Transformer : Circle to Slot"},
      {7980, "LOBSTERBACK", " 3D Viewer - Lobster-Back bend : Oblique Cylinder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    // Fresh for each case, so a viewer that never opens leaves it empty instead of passing with
    // the previous title.
    std::string title;
    // Check opens the viewer while the shape dialog is still up, so its answer has to be queued
    // before the command runs.
    ScriptDialog("VIEW3D", [&](HWND viewer) {
      title = GetWindowTextBytes(viewer);
      PressDialogButton(viewer, IDCANCEL);
    });
    ScriptDialog(c.dialog, [](HWND dialog) {
      ScriptMessageBoxAnswer(IDOK);
      PressDialogButton(dialog, 470);  // Check
      PressDialogButton(dialog, IDCANCEL);
    });
    Command(c.command);
    ClickAtOrigin();
    EXPECT_EQ(title, c.title);
    // Zero shows that the viewer, the shape dialog and the message box all came up and used their
    // answers.
    EXPECT_EQ(UnusedScriptEntries(), 0);
  }
  // Eleven lobster pieces are not shown.
  ScriptDialog("LOBSTERBACK", [](HWND dialog) {
    SetDialogItemText(dialog, 631, "11");
    ScriptMessageBoxAnswer(IDOK);
    PressDialogButton(dialog, 470);
    PressDialogButton(dialog, IDCANCEL);
  });
  // With no viewer answer queued this time, the zero count below rests on the dialog and its
  // message box alone.
  Command(7980);
  ClickAtOrigin();
  EXPECT_EQ(UnusedScriptEntries(), 0);
}

TEST_F(ShapeViewerTest, ATransformerIsDevelopedAtTheClick) {
  ScriptDialog("TRANSFORMER2", [](HWND dialog) {
    PressDialogButton(dialog, 502);
    PressDialogButton(dialog, 512);  // rectangle over rectangle
    PressDialogButton(dialog, IDOK);
  });
  Command(7970);
  ClickAtOrigin();
  int profiles = 0, lines = 0;
  for (Element* e = CurrentDesign().first; e != nullptr; e = e->next) {
    profiles += e->kind == kProfileKind;
    // Lines with a nonzero useCount are left out of the fold count.
    lines += e->kind == kLineKind && e->useCount == 0;
  }
  EXPECT_EQ(profiles, 1) << "one piece";
  EXPECT_EQ(lines, 4) << "the side cut's strip folds at its four corners";
  EXPECT_EQ(GetActiveCount(CurrentDesign()), 0);
  // The command is still current after the shape is placed.
  EXPECT_EQ(CurrentCommand(), 7970);
}


// Each variant developed through the program and the drawing grabbed, so
// that its flat pattern can be looked at.
struct VariantCase {
  const char* name;
  int top;
  int bottom;
  // Both the input that picks the combo entry and the number of profiles expected afterwards.
  int pieces;
};

class TransformerVariantTest : public ShapeViewerTest, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(TransformerVariantTest, IsDevelopedAndDrawn) {
  const VariantCase& c = GetParam();
  ScriptDialog("TRANSFORMER2", [&](HWND dialog) {
    PressDialogButton(dialog, c.top);
    PressDialogButton(dialog, c.bottom);
    // The entries stand for 1, 2 and 4 pieces at indexes 0, 1 and 2, so 4 can't use pieces - 1; a
    // case with 3 would land on the entry for 4.
    SendDlgItemMessage(dialog, 521, CB_SETCURSEL, c.pieces == 4 ? 2 : c.pieces - 1, 0);
    // CB_SETCURSEL sends the parent no notification, so the dialog is told of the choice by hand.
    SendMessage(dialog, WM_COMMAND, 521, 0);
    PressDialogButton(dialog, 538);  // side cut off
    PressDialogButton(dialog, IDOK);
  });
  Command(7970);
  ClickAtOrigin();
  int profiles = 0;
  for (Element* e = CurrentDesign().first; e != nullptr; e = e->next) profiles += e->kind == kProfileKind;
  EXPECT_EQ(profiles, c.pieces);
  Command(750);
  const char* dir = std::getenv("KORV_GRAB_DIR");
  // Without KORV_GRAB_DIR the pictures go to the temporary directory, such as
  // developed_semi_circle.png. Only the grab's success is checked, not what it shows.
  std::filesystem::path out = dir != nullptr ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
  EXPECT_TRUE(GrabWindowToPng(shell_.mainWindow, (out / (std::string("developed_") + c.name + ".png")).string()));
}

// The name becomes both the test's suffix and part of the picture's file name, so it must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Variants, TransformerVariantTest,
                         ::testing::Values(VariantCase{"rect_to_rect", 502, 512, 4},
                                           VariantCase{"circle_to_rect", 500, 512, 2},
                                           VariantCase{"circle_to_slot", 500, 510, 1},
                                           VariantCase{"semi_circle", 500, 511, 4}),
                         [](const ::testing::TestParamInfo<VariantCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korv::testing
