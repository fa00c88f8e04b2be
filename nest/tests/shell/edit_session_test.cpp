// Placing and editing through the nesting program's own windows: the demo
// flange placed from the component manager (its definition and angle
// reused, the move to it fixed on the drop, a part without a lead-in
// archived), Edit Properties, head spacing, Enslave, Fill and Pattern,
// and the clearance check run from the Cutting menu with its report.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>

#include "common/filemgr/component_dialog.h"
#include "common/frame/window/feedback.h"
#include "common/frame/window/progress.h"
#include "common/frame/window/status_window.h"
#include "common/model/cutting_sequence.h"
#include "common/instances/refresh.h"
#include "common/instances/sequence_services.h"
#include "nest/edit/clearance_check.h"
#include "nest/edit/nest_list_ops.h"
#include "nest/files/nest_file.h"
#include "nest/path/nest_order.h"
#include "platform/clock/clock.h"
#include "platform/text/c_locale.h"
#include "common/model/active_set.h"
#include "common/view/view_mapping.h"
#include "nest/model/nest_model.h"
#include "nest/tests/shell/nest_fixture.h"
#include "common/resource_ids/command_ids.h"

namespace korv::testing {
namespace {

class EditSessionTest : public NestProgramTest {
 public:
  void Down(POINT p, unsigned keys = 0) {
    SendMouseInput(shell_.mainWindow, WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON | keys);
    Pump();
  }
  void Up(POINT p, unsigned keys = 0) {
    SendMouseInput(shell_.mainWindow, WM_LBUTTONUP, p.x, p.y, keys);
    Pump();
  }
  void Move(POINT p) {
    SendMouseInput(shell_.mainWindow, WM_MOUSEMOVE, p.x, p.y, MK_LBUTTON);
    Pump();
  }
  void Key(unsigned virtualKey, unsigned modifiers = 0) {
    SetFocus(shell_.mainWindow);
    SendKeyInput(virtualKey, modifiers);
    Pump();
  }
  POINT At(double x, double y) {
    const PixelPoint p = WorldToScreen(Point{x, y});
    return POINT{p.x, p.y};
  }
  void NewNest() {
    ScriptNewNest();
    Key('N', MK_CONTROL);
    ASSERT_NE(OpenNestHeader(), nullptr);
  }
  void AddFlangeAt(double x, double y) { AddComponentAt("flange", x, y); }
  void AddComponentAt(const char* name, double x, double y) {
    ScriptDialog("COMPONEN", [name](HWND dialog) {
      SetDialogItemText(dialog, 140, name);
      PressDialogButton(dialog, IDOK);
    });
    Key(VK_INSERT);
    ASSERT_EQ(CurrentNestCommand(), kCommandDrag) << StatusState().errorText;
    Move(At(x, y));
    Down(At(x, y));
    Up(At(x, y));
    EXPECT_EQ(CurrentNestCommand(), 0);
  }
  // A point on the part's outline (its first profile element's end).
  POINT OnOutline(const Element* part) {
    const Element* profile = part->nestElem.definition->cmp.first->cmpElem.target;
    const Point d = profile->profile.first->pfElem.destination;
    return At(part->nestElem.position.x + d.x, part->nestElem.position.y + d.y);
  }
  // The middle of the part's left edge (its profile's box is relative to
  // the part's position).
  POINT OnLeftEdge(const Element* part) {
    const Element* profile = part->nestElem.definition->cmp.first->cmpElem.target;
    const Point& low = profile->profile.lowerLeft;
    const Point& high = profile->profile.upperRight;
    const Point& at = part->nestElem.position;
    return At(at.x + low.x, at.y + (low.y + high.y) / 2);
  }
  void Click(POINT p, unsigned keys = 0) {
    Down(p, keys);
    Up(p, keys);
  }
  // The program on a new nest with two flanges placed at a and b.
  void StartWithTwoFlanges(Point a, Point b, std::vector<Element*>& parts) {
    ASSERT_TRUE(Start());
    NewNest();
    AddFlangeAt(a.x, a.y);
    AddFlangeAt(b.x, b.y);
    parts = Placed(OpenNestHeader());
    ASSERT_EQ(parts.size(), 2u);
  }
  // Repeat/Fill of the selection, three across and two up.
  void StartFillThreeByTwo() {
    ScriptDialog("FILL", [](HWND dialog) {
      SetDialogItemText(dialog, 229, "3");
      SetDialogItemText(dialog, 230, "2");
      PressDialogButton(dialog, IDOK);
    });
    Command(kCommandFill);
  }
  std::string LastBox() {
    const auto boxes = ShownMessageBoxes();
    return boxes.empty() ? std::string() : boxes.back().caption + "|" + boxes.back().text;
  }
};

TEST_F(EditSessionTest, ClearanceCheckFromTheMenuReportsAndFlags) {
  std::vector<Element*> parts;
  ASSERT_NO_FATAL_FAILURE(StartWithTwoFlanges({1000, 500}, {2000, 900}, parts));

  ScriptMessageBoxAnswer(IDOK);
  Command(kCommandClearanceCheck);
  EXPECT_EQ(LastBox(), "Clearance Check| 0 object(s) failed the clearance check. ");

  // The second part pushed up against the first.
  const NestElemData& first = parts[0]->nestElem;
  const double width = first.upperRightOffset.x - first.lowerLeftOffset.x;
  parts[1]->nestElem.position = {first.position.x + width + 3, first.position.y};
  ScriptMessageBoxAnswer(IDOK);
  Command(kCommandClearanceCheck);
  EXPECT_EQ(LastBox(), "Clearance Check| 2 object(s) failed the clearance check. ");
  EXPECT_EQ(parts[0]->nestElem.tooClose, 1);
  EXPECT_EQ(parts[1]->nestElem.tooClose, 1);
}

TEST_F(EditSessionTest, PlacingReusesTheDefinitionAndFixesTheMoveOnTheDrop) {
  ASSERT_TRUE(Start());
  NewNest();
  AddFlangeAt(1000, 500);
  std::vector<Element*> parts = Placed(OpenNestHeader());
  ASSERT_EQ(parts.size(), 1u);
  parts[0]->nestElem.angle = PI / 2;
  AddFlangeAt(2000, 900);
  parts = Placed(OpenNestHeader());
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[1]->nestElem.definition, parts[0]->nestElem.definition);
  EXPECT_NEAR(parts[1]->nestElem.angle, PI / 2, 1e-9) << "starts at the placed one's angle";
  const Element* move = parts[1]->prev;
  ASSERT_EQ(move->kind, kIcmKind);
  const Point end = Sequence().GetElementStartPoint(parts[1], 0);
  EXPECT_NEAR(move->icm.end.x, end.x, 1e-6);
  EXPECT_NEAR(move->icm.end.y, end.y, 1e-6);
  const Point start = Sequence().GetElementEndPoint(parts[0]);
  EXPECT_NEAR(move->icm.start.x, start.x, 1e-6);

