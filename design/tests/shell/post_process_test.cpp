// Component/Post Process through the running design program: a component
// with hole sets, the options dialog answered, the tape and its job queue
// entry written, the preview drawn over the drawing and the printout on
// paper.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "common/component/component.h"
#include "common/holes/hole_set.h"
#include "common/model/active_set.h"
#include "common/frame/window/status_window.h"
#include "common/resource_ids/command_ids.h"
#include "common/settings/program_id_counter.h"
#include "common/view/view_mapping.h"
#include "common/ui/ui_resources.h"
#include "design/drill/drill_options_dialog.h"
#include "design/drill/tool_stations.h"
#include "design/tests/shell/shell_fixture.h"
#include "platform/clock/clock.h"
#include "platform/testing/pdf_pages.h"
#include "tapetools/tape/tape_loader.h"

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
    EXPECT_EQ(GetDlgItemTextBytes(d, kDrillProgIdEdit), "00000003");  // after the demo nest's 2: one sequence for the site
    SetDialogItemText(d, kDrillProgIdEdit, "77");
    if (IsDlgButtonChecked(d, kDrillToJobqueue) != BST_CHECKED) PressDialogButton(d, kDrillToJobqueue);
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
    std::string text;
    UINT type;
  };
  const std::filesystem::path ini = install_.windowsDir() / "dedever32.ini";
  // The box names the keys to set, their form, the section and the file;
  // the number the options dialog reserved is given back.
  const std::string kNoStations = NoToolStationsText(1, ini) + "\n" + GivenBackProgIDText("00000003");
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

// A customer's DSTV plate, 15 mm of S355, in a site whose first plate type
// is 10 mm, drilled on a NUM peck-cycle drill and a TNC drill: Component/New
// offers the plate type of the file's thickness and grade, the hole the
// file lists twice is one, and the tapes drill every hole at its place in
// the file, from the plate's corner though an 18 mm hole lies on its left
// edge, and through the 15 mm of the plate.
class DstvPlateRunTest : public DrillRunTest {
 protected:
  void Click(POINT pixel) {
    SendMouseInput(shell_.mainWindow, WM_LBUTTONDOWN, pixel.x, pixel.y, MK_LBUTTON);
    SendMouseInput(shell_.mainWindow, WM_LBUTTONUP, pixel.x, pixel.y, 0);
    Pump();
  }
  void Key(unsigned virtualKey) {
    SetFocus(shell_.mainWindow);
    SendKeyInput(virtualKey);
    Pump();
  }
  static POINT Pixel(double x, double y) {
    const PixelPoint p = WorldToScreen(Point{x, y});
    return POINT{p.x, p.y};
  }
  bool StartWithDrills() {
    const std::filesystem::path ini = install_.windowsDir() / "dedever32.ini";
    const std::string stations =
        "ToolStations=2\r\nToolStation1=1,0,0,2,14,0,0,0\r\nToolStation2=2,0,0,2,18,0,0,0\r\n"
        "Feedrate1=14,100\r\nFeedrate2=18,120\r\n";
    WriteFileBytes(ini, ReadFileBytes(ini) + "\r\n[DrillPostProcessors]\r\nDrillPP1=Shop NUM,7\r\nDrillPP2=Shop TNC,5\r\n" +
                            "[DrillPP1]\r\n" + stations + "FileExtension=.num\r\nStartCode=G71 G00\r\n" +
                            "[DrillPP2]\r\n" + stations);
    WriteFileBytes(install_.prodFolder("job1") / "material.dat",
                   "[Mat1]\r\nType=MS\r\nThickness=10mm\r\nProcess=OXY\r\n"
                   "[Mat2]\r\nType=MS\r\nThickness=15mm\r\nProcess=OXY\r\n"
                   "[Mat3]\r\nType=S355\r\nThickness=15mm\r\nProcess=OXY\r\n");
    const std::filesystem::path types = install_.driveC() / "nest" / "system" / "mattypes.dat";
    WriteFileBytes(types, "[Materials]\r\nMat1=MS\r\nMat2=S355\r\n[MS]\r\nDescription=Mild steel\r\nDensity=7.85\r\n"
                          "[S355]\r\nDescription=Structural steel\r\nDensity=7.85\r\n");
    WriteFileBytes(queue, "[System]\r\nFileVersion=0\r\n");
    std::filesystem::create_directories(install_.driveC() / "dxf");
    std::filesystem::copy_file(TestDataPath("design/exchange/dstv/drilled_plate.nc1"),
                               install_.driveC() / "dxf" / "P102.NC1");
    return Start();
  }
  // Posts the selected component on machine `machine` (1 or 2) under
  // program ID 102; false when the run came back to the options dialog (a
  // question answered No or a refusal), which is cancelled then.
  bool Post(int machine) {
    ScriptDialog("DRILLPPOPTIONS", [machine](HWND d) {
      SendDlgItemMessage(d, kDrillMachineCombo, CB_SETCURSEL, static_cast<WPARAM>(machine - 1), 0);
      SendMessage(d, WM_COMMAND, (CBN_SELCHANGE << 16) | kDrillMachineCombo,
                  reinterpret_cast<LPARAM>(GetDlgItem(d, kDrillMachineCombo)));
      SetDialogItemText(d, kDrillProgIdEdit, "102");
      if (IsDlgButtonChecked(d, kDrillToPrinter) == BST_CHECKED) PressDialogButton(d, kDrillToPrinter);
      PressDialogButton(d, IDOK);
    });
    bool cameBack = false;
    ScriptDialog("DRILLPPOPTIONS", [&cameBack](HWND d) {
      cameBack = true;
      PressDialogButton(d, IDCANCEL);
    });
    const std::size_t before = ShownMessageBoxes().size();
    Command(8400);
    postBoxes.clear();
    for (std::size_t i = before; i < ShownMessageBoxes().size(); ++i) postBoxes.push_back(ShownMessageBoxes()[i].text);
    if (!cameBack) {
      // The cancel was not needed: it goes, with the rest of the script.
      EXPECT_TRUE(UiScriptFailures().empty());
      EndUiScript();
      BeginUiScript();
    }
    return !cameBack;
  }
  std::string Tape(const char* name) { return ReadFileBytes(install_.prodFolder("job1") / "tape" / name); }
  // The places a NUM tape drills, as the tape viewer's reader draws them,
  // each once, but the machine's zero its tool changes go to.
  static std::vector<CPoint> HolesOfTape(const std::string& num) {
    TapeEntityList entities;
    TapeDisplaySwitches switches;
    EXPECT_EQ(LoadTapeText(num, entities, switches), kDialectNum) << num;
    std::vector<CPoint> holes;
    for (const auto& entity : entities) {
      const auto* line = dynamic_cast<const CLine*>(entity.get());
      if (line == nullptr || (line->LEnd.X == 0 && line->LEnd.Y == 0)) continue;
      if (holes.empty() || Distance(holes.back(), line->LEnd) > 0) holes.push_back(line->LEnd);
    }
    return holes;
  }
  std::vector<std::string> postBoxes;  // shown by the last Post
};

