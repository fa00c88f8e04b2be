// Component/Post Process through the running design program: a component
// with hole sets, the options dialog answered, the tape and its job queue
// entry written, the preview drawn over the drawing and the printout on
// paper.
#include <gtest/gtest.h>

#include <optional>

#include "common/component/component.h"
#include "common/holes/hole_set.h"
#include "common/model/active_set.h"
#include "common/ui/ui_resources.h"
#include "design/drill/drill_options_dialog.h"
#include "design/tests/shell/shell_fixture.h"
#include "platform/clock/clock.h"
#include "platform/testing/pdf_pages.h"

namespace korv::testing {
namespace {

Element* LinearSet(DesignDatabase& design, int quantity, float pitch, float diameter, Point origin) {
  HoleSetParams p{};
  p.setKind = kLinearSet;
  p.set.linear.quantity = static_cast<std::int16_t>(quantity);
  p.set.linear.pitch = pitch;
  p.holeKind = kRoundHole;
  p.hole.round.diameter = diameter;
  Element* set = AppendElement(design, kSetKind);
  set->set.params = p;
  set->set.basePoint = origin;
  GenerateSetHoles(design, set);
  return set;
}

// Pixels in the colour of the preview's moves.
int MovePixelsOf(HWND window) {
  int w = 0, h = 0;
  const COLORREF colour = ProgramConfiguration().user.Colours[static_cast<int>(ColourIndex::PostProc)];
  const std::uint32_t argb = 0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
  int count = 0;
  for (std::uint32_t p : BackingPixels(window, &w, &h)) count += p == argb ? 1 : 0;
  return count;
}

// The design program with an Anilam drill among its machines and an empty
// job queue, and a selected 200 x 100 component with three holes.
class DrillRunTest : public DesignProgramTest {
 protected:
  bool StartWithBracket() {
    const std::filesystem::path ini = install_.windowsDir() / "dedever32.ini";
    WriteFileBytes(ini, ReadFileBytes(ini) +
                            "\r\n[DrillPostProcessors]\r\nDrillPP1=Shop Anilam,8\r\n"
                            "[DrillPP1]\r\nToolStations=1\r\nToolStation1=4,0,2,4,99,0,0,0\r\n");
    WriteFileBytes(queue, "[System]\r\nFileVersion=0\r\n");
    if (!Start()) return false;
    BracketWithHoles(CurrentDesign());
    return true;
  }
  // A selected 200 x 100 component with three holes in the production
  // folder.
  static Element* BracketWithHoles(DesignDatabase& design, const char* folder = "job1") {
    Element* component = CreateComponent(design, "c:", folder, "BRACKET", "", 0);
    component->cmp.lowerLeft = {0, 0};
    component->cmp.upperRight = {200, 100};
    AddDrillProfileRecord(design, component, LinearSet(design, 3, 50, 10, {20, 30}));
    ClearActiveSet(nullptr, design);
    AddToActiveSet(nullptr, design, component, false);
    return component;
  }
  const std::filesystem::path queue = install_.driveC() / "nest" / "system" / "jobqueue.dat";
};

TEST_F(DrillRunTest, PostProcessWritesTheTapeQueuesItPrintsAndDrawsThePreview) {
  ASSERT_TRUE(StartWithBracket());
  auto MovePixels = [&] { return MovePixelsOf(shell_.mainWindow); };
  DesignDatabase& design = CurrentDesign();

  std::optional<TestClock> clock(std::in_place, LocalDateTime{2010, 12, 31, 9, 8, 7, 0});
  TempDir out;
  const auto pdf = out.path() / "drill.pdf";
  ScriptDialog("DRILLPPOPTIONS", [](HWND d) {
    EXPECT_EQ(GetDlgItemTextBytes(d, kDrillProgIdEdit), "00000002");  // the demo's counter, no tape yet
    SetDialogItemText(d, kDrillProgIdEdit, "77");
    if (IsDlgButtonChecked(d, kDrillToPrinter) != BST_CHECKED) PressDialogButton(d, kDrillToPrinter);
    if (IsDlgButtonChecked(d, kDrillProgramOutput) != BST_CHECKED) PressDialogButton(d, kDrillProgramOutput);
    PressDialogButton(d, IDOK);
  });
  const DEVMODE setUp = SetUpPage(DMPAPER_A4, DMORIENT_LANDSCAPE, {10, 15, 10, 10});
  ScriptPrintDialog(true, 0, pdf.string(), setUp);
  const int before = MovePixels();
  Command(8400);
  clock.reset();
  EXPECT_GT(MovePixels(), before) << "the moves of the preview over the drawing";
  EXPECT_TRUE(ShownMessageBoxes().empty());

  const std::filesystem::path tape = install_.driveC() / "nest" / "user" / "prod" / "job1" / "tape" / "BRACKET.TAP";
  EXPECT_EQ(ReadFileBytes(tape),
            "-P00000077 BRACKET.TAP\r\nN1 G83 X5.00 Y5.00 M3 AUX101 \r\nN2 X55.00 Y5.00 \r\n"
            "N3 X105.00 Y5.00 \r\nN4 G80 M2 AUX100 \r\n");
  const std::string entries = ReadFileBytes(queue);
  EXPECT_NE(entries.find("[Anilam]\r\n00000077=C:\\NEST\\USER\\PROD\\JOB1\\TAPE\\BRACKET.TAP, 0"), std::string::npos)
      << entries;
  EXPECT_EQ(ProgramConfiguration().user.DrillPostProcess.LastPP, 1);
  EXPECT_EQ(design.modified, 1) << "the component remembers its machine";

  ASSERT_TRUE(std::filesystem::exists(pdf));
  if (!PdfToolsInstalled()) GTEST_SKIP() << "poppler's PDF tools are not installed";
  std::string text;
  for (const PdfPage& page : ReadPdfPages(pdf)) {
    EXPECT_GT(page.width, page.height) << "landscape, as set up";
    for (const PdfWord& w : WordsOutside(page, setUp.margins)) {
      ADD_FAILURE() << "\"" << w.text << "\" leaves the printable area";
    }
    text += PageText(page);
  }
  std::string packed;
  for (char ch : text) {
    if (ch != ' ') packed += ch;
  }
  EXPECT_NE(packed.find("HARBISOLHARDCOPY"), std::string::npos) << text;
  EXPECT_NE(text.find("31/12/10 - 09:08:07"), std::string::npos) << text;
  EXPECT_NE(text.find("Component File: c:job1\\BRACKET"), std::string::npos) << text;
  EXPECT_NE(text.find("Post Processor: Shop Anilam"), std::string::npos) << text;
  EXPECT_NE(text.find("Program ID: 00000077"), std::string::npos) << text;
  EXPECT_NE(packed.find("Cam4"), std::string::npos) << text;
  EXPECT_NE(packed.find("3(1-3)"), std::string::npos) << text;
  EXPECT_NE(packed.find("N1G83X5.00Y5.00M3AUX101"), std::string::npos) << "the listing: " << text;
}

// Post Process with no drilling machine configured (as the demo
// installation has none), or with a machine that has no tool station, says
// so and writes no tape and no queue entry.
TEST_F(DrillRunTest, PostProcessWithoutAMachineOrItsToolStationsSaysSoAndWritesNothing) {
  struct Case {
    const char* name;
    const char* machines;  // added to the configuration
    const char* folder;    // the component's production folder
    const char* text;
    UINT type;
  };
  constexpr const char* kNoStations = "No tool stations are set up for drilling post processor 1.";
  const Case cases[] = {
      {"no machine", "", "job1", "No drilling post processors are configured\nAbandoning Post Processing",
       MB_OK | MB_ICONEXCLAMATION},
      {"no ToolStations", "\r\n[DrillPostProcessors]\r\nDrillPP1=Shop Anilam,8\r\n", "job1", kNoStations,
       MB_OK | MB_ICONSTOP},
      // Stations counted but none set up, in a production folder without
      // a tape folder: said before the tape is opened, not a question
      // about its folder.
      {"only empty stations",
       "\r\n[DrillPostProcessors]\r\nDrillPP1=Shop Anilam,8\r\n[DrillPP1]\r\nToolStations=2\r\n", "job9",
       kNoStations, MB_OK | MB_ICONSTOP},
  };
  const std::filesystem::path ini = install_.windowsDir() / "dedever32.ini";
  const std::string demoIni = ReadFileBytes(ini);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(ini, demoIni + c.machines);
    WriteFileBytes(queue, "[System]\r\nFileVersion=0\r\n");
    ASSERT_TRUE(Start());
    BracketWithHoles(CurrentDesign(), c.folder);
    // A machine without stations goes back to the options dialog after the
    // box, where the user gives up.
    if (c.machines[0] != 0) {
      ScriptDialog("DRILLPPOPTIONS", [](HWND d) { PressDialogButton(d, IDOK); });
      ScriptDialog("DRILLPPOPTIONS", [](HWND d) { PressDialogButton(d, IDCANCEL); });
    }
    ScriptMessageBoxAnswer(IDOK);
    Command(8400);
    EXPECT_EQ(UnusedScriptEntries(), 0);
    const std::vector<ShownMessageBox> boxes = ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].caption, "Post Processing");
    EXPECT_EQ(boxes[0].type, c.type);
    EXPECT_FALSE(std::filesystem::exists(install_.prodFolder(c.folder) / "tape" / "BRACKET.TAP"));
    EXPECT_EQ(ReadFileBytes(queue), "[System]\r\nFileVersion=0\r\n");
    EXPECT_TRUE(UiScriptFailures().empty()) << (UiScriptFailures().empty() ? "" : UiScriptFailures()[0]);
    Stop();
    EndUiScript();
  }
}