  // Without a lead-in: no move, and archived on the drop with no question
  // (an unscripted message box would fail the test).
  parts[0]->nestElem.definition->cmp.first->cmpElem.leadIn.type = 0;
  const int members = OpenNestHeader()->nest.count;
  AddFlangeAt(500, 1100);
  const std::vector<Element*> earlier = parts;
  parts = Placed(OpenNestHeader());
  ASSERT_EQ(parts.size(), 3u);
  Element* bare = nullptr;
  for (Element* p : parts) {
    if (p != earlier[0] && p != earlier[1]) bare = p;
  }
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->nestElem.archived, 1);
  EXPECT_EQ(OpenNestHeader()->nest.count, members + 1) << "no pending move";
  EXPECT_EQ(OpenNestHeader()->nest.first->next, bare) << "archived parts lead the list";
}

TEST_F(EditSessionTest, EditPropertiesMovesAndTurnsThePickedPart) {
  ASSERT_TRUE(Start());
  NewNest();
  AddFlangeAt(1000, 500);
  Element* part = Placed(OpenNestHeader())[0];
  std::string shownX;
  std::string shownType;
  ScriptDialog("EDITPROPERTIES", [&](HWND dialog) {
    shownX = GetDlgItemTextBytes(dialog, 157);
    shownType = GetDlgItemTextBytes(dialog, 140);
    SetDialogItemText(dialog, 157, "1200");
    SetDialogItemText(dialog, 158, "600");
    SetDialogItemText(dialog, 159, "90");
    PressDialogButton(dialog, IDOK);
  });
  const double x = part->nestElem.position.x;
  Command(kCommandPlaceEntity);
  Click(OnOutline(part));
  EXPECT_EQ(shownX, FormatC("%.3f", x));
  EXPECT_EQ(shownType, "Component: flange.cmp");
  EXPECT_NEAR(part->nestElem.position.x, 1200, 1e-6);
  EXPECT_NEAR(part->nestElem.position.y, 600, 1e-6);
  EXPECT_NEAR(part->nestElem.angle, PI / 2, 1e-6);
  EXPECT_EQ(UnusedScriptEntries(), 0);
}