TEST_F(DstvPlateRunTest, IsDrilledThroughItsThicknessFromItsCornerEachHoleOnce) {
  ASSERT_TRUE(StartWithDrills());
  ScriptFileDialog(true, "c:\\dxf\\P102.NC1", 1);
  ScriptMessageBoxAnswer(IDOK);
  Command(1600);
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(ShownMessageBoxes()[0].text, "2 holes at X 300 Y 50 are one.");
  ASSERT_EQ(CountKind(CurrentDesign(), kSetKind), 2);

  // Component/New names the design, then offers the 15 mm S355 plate.
  Command(kCommandZoomAll);
  ScriptDialog("SAVEAS", [](HWND dialog) {
    SetDialogItemText(dialog, 140, "p102");
    PressDialogButton(dialog, IDOK);
  });
  LRESULT offered = -1;
  ScriptDialog("COMPONEN", [&offered](HWND dialog) {
    offered = SendDlgItemMessage(dialog, 188, CB_GETCURSEL, 0, 0);
    SetDialogItemText(dialog, 140, "P102");
    PressDialogButton(dialog, IDOK);
  });
  Command(kCommandComponentNew);
  EXPECT_EQ(offered, 2) << "S355, 15mm";
  Click(Pixel(300, 0));  // the outline
  Key(VK_ESCAPE);
  Command(kCommandHoleSet);
  Click(Pixel(450, 200));  // the 18 mm holes
  Click(Pixel(100, 250));  // the 14 mm holes
  Key(VK_ESCAPE);
  Element* component = CurrentDesign().first;
  while (component != nullptr && component->kind != kComponentKind) component = component->next;
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(component->cmp.plateType, 2);
  ASSERT_EQ(component->cmp.count, 3);
  EXPECT_EQ(component->cmp.lowerLeft.x, -9) << "the edge hole widens the component";
  ClearActiveSet(nullptr, CurrentDesign());
  AddToActiveSet(nullptr, CurrentDesign(), component, false);

  // The NUM tape read back by the tape viewer's reader: each hole where
  // the file has it, once, the tool change at the machine's zero apart.
  ASSERT_TRUE(Post(1)) << (postBoxes.empty() ? "" : postBoxes[0]);
  EXPECT_TRUE(postBoxes.empty()) << "nothing asked or refused";
  const std::string num = Tape("P102.NUM");
  TapeEntityList entities;
  TapeDisplaySwitches switches;
  ASSERT_EQ(LoadTapeText(num, entities, switches), kDialectNum) << num;
  std::vector<CPoint> holes;
  for (const auto& entity : entities) {
    const auto* line = dynamic_cast<const CLine*>(entity.get());
    if (line == nullptr || (line->LEnd.X == 0 && line->LEnd.Y == 0)) continue;
    if (holes.empty() || Distance(holes.back(), line->LEnd) > 0) holes.push_back(line->LEnd);
  }
  const CPoint inFile[] = {{0, 150}, {300, 50}, {450, 200}, {100, 250}};
  ASSERT_EQ(holes.size(), std::size(inFile)) << num;
  for (const CPoint& hole : inFile) {
    EXPECT_EQ(std::count_if(holes.begin(), holes.end(), [&](const CPoint& p) { return Distance(p, hole) <= 0.06; }),
              1)
        << hole.X << " " << hole.Y << "\n" << num;
  }

  // The TNC tape drills the 18 mm holes 20.4 deep, through 15 mm.
  ASSERT_TRUE(Post(2)) << (postBoxes.empty() ? "" : postBoxes[0]);
  const std::string tnc = Tape("P102.TAP");
  EXPECT_NE(tnc.find("DEPTH -20.4"), std::string::npos) << tnc;
  EXPECT_EQ(tnc.find("DEPTH -15.4"), std::string::npos) << tnc;
}