// A bold printout widens the pens only while it prints: the screen draws
// the hole sets again afterwards with the pens of its own width (a pen
// deleted with the print's width was once left in use and crashed).
TEST_F(DrillRunTest, ABoldPrintoutGivesTheScreenItsPensBack) {
  ASSERT_TRUE(StartWithBracket());
  ProgramConfiguration().user.BoldPrinting = 1;
  const int thick = UiResources().thickWidth;
  const int thin = UiResources().thinWidth;
  TempDir out;
  const auto pdf = out.path() / "drill.pdf";
  ScriptDialog("DRILLPPOPTIONS", [](HWND d) {
    if (IsDlgButtonChecked(d, kDrillToPrinter) != BST_CHECKED) PressDialogButton(d, kDrillToPrinter);
    PressDialogButton(d, IDOK);
  });
  ScriptPrintDialog(true, 0, pdf.string());
  const int before = MovePixelsOf(shell_.mainWindow);
  Command(8400);
  EXPECT_GT(MovePixelsOf(shell_.mainWindow), before) << "the preview is drawn over the repainted drawing";
  EXPECT_EQ(UiResources().thickWidth, thick);
  EXPECT_EQ(UiResources().thinWidth, thin);
  EXPECT_TRUE(IsWindowEnabled(shell_.mainWindow));
  EXPECT_TRUE(std::filesystem::exists(pdf));
  EXPECT_TRUE(std::filesystem::exists(install_.driveC() / "nest" / "user" / "prod" / "job1" / "tape" / "BRACKET.TAP"));
}

}  // namespace
}  // namespace korv::testing