TEST_F(EditSessionTest, HeadSpacingWantsTheSamePartAtTheSameXAngleAndMirror) {
  ASSERT_TRUE(Start());
  NewNest();
  AddFlangeAt(1000, 400);
  AddFlangeAt(1000, 900);
  AddFlangeAt(2000, 400);
  std::vector<Element*> parts = Placed(OpenNestHeader());
  ASSERT_EQ(parts.size(), 3u);
  // The two in one column exactly at one x.
  parts[1]->nestElem.position.x = parts[0]->nestElem.position.x;
  Command(kCommandHeadSpacing);
  EXPECT_EQ(CurrentNestCommand(), kCommandHeadSpacing);
  Click(OnOutline(parts[0]));
  EXPECT_EQ(NestCommandStep(), 1);
  // Another x; the same part; a turned copy: each refused, the tool stays.
  parts[1]->nestElem.angle = 0.5;
  for (Element* wrong : {parts[2], parts[0], parts[1]}) {
    Click(OnOutline(wrong));
    EXPECT_EQ(StatusState().errorId, 50290);
    EXPECT_EQ(CurrentNestCommand(), kCommandHeadSpacing);
    EXPECT_EQ(NestCommandStep(), 1);
  }
  parts[1]->nestElem.angle = parts[0]->nestElem.angle;
  Click(OnOutline(parts[1]));
  EXPECT_EQ(CurrentNestCommand(), kCommandDrag);
  Click(At(500, 1300));
  Element* mark = nullptr;
  for (Element* e = OpenNestHeader()->nest.first; e != nullptr; e = e->next) {
    if (e->kind == kHeadSpacingKind) mark = e;
  }
  ASSERT_NE(mark, nullptr);
  EXPECT_NEAR(mark->headSpacing.spacing,
              std::fabs(parts[0]->nestElem.position.y - parts[1]->nestElem.position.y), 1e-9);
}

TEST_F(EditSessionTest, EnslaveAndArchiveFromTheCuttingMenu) {
  ASSERT_TRUE(Start());
  NewNest();
  AddFlangeAt(1000, 500);
  AddFlangeAt(2000, 500);
  std::vector<Element*> parts = Placed(OpenNestHeader());
  Click(OnOutline(parts[1]));
  ASSERT_TRUE(IsElementActive(parts[1]));
  ScriptMessageBoxAnswer(IDOK);
  Command(kCommandEnslave);
  EXPECT_EQ(LastBox(),
            "Korvaline Lite|Enslaving these elements will delete all inter-component moves between components");
  EXPECT_EQ(parts[1]->nestElem.enslaved, 1);
  EXPECT_EQ(OpenNestHeader()->nest.first->next, parts[1]);
  EXPECT_EQ(OpenNestHeader()->nest.count, 3) << "plate and two parts, no move";
  // Archive, cancelled: nothing changes.
  Click(OnOutline(parts[0]));
  ScriptMessageBoxAnswer(IDCANCEL);
  Command(kCommandArchive);
  EXPECT_EQ(parts[0]->nestElem.archived, 0);
  ScriptMessageBoxAnswer(IDOK);
  Command(kCommandArchive);
  EXPECT_EQ(parts[0]->nestElem.archived, 1);
  Click(OnOutline(parts[1]));
  Command(kCommandFree);
  EXPECT_EQ(parts[1]->nestElem.enslaved, 0);
  EXPECT_EQ(OpenNestHeader()->nest.last, parts[1]);
}

TEST_F(EditSessionTest, FillThreeByTwoByDraggedPitches) {
  ASSERT_TRUE(Start());
  NewNest();
  AddFlangeAt(600, 400);
  Element* part = Placed(OpenNestHeader())[0];
  const NestElemData& n = part->nestElem;
  const double width = n.upperRightOffset.x - n.lowerLeftOffset.x;
  const double height = n.upperRightOffset.y - n.lowerLeftOffset.y;
  Click(OnOutline(part));
  StartFillThreeByTwo();
  ASSERT_EQ(CurrentNestCommand(), kCommandFill);
  EXPECT_EQ(NestCommandStep(), 0);
  const POINT grab = OnOutline(part);
  const Point from = ScreenToWorld(PixelPoint{grab.x, grab.y});
  // Too short a pitch: refused, the step stays.
  Down(grab);
  Up(At(from.x + width * 0.05, from.y));
  EXPECT_EQ(StatusState().errorId, 50360);
  EXPECT_EQ(NestCommandStep(), 0);
  Down(grab);
  Up(At(from.x + width + 40, from.y + 7));
  EXPECT_EQ(NestCommandStep(), 1);
  Down(grab);
  Up(At(from.x, from.y + height + 40));
  EXPECT_EQ(CurrentNestCommand(), 0);
  const std::vector<Element*> parts = Placed(OpenNestHeader());
  EXPECT_EQ(parts.size(), 6u);
  int level = 0;
  for (Element* p : parts) level += std::fabs(p->nestElem.position.y - n.position.y) < 1e-6;
  EXPECT_EQ(level, 3) << "the horizontal pitch is level";

  // Only the vertical axis ticked: the tool starts at the vertical pitch.
  ScriptDialog("FILL", [](HWND dialog) {
    PressDialogButton(dialog, 227);
    PressDialogButton(dialog, IDOK);
  });
  Command(kCommandFill);
  EXPECT_EQ(CurrentNestCommand(), kCommandFill);
  EXPECT_EQ(NestCommandStep(), 1);
  Command(kCommandSelect);
}