// Three holes in a line, a 14 mm hole between two 18 mm holes whose set's
// extents span it: each pick takes the set of the hole under it and the
// status line says which set a pick took or took out; a post that leaves a
// set out says how many holes and where, in a box and on the status line,
// and a post with every hole in a set says nothing of it.
TEST_F(DstvPlateRunTest, APickTakesTheSetUnderItAndThePostSaysTheHolesLeftOut) {
  std::filesystem::create_directories(install_.driveC() / "dxf");
  std::filesystem::copy_file(TestDataPath("design/exchange/dstv/lined_up_holes.nc1"),
                             install_.driveC() / "dxf" / "P103.NC1");
  ASSERT_TRUE(StartWithDrills());
  ScriptFileDialog(true, "c:\\dxf\\P103.NC1", 1);
  Command(1600);
  EXPECT_TRUE(ShownMessageBoxes().empty());
  Command(kCommandZoomAll);
  ScriptDialog("SAVEAS", [](HWND dialog) {
    SetDialogItemText(dialog, 140, "p103");
    PressDialogButton(dialog, IDOK);
  });
  ScriptDialog("COMPONEN", [](HWND dialog) {
    SetDialogItemText(dialog, 140, "P103");
    PressDialogButton(dialog, IDOK);
  });
  Command(kCommandComponentNew);
  Click(Pixel(300, 0));  // the outline
  Key(VK_ESCAPE);
  Command(kCommandHoleSet);
  const struct {
    Point at;
    const char* said;
  } picks[] = {
      {{150, 100}, "Hole set taken: hole 14 mm, through, 1 hole."},
      {{150, 30}, "Hole set taken: hole 18 mm, through, 2 holes."},
      {{150, 170}, "Hole set taken out: hole 18 mm, through, 2 holes."},
  };
  for (const auto& pick : picks) {
    Click(Pixel(pick.at.x, pick.at.y));
    EXPECT_EQ(std::string(StatusState().promptText), pick.said);
  }
  Key(VK_ESCAPE);
  Element* component = CurrentDesign().first;
  while (component != nullptr && component->kind != kComponentKind) component = component->next;
  ASSERT_NE(component, nullptr);
  ClearActiveSet(nullptr, CurrentDesign());
  AddToActiveSet(nullptr, CurrentDesign(), component, false);

  const char* leftOut = "2 holes of the design on P103.cmp lie in no hole set and will not be drilled: X 150 Y 30, X 150 Y 170.";
  ScriptMessageBoxAnswer(IDOK);
  ASSERT_TRUE(Post(1));
  EXPECT_EQ(postBoxes, std::vector<std::string>{leftOut});
  EXPECT_EQ(std::string(StatusState().promptText), leftOut);
  const std::vector<CPoint> drilled = HolesOfTape(Tape("P103.NUM"));
  ASSERT_EQ(drilled.size(), 1u);
  EXPECT_LE(Distance(drilled[0], CPoint{150, 100}), 0.06);

  // With every hole in a set, the post says nothing of holes left out.
  Command(kCommandHoleSet);
  Click(Pixel(150, 170));
  EXPECT_EQ(std::string(StatusState().promptText), "Hole set taken: hole 18 mm, through, 2 holes.");
  Key(VK_ESCAPE);
  ClearActiveSet(nullptr, CurrentDesign());
  AddToActiveSet(nullptr, CurrentDesign(), component, false);
  ASSERT_TRUE(Post(1));
  EXPECT_TRUE(postBoxes.empty()) << postBoxes[0];
  EXPECT_EQ(HolesOfTape(Tape("P103.NUM")).size(), 3u);
  EXPECT_EQ(std::string(StatusState().promptText).find("no hole set"), std::string::npos);
}

}  // namespace
}  // namespace korv::testing
