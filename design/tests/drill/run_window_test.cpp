#include "design/drill/drill_run_window.h"

#include "common/tests/frame/window_fixture.h"

namespace korv::testing {
namespace {

// The window services with the dialog, printout and preview left empty.
class WindowServices : public DrillRunWindowServices {
 public:
  using DrillRunWindowServices::DrillRunWindowServices;
  DrillRunChoice RunOptionsDialog(HWND, Element*) override { return {}; }
  bool StartDrillPrintJob(HWND, DesignDatabase&, Element*, DrillPostProcessor&) override { return false; }
  void DrawPathPreview(bool, DrillJob&, DrillPostProcessor&) override {}
  void PrintToolTable(DrillJob&, DrillPostProcessor&) override {}
  void PrintTapeListing(DrillPostProcessor&) override {}
  void EndDrillPrintJob(HWND) override {}
  bool AskTapeName(HWND, DrillPostProcessor&) override { return false; }
};

using DrillRunWindowTest = FrameWindowTest;

TEST_F(DrillRunWindowTest, BoxesRefreshAndTheDrawingContext) {
  WindowServices services(main);
  ScriptMessageBoxAnswer(IDOK);
  EXPECT_EQ(services.ShowMessageBox(kClampWarning, kPostProcessingCaption, MB_OK | MB_ICONEXCLAMATION), IDOK);
  ScriptMessageBoxAnswer(IDOK);
  services.ShowWarning(kRunInterrupted);
  const std::vector<ShownMessageBox> boxes = ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Post Processing");
  EXPECT_EQ(boxes[0].text, "CAUTION:\n\nPossible clamp interference!");
  EXPECT_EQ(boxes[0].owner, main);
  EXPECT_EQ(boxes[1].text, "Post processing interrupted.");
  EXPECT_EQ(boxes[1].owner, main);

  services.RefreshDisplay(main);
  EXPECT_EQ(HostCommands(), std::vector<WPARAM>{750});

  services.BeginWindowDrawing(main);
  EXPECT_NE(services.WindowDC(), nullptr);
  services.EndWindowDrawing(main);
  EXPECT_EQ(services.WindowDC(), nullptr);
  services.SetWaitCursor(true);
  services.SetWaitCursor(false);
  services.ShowStatusText("Generating Output...");
  services.RepaintStatusBar();
}

// With nothing chosen in the dialog the run ends at once and changes
// nothing.
TEST_F(DrillRunWindowTest, CancelInTheDialogEndsTheRun) {
  WindowServices services(main);
  Element* component = AppendElement(design, kComponentKind);
  design.modified = 0;
  EXPECT_EQ(PostProcessComponent(main, design, component, services), 0);
  EXPECT_EQ(design.modified, 0);
}

}  // namespace
}  // namespace korv::testing