// The fill's pitch picks set the ortho mode; a fill cancelled halfway
// gives the user's own mode back.
TEST_F(EditSessionTest, ACancelledFillPutsTheOrthoModeBack) {
  ASSERT_TRUE(Start());
  NewNest();
  AddFlangeAt(600, 400);
  Element* part = Placed(OpenNestHeader())[0];
  Command(kCommandOrthoNearest);
  ASSERT_EQ(OrthoMode(), 3);
  Click(OnOutline(part));
  StartFillThreeByTwo();
  ASSERT_EQ(CurrentNestCommand(), kCommandFill);
  Down(OnOutline(part));  // the horizontal pitch's press: ortho horizontal
  EXPECT_EQ(OrthoMode(), 1);
  Key(VK_ESCAPE);
  EXPECT_EQ(CurrentNestCommand(), 0);
  EXPECT_EQ(OrthoMode(), 3);
}

// Above twenty parts the clearance check shows its progress window; Cancel
// in that window stops the check, says so, and gives the main window back.
TEST_F(EditSessionTest, CancelInTheClearanceCheckProgressWindowStopsTheCheck) {
  ASSERT_TRUE(Start());
  NewNest();
  AddFlangeAt(200, 150);
  Element* definition = Placed(OpenNestHeader())[0]->nestElem.definition;
  for (int i = 1; i < 21; ++i) {
    CreatePlacedInstance(CurrentDocument(), definition, Point{200.0 + 350 * (i % 7), 150.0 + 300 * (i / 7)}, 0, 1, 0,
                         0, 0);
  }
  ASSERT_EQ(Placed(OpenNestHeader()).size(), 21u);
  bool progressShown = false;
  ScriptDialog("DXFWAIT", [&](HWND dialog) {
    progressShown = IsWindowVisible(dialog);
    PressDialogButton(dialog, IDCANCEL);
  });
  ScriptMessageBoxAnswer(IDOK);  // "User interrupted clearance check"
  ScriptMessageBoxAnswer(IDOK);  // the report of what was checked
  Command(kCommandClearanceCheck);
  EXPECT_TRUE(progressShown);
  const auto boxes = ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, kClearanceInterruptedText);
  EXPECT_EQ(boxes[0].caption, kClearanceProgressTitle);
  EXPECT_EQ(Progress().current, nullptr) << "the progress window is gone";
  EXPECT_TRUE(IsWindowEnabled(shell_.mainWindow));
}

TEST_F(EditSessionTest, PatternOffKeepsTheCountsNegatedThroughTheNestFile) {
  ASSERT_TRUE(Start());
  NewNest();
  bool stayedOnZero = false;
  ScriptDialog("PATTERN", [&](HWND dialog) {
    PressDialogButton(dialog, 161);
    SetDialogItemText(dialog, 229, "3");
    SetDialogItemText(dialog, 230, "0");
    PressDialogButton(dialog, IDOK);
    stayedOnZero = IsWindow(dialog) != 0;
    SetDialogItemText(dialog, 230, "2");
    PressDialogButton(dialog, IDOK);
  });
  Command(kCommandPattern);
  EXPECT_TRUE(stayedOnZero);
  EXPECT_EQ(OpenNestHeader()->nest.patternColumns, 3);
  EXPECT_EQ(OpenNestHeader()->nest.patternRows, 2);
  ScriptDialog("PATTERN", [](HWND dialog) {
    PressDialogButton(dialog, 161);
    PressDialogButton(dialog, IDOK);
  });
  Command(kCommandPattern);
  EXPECT_EQ(OpenNestHeader()->nest.patternColumns, -3);
  EXPECT_EQ(OpenNestHeader()->nest.patternRows, -2);
  Key('S', MK_CONTROL);
  Stop();
  EndUiScript();
  ASSERT_TRUE(Start("c:\\nest\\user\\prod\\job1\\nest\\plate1.nst"));
  ASSERT_NE(OpenNestHeader(), nullptr);
  EXPECT_EQ(OpenNestHeader()->nest.patternColumns, -3);
  EXPECT_EQ(OpenNestHeader()->nest.patternRows, -2);
  std::string shown;
  bool ticked = true;
  ScriptDialog("PATTERN", [&](HWND dialog) {
    shown = GetDlgItemTextBytes(dialog, 229) + "x" + GetDlgItemTextBytes(dialog, 230);
    ticked = IsDlgButtonChecked(dialog, 161) == BST_CHECKED;
    PressDialogButton(dialog, IDCANCEL);
  });
  Command(kCommandPattern);
  EXPECT_EQ(shown, "3x2");
  EXPECT_FALSE(ticked);
}

// A drag of placed parts started with the mouse takes along nothing before
// the first selected part or after the last, and remembers what it drags.
TEST_F(EditSessionTest, ADragStartTrimsAndRemembersTheSelection) {
  std::vector<Element*> parts;
  ASSERT_NO_FATAL_FAILURE(StartWithTwoFlanges({800, 700}, {2200, 700}, parts));
  // The first part and the move after it selected: the move lies outside
  // the run of selected parts.
  Element* move = parts[0]->next;
  ASSERT_NE(move, nullptr);
  ASSERT_EQ(move->kind, kIcmKind);
  ClearActiveSet(nullptr, CurrentDocument());
  AddToActiveSet(nullptr, CurrentDocument(), parts[0], false);
  AddToActiveSet(nullptr, CurrentDocument(), move, false);
  ProgramConfiguration().user.DelayForMove = 200;
  std::optional<TestClock> clock(std::in_place);
  const POINT grab = OnOutline(parts[0]);
  Down(grab);
  clock->Advance(350);
  Move(POINT{grab.x + 3, grab.y});
  clock.reset();
  ASSERT_EQ(CurrentNestCommand(), kCommandDrag);
  EXPECT_FALSE(IsElementActive(move));
  EXPECT_TRUE(IsElementActive(parts[0]));
  const ActiveSet& set = CurrentDocument().activeSet;
  EXPECT_EQ(DragSelection(), std::vector<Element*>(set.entries.begin(), set.entries.begin() + set.count));
  Key(VK_ESCAPE);
}

TEST_F(EditSessionTest, EnterInADragSlidesThePartToContact) {
  ASSERT_TRUE(Start());
  NewNest();
  AddFlangeAt(800, 700);
  AddFlangeAt(2200, 700);
  std::vector<Element*> parts = Placed(OpenNestHeader());
  ASSERT_EQ(parts.size(), 2u);
  parts[1]->nestElem.position.y = parts[0]->nestElem.position.y;
  const double before = parts[0]->nestElem.position.x;
  ProgramConfiguration().user.DelayForMove = 200;
  std::optional<TestClock> clock(std::in_place);
  const POINT grab = OnOutline(parts[0]);
  Down(grab);
  clock->Advance(350);
  const POINT held{grab.x + 3, grab.y};
  Move(held);
  ASSERT_EQ(CurrentNestCommand(), kCommandDrag);
  Key(VK_RETURN);
  EXPECT_EQ(CurrentNestCommand(), kCommandPickPitch);
  Down(held);
  Up(POINT{held.x + 60, held.y});
  clock.reset();
  EXPECT_EQ(CurrentNestCommand(), 0);
  EXPECT_GT(parts[0]->nestElem.position.x, before + 100) << "slid to the right";
  EXPECT_LT(parts[0]->nestElem.position.x, parts[1]->nestElem.position.x);
  ScriptMessageBoxAnswer(IDOK);
  Command(kCommandClearanceCheck);
  EXPECT_EQ(LastBox(), "Clearance Check| 0 object(s) failed the clearance check. ");
  // The two stand the clearance apart: a little closer and they fail.
  parts[0]->nestElem.position.x += 0.01;
  ScriptMessageBoxAnswer(IDOK);
  Command(kCommandClearanceCheck);
  EXPECT_EQ(LastBox(), "Clearance Check| 2 object(s) failed the clearance check. ");
}

// During a drag the keys go to the drag's value window, as a person types
// them: Enter and '#' slide the part to contact at the clearance, End at
// the nest's nozzle size.
TEST_F(EditSessionTest, TheSlideKeysTypedInADragSlideThePartToContact) {
  ASSERT_TRUE(Start());
  NewNest();
  AddFlangeAt(800, 700);
  AddFlangeAt(2200, 700);
  std::vector<Element*> parts = Placed(OpenNestHeader());
  ASSERT_EQ(parts.size(), 2u);
  OpenNestHeader()->nest.kerf = 2.5;
  ProgramConfiguration().user.DelayForMove = 200;
  struct Case {
    const char* what;
    unsigned key;
    unsigned modifiers;
    double gap;
  } cases[] = {{"Enter", VK_RETURN, 0, ProgramConfiguration().user.Nest.Clearance + 0.0005},
               {"#", '3', MK_SHIFT, ProgramConfiguration().user.Nest.Clearance + 0.0005},
               {"End", VK_END, 0, 2.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    parts[0]->nestElem.position = {800, 700};
    ClearActiveSet(nullptr, CurrentDocument());
    std::optional<TestClock> clock(std::in_place);
    const POINT grab = OnOutline(parts[0]);
    Down(grab);
    clock->Advance(350);
    const POINT held{grab.x + 3, grab.y};
    Move(held);
    ASSERT_EQ(CurrentNestCommand(), kCommandDrag);
    ASSERT_EQ(GetFocus(), shell_.valueWindow) << "the drag's value window has the keys";
    SendKeyInput(c.key, c.modifiers);
    Pump();
    EXPECT_EQ(CurrentNestCommand(), kCommandPickPitch);
    Move(POINT{held.x + 60, held.y});
    Up(POINT{held.x + 60, held.y});
    clock.reset();
    EXPECT_EQ(CurrentNestCommand(), 0);
    EXPECT_NEAR(parts[1]->nestElem.position.x - (parts[0]->nestElem.position.x + 200), c.gap, 1e-6);
  }
}

// The component manager's preview shows a part the way Add Component
// places it, not turned over: the same outline about the same position.
TEST_F(EditSessionTest, TheAddComponentPreviewShowsThePartAsItIsPlaced) {
  ASSERT_TRUE(Start());
  NewNest();
  DesignDatabase& document = CurrentDocument();
  Element* preview = PreviewListedFile(nullptr, document, "c:", "job1", "flange", false);
  ASSERT_NE(preview, nullptr);
  RefreshInstance(preview);
  GetPlacedExtents(preview);
  const NestElemData shown = preview->nestElem;
  AddFlangeAt(800, 700);
  std::vector<Element*> parts = Placed(OpenNestHeader());
  ASSERT_FALSE(parts.empty());
  Element* placed = parts.back();
  EXPECT_EQ(shown.mirror, placed->nestElem.mirror);
  EXPECT_EQ(shown.lowerLeftOffset, placed->nestElem.lowerLeftOffset);
  EXPECT_EQ(shown.upperRightOffset, placed->nestElem.upperRightOffset);
}

TEST_F(EditSessionTest, GroupAddPlacesAGroupMadeFromTheSelection) {
  ASSERT_TRUE(Start());
  NewNest();
  AddFlangeAt(800, 500);
  AddFlangeAt(1400, 500);
  std::vector<Element*> parts = Placed(OpenNestHeader());
  ASSERT_EQ(parts.size(), 2u);
  Click(OnOutline(parts[0]));
  Click(OnOutline(parts[1]), MK_SHIFT);
  ASSERT_EQ(GetActiveCount(CurrentDocument()), 2);
  ScriptDialog("COMPONEN", [](HWND dialog) {
    SetDialogItemText(dialog, 140, "pair");
    PressDialogButton(dialog, IDOK);
  });
  Command(kCommandCreateGroup);
  std::vector<Element*> placed = Placed(OpenNestHeader());
  ASSERT_EQ(placed.size(), 1u);
  const Element* group = placed[0]->nestElem.definition;
  ASSERT_EQ(group->kind, kGroupKind);

  // Group/Add: the group the nest already places is placed again, with a
  // move to it fixed on the drop.
  ScriptDialog("COMPONEN", [](HWND dialog) {
    SetDialogItemText(dialog, 140, "pair");
    PressDialogButton(dialog, IDOK);
  });
  Command(kCommandAddGroup);
  ASSERT_EQ(CurrentNestCommand(), kCommandDrag) << StatusState().errorText;
  Move(At(1000, 1000));
  Click(At(1000, 1000));
  EXPECT_EQ(CurrentNestCommand(), 0);
  placed = Placed(OpenNestHeader());
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[1]->nestElem.definition, group);
  EXPECT_EQ(placed[1]->prev->kind, kIcmKind);
}

TEST_F(EditSessionTest, ResetLeadInAndUnarchiveWarnAboutPartsWithoutLeadIn) {
  ASSERT_TRUE(Start());
  NewNest();
  AddFlangeAt(800, 500);
  AddFlangeAt(1600, 500);
  std::vector<Element*> parts = Placed(OpenNestHeader());
  Element* part = parts[1];
  part->nestElem.leadIn = part->nestElem.definition->cmp.first->cmpElem.leadIn;
  part->nestElem.leadIn.pierce.x += 3;
  part->nestElem.leadFlag = 1;
  Click(OnOutline(part));
  ScriptMessageBoxAnswer(IDOK);
  Command(kCommandResetLeadIn);
  EXPECT_EQ(part->nestElem.leadIn.type, 0) << "the component's lead-in applies again";
  EXPECT_EQ(part->nestElem.leadOut.type, 133);

  // Archived, then its component loses its lead-in: it stays archived.
  Click(OnOutline(part));
  ScriptMessageBoxAnswer(IDOK);
  Command(kCommandArchive);
  ASSERT_EQ(part->nestElem.archived, 1);
  part->nestElem.definition->cmp.first->cmpElem.leadIn.type = 0;
  Click(OnOutline(part));
  ScriptMessageBoxAnswer(IDOK);
  Command(kCommandUnarchive);
  EXPECT_EQ(LastBox(), "Nest|Components with no leadin will not be unarchived");
  EXPECT_EQ(part->nestElem.archived, 1);
}

TEST_F(EditSessionTest, AnAbandonedCopyDragGivesTheSelectionBack) {
  ASSERT_TRUE(Start());
  NewNest();
  AddFlangeAt(800, 500);
  AddFlangeAt(1600, 500);
  std::vector<Element*> parts = Placed(OpenNestHeader());
  Click(OnOutline(parts[0]));
  const int members = OpenNestHeader()->nest.count;
  // Ctrl+press on the selected part: a copy follows the mouse.
  Down(OnOutline(parts[0]), MK_CONTROL);
  ASSERT_EQ(CurrentNestCommand(), kCommandDrag);
  EXPECT_FALSE(IsElementActive(parts[0]));
  Command(kCommandSelect);
  EXPECT_EQ(OpenNestHeader()->nest.count, members) << "the copy went";
  EXPECT_TRUE(IsElementActive(parts[0]));
  EXPECT_EQ(GetActiveCount(CurrentDocument()), 1);
  EXPECT_EQ(Placed(OpenNestHeader()).size(), 2u);
}

// The screen after a lead-in is set on a part that overlaps another is the
// screen a refresh draws: the old lead and the move into the part are
// erased by painting them over, which also wiped the pixels of both
// outlines they crossed until something drew the nest again.
TEST_F(EditSessionTest, ALeadInSetOnOverlappingPartsLeavesTheScreenARefreshDraws) {
  ASSERT_TRUE(Start());
  NewNest();
  AddComponentAt("flange", 400, 700);
  ScriptMessageBoxAnswer(IDYES);  // the hanger was made for another plate type
  AddComponentAt("hanger", 550, 705);
  const std::vector<Element*> parts = Placed(OpenNestHeader());
  ASSERT_EQ(parts.size(), 2u);
  Command(kCommandZoomAll);
  Command(kCommandLeadIn);
  const POINT edge = OnLeftEdge(parts[0]);
  Click(edge);
  Click(edge);
  ASSERT_NE(parts[0]->nestElem.leadIn.type & 0xFF, 0) << StatusState().errorText;
  int width = 0;
  int height = 0;
  const std::vector<std::uint32_t> edited = BackingPixels(shell_.mainWindow, &width, &height);
  Command(kCommandRefresh);
  const std::vector<std::uint32_t> refreshed = BackingPixels(shell_.mainWindow, &width, &height);
  ASSERT_EQ(edited.size(), refreshed.size());
  int differing = 0;
  for (std::size_t i = 0; i < edited.size(); ++i) differing += edited[i] != refreshed[i] ? 1 : 0;
  EXPECT_EQ(differing, 0) << "pixels that differ from a refresh of " << width << " x " << height;
}

}  // namespace
}  // namespace korv::testing

namespace korv::testing {
namespace {

// A part placed, moved or filled into another part's opening goes ahead of
// it in the cutting order, and so does one freed or grouped there; one
// placed beside it stays where it was put.
// The parts are the fixture's ring (its hole of radius 200 about
// (300, 300) from its corner), frame (its window from (60, 60) to
// (440, 340)), disc of diameter 150 and 100 x 60 bracket.
TEST_F(EditSessionTest, APartPlacedMovedFilledFreedOrGroupedInAnOpeningGoesAheadOfItsHost) {
  ASSERT_TRUE(Start());
  for (const char* name : {"ring.cmp", "disc.cmp", "frame.cmp", "bracket.cmp"}) {
    std::filesystem::copy_file(TestDataPath("nest") / "openings" / name, install_.prodFolder("job1") / "comp" / name);
  }
  NewNest();
  AddComponentAt("ring", 1000, 500);
  AddComponentAt("disc", 2000, 500);
  Element* ring = Placed(OpenNestHeader())[0];
  Element* beside = Placed(OpenNestHeader())[1];
  // Placed in the ring's hole, left of its middle.
  AddComponentAt("disc", 1145, 725);
  std::vector<Element*> parts = Placed(OpenNestHeader());
  ASSERT_EQ(parts.size(), 3u);
  Element* inside = parts[0];
  EXPECT_EQ(parts, (std::vector<Element*>{inside, ring, beside}));
  EXPECT_EQ(inside->order, 1u);
  EXPECT_EQ(ring->order, 2u);
  EXPECT_EQ(beside->order, 3u);
  ASSERT_EQ(ring->prev->kind, kIcmKind) << "a move joins the disc to the ring";
  EXPECT_EQ(ring->prev->prev, inside);

  // The disc beside moved into the hole, right of its middle, by Edit
  // Properties.
  ScriptDialog("EDITPROPERTIES", [](HWND dialog) {
    SetDialogItemText(dialog, 157, "1305");
    SetDialogItemText(dialog, 158, "725");
    PressDialogButton(dialog, IDOK);
  });
  Command(kCommandPlaceEntity);
  Click(OnOutline(beside));
  EXPECT_NEAR(beside->nestElem.position.x, 1305, 1e-6);
  EXPECT_EQ(Placed(OpenNestHeader()), (std::vector<Element*>{inside, beside, ring}));

  // A bracket placed in the frame's window, then filled once to its right:
  // the copy goes ahead of the frame too.
  AddComponentAt("frame", 100, 100);
  AddComponentAt("bracket", 200, 250);
  parts = Placed(OpenNestHeader());
  ASSERT_EQ(parts.size(), 5u);
  Element* frame = parts[4];
  Element* bracket = parts[3];
  ASSERT_EQ(frame->nestElem.definition->name, "frame.cmp");
  Click(At(1800, 1300));
  Click(OnOutline(bracket));
  ScriptDialog("FILL", [](HWND dialog) {
    SetDialogItemText(dialog, 229, "2");
    PressDialogButton(dialog, 228);
    PressDialogButton(dialog, IDOK);
  });
  Command(kCommandFill);
  const POINT grab = OnOutline(bracket);
  const Point from = ScreenToWorld(PixelPoint{grab.x, grab.y});
  Down(grab);
  Up(At(from.x + 130, from.y));
  EXPECT_EQ(CurrentNestCommand(), 0);
  parts = Placed(OpenNestHeader());
  ASSERT_EQ(parts.size(), 6u);
  EXPECT_EQ(parts[3], bracket);
  EXPECT_EQ(parts[5], frame) << "the copy in the window is cut before the frame";
  EXPECT_NEAR(parts[4]->nestElem.position.x, bracket->nestElem.position.x + 130, 1) << "the pitch, to a pixel";
  Element* copy = parts[4];

  // Enslaved, the first disc leaves the cut; freed, it comes back at the
  // end of the list and goes ahead of the ring again.
  Click(At(1800, 1300));
  Click(OnOutline(inside));
  ScriptMessageBoxAnswer(IDOK);
  Command(kCommandEnslave);
  Command(kCommandFree);
  EXPECT_EQ(Placed(OpenNestHeader()), (std::vector<Element*>{beside, inside, ring, bracket, copy, frame}));

  // A group made of the two discs goes last, and ahead of the ring. The
  // second disc is picked at its right, away from the first.
  Click(At(1800, 1300));
  Click(OnOutline(inside));
  Click(At(beside->nestElem.position.x + 150, beside->nestElem.position.y + 75), MK_SHIFT);
  ASSERT_EQ(GetActiveCount(CurrentDocument()), 2);
  ScriptDialog("COMPONEN", [](HWND dialog) {
    SetDialogItemText(dialog, 140, "discs");
    PressDialogButton(dialog, IDOK);
  });
  Command(kCommandCreateGroup);
  parts = Placed(OpenNestHeader());
  ASSERT_EQ(parts.size(), 5u);
  EXPECT_TRUE(IsGroupInstance(parts[0]));
  EXPECT_EQ(parts, (std::vector<Element*>{parts[0], ring, bracket, copy, frame}));
  EXPECT_EQ(UnusedScriptEntries(), 0);
}

}  // namespace
}  // namespace korv::testing
