/*
 * Drives the hole set dialogs and the create, edit and include/exclude commands through their
 * windows with scripted user input. A test first queues what the user will do with ScriptDialog or
 * ScriptMessageBoxAnswer and then calls the command, because the call returns only after the
 * dialog has closed and the queued function runs inside it. Results are read from the return
 * value, the elements in the design, the recorded status texts and errors, and the drawing log.
 * HoleSetMemory carries accepted values from one command to the next, so the fixture resets it
 * before each test.
 */
#include "design/holes/hole_set_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "common/component/component.h"
#include "common/geom/circle_construct.h"
#include "common/geom/numeric.h"
#include "common/holes/hole_set.h"
#include "common/model/active_point.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/resource_ids/message_ids.h"
#include "common/tests/support/sink_fakes.h"
#include "common/tests/ui/ui_fixture.h"
#include "design/holes/hole_set_dialogs.h"
#include "platform/win/dialog.h"
#include "platform/win/window.h"

namespace korv {
namespace {

using namespace holeids;

// Records what the commands draw: "draw <kind>", "erase <kind>" and the
// active-point marker.
class RecordingDraw : public DrawSink {
 public:
  // The pen alone tells erasing from drawing: the address handed out by ErasePen means erase, and
  // any other pen is logged as a draw.
  void DrawElement(DesignDatabase&, Element& element, PenRef pen) override {
    log.push_back(std::string(pen == ErasePen() ? "erase " : "draw ") + std::to_string(element.kind));
  }
  PenRef ErasePen() const override { return &erase_; }
  // Coordinates are cut to whole numbers, so tests pick whole coordinates to keep the log exact.
  void DrawMarkerCircle(const Point& centre, bool draw) override {
    log.push_back((draw ? "marker " : "unmark ") + std::to_string(static_cast<int>(centre.x)) + "," +
                  std::to_string(static_cast<int>(centre.y)));
  }
  std::vector<std::string> log;

 private:
  // Only the address of this member is used, as a pen value that no other object shares; its
  // content is not read.
  int erase_ = 0;
};

class HoleSetCommandsTest : public testing::UiFixture {
 protected:
  // The status sink is put in the program context before the design receives that context.
  // HoleSetMemory outlives a test, so without the reset a dialog would open on values left by the
  // test before.
  void SetUp() override {
    testing::UiFixture::SetUp();
    LoadUiResources(2, 1, "Kelvane.DLL", "Ostrel.DLL", UiHost::Design);
    program.status = &status;
    ConstructDesign(design, &program);
    HoleSetMemory() = HoleSetDialogValues{};
    main = MainWindow({"&File"});
  }
  // The design goes first, while what the base fixture set up still exists.
  void TearDown() override {
    DestroyDesign(design);
    testing::UiFixture::TearDown();
  }
  // Presses a button as a user would, so the dialog's own handler runs, and then works off
  // messages still waiting, so that the checks that follow see the settled state.
  static void Click(HWND dialog, int id) {
    SendMessage(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
    PumpMessages();
  }
  static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }
  static std::string Text(HWND dialog, int id) { return GetDlgItemTextBytes(dialog, id); }
  // EM_GETSEL packs the start of the selection in the low word and its end in the high word. The
  // field counts as selected only when it has the focus and its whole text is marked, so "200"
  // needs the range 0 to 3.
  static bool Selected(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    const LRESULT range = SendMessage(item, EM_GETSEL, 0, 0);
    const int from = LOWORD(range);
    const int to = HIWORD(range);
    return GetFocus() == item && from == 0 && to == static_cast<int>(Text(dialog, id).size());
  }
  // Gives the sets in the order of the design's element list. The vector is a snapshot of
  // pointers, so call this again after a command that makes, edits or deletes sets.
  std::vector<Element*> Sets() {
    std::vector<Element*> out;
    for (Element* e = design.first; e != nullptr; e = e->next) {
      if (e->kind == kSetKind) out.push_back(e);
    }
    return out;
  }
  // Saves a picture of the dialog under the temporary folder. The test checks only that the grab
  // succeeded, not what the picture shows.
  void Grab(HWND dialog, const std::string& name) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "korv_hole_set_grabs";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(GrabWindowToPng(dialog, (folder / (name + ".png")).string()));
  }

  // Declared before the program context that points to it, so it is also destroyed after it.
  testing::RecordingStatusSink status;
  ProgramContext program;
  DesignDatabase design;
  HWND main = nullptr;
};

TEST_F(HoleSetCommandsTest, EachDialogOpensOnItsFirstFieldWithTheLastValues) {
  struct Case {
    int kind;
    const char* caption;
    // The control that must hold the focus on opening; an edit field must also have its whole text
    // selected.
    int first;
    std::map<int, std::string> texts;
    // The base point button expected to be checked, or 0 to skip that check.
    int centreButton;
  };
  const Case cases[] = {
      {kRectangularSet, "Rectangular Set", kRectLength, {{kRectLength, "200"}, {kRectHeight, "100"}, {kRectAngle, "0"}},
       kFirstPoint},
      {kCircularSet, "Circular Set", kCircQuantity,
       {{kCircQuantity, "6"}, {kCircPitch, "60"}, {kCircStart, "0"}, {kCircRadius, "200"}}, kSetCentre},
      {kLinearSet, "Linear Set", kLinQuantity, {{kLinQuantity, "5"}, {kLinPitch, "100"}, {kLinAngle, "0"}},
       kFirstPoint},
      {kGridSet, "Grid Set", kGridQuantity1,
       {{kGridQuantity1, "5"}, {kGridPitch1, "100"}, {kGridAngle1, "0"}, {kGridQuantity2, "3"}, {kGridPitch2, "50"},
        {kGridAngle2, "90"}},
       kFirstPoint},
      {kRandomSet, "Random Set", kPointsOnly, {{kDiameter, "10"}, {kCsDiameter, "15"}, {kSlotDistance, "20"}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    // A copy, so that a case does not touch the remembered values the next case starts from.
    HoleSetDialogValues values = HoleSetMemory();
    values.setKind = c.kind;
    // The case can be captured by reference because the dialog opens and closes within this pass
    // of the loop, in the call to RunHoleSetDialog below.
    ScriptDialog(HoleSetTemplate(c.kind), [&](HWND d) {
      PumpMessages();
      EXPECT_EQ(GetWindowTextBytes(d), c.caption);
      for (const auto& [id, text] : c.texts) EXPECT_EQ(Text(d, id), text) << id;
      // The random set opens on a button, which has no text to select, so only the focus is
      // compared.
      if (c.first == kPointsOnly) {
        EXPECT_EQ(GetFocus(), GetDlgItem(d, kPointsOnly));
      } else {
        EXPECT_TRUE(Selected(d, c.first));
      }
      if (c.centreButton != 0) {
        EXPECT_EQ(IsDlgButtonChecked(d, c.centreButton), static_cast<UINT>(BST_CHECKED));
      }
      EXPECT_EQ(IsDlgButtonChecked(d, kPointsOnly), static_cast<UINT>(BST_CHECKED));
      for (int id : {kHole, kSlot, kRectangle, kDiameter, kMarkOnly, kSlotWidth, kCornerSize}) {
        EXPECT_FALSE(Enabled(d, id)) << "points only leaves every hole control off: " << id;
      }
      Grab(d, HoleSetTemplate(c.kind));
      Click(d, IDCANCEL);
    });
    EXPECT_EQ(RunHoleSetDialog(main, values), 0);
  }
}

TEST_F(HoleSetCommandsTest, OnlyTheChosenHoleKindsControlsAreLive) {
  // The steps run one after another in the same open dialog, so each starts from the state the one
  // before left.
  struct Step {
    const char* name;
    std::vector<int> clicks;
    // Controls that must be enabled after the clicks; a control in neither list is not checked.
    std::vector<int> on;
    std::vector<int> off;
  };
  // Points only is on at first, so the first click on it turns it off and the last turns it on
  // again. Countersink was chosen in the second step, yet mark only must then disable its diameter
  // and depth along with the hole diameter. Corner size stays off with square corners and comes
  // alive with radius corners.
  const Step steps[] = {
      {"hole", {kPointsOnly}, {kHole, kSlot, kRectangle, kDiameter, kCountersink, kMarkOnly},
       {kTapped, kCsDiameter, kCsDepth, kRotateWithSet, kSlotDistance, kRectHoleLength, kCornerSize}},
      {"countersink", {kCountersink}, {kCsDiameter, kCsDepth, kDiameter}, {kTapped}},
      {"mark only", {kMarkOnly}, {kMarkOnly}, {kDiameter, kCountersink, kCsDiameter, kCsDepth}},
      {"slot", {kSlot}, {kSlotDistance, kSlotWidth, kSlotAngle, kRotateWithSet},
       {kDiameter, kMarkOnly, kRectHoleLength, kSquare}},
      {"rectangle, square corners", {kRectangle},
       {kRectHoleLength, kRectHoleHeight, kRectHoleAngle, kSquare, kRadius, kChamfer, kRotateWithSet},
       {kCornerSize, kSlotWidth}},
      {"radius corners", {kRadius}, {kCornerSize}, {}},
      {"points only again", {kPointsOnly}, {}, {kHole, kRectHoleLength, kCornerSize, kRotateWithSet}},
  };
  HoleSetDialogValues values = HoleSetMemory();
  values.setKind = kLinearSet;
  ScriptDialog("LINEAR_SET", [&](HWND d) {
    for (const Step& s : steps) {
      SCOPED_TRACE(s.name);
      for (int id : s.clicks) Click(d, id);
      for (int id : s.on) EXPECT_TRUE(Enabled(d, id)) << id;
      for (int id : s.off) EXPECT_FALSE(Enabled(d, id)) << id;
    }
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(RunHoleSetDialog(main, values), 0);
}

TEST_F(HoleSetCommandsTest, TappedAndMarkOnlyExcludeEachOther) {
  HoleSetDialogValues values = HoleSetMemory();
  values.setKind = kRandomSet;
  // With points only left at its default of true, the hole controls this test clicks would be
  // disabled.
  values.hole.pointsOnly = false;
  values.hole.tapped = true;
  ScriptDialog("RANDOM_SET", [&](HWND d) {
    EXPECT_EQ(IsDlgButtonChecked(d, kTapped), static_cast<UINT>(BST_CHECKED));
    // The tapped box must clear at once in the open dialog, and the cleared state must also reach
    // the values that OK hands back.
    Click(d, kMarkOnly);
    EXPECT_EQ(IsDlgButtonChecked(d, kTapped), static_cast<UINT>(BST_UNCHECKED));
    Click(d, IDOK);
  });
  EXPECT_EQ(RunHoleSetDialog(main, values), 1);
  EXPECT_TRUE(values.hole.markOnly);
  EXPECT_FALSE(values.hole.tapped);
}

TEST_F(HoleSetCommandsTest, ValidationShowsItsBoxAndSelectsTheField) {
  struct Case {
    int kind;
    int field;
    const char* value;
    const char* caption;
    const char* text;
  };
  // Each case enters one bad value and leaves the other fields at their defaults. The grid case
  // fails on equality: 0 lies within +/- 360 degrees but is also the default of Angle(1).
  const Case cases[] = {
      {kRectangularSet, kRectHeight, "0", "Rectangular Set Parameter Error", "Height must not be zero"},
      {kCircularSet, kCircRadius, "-1", "Circular Set Parameter Error", "Radius must be greater than zero"},
      {kLinearSet, kLinPitch, "0", "Linear Set Parameter Error", "Pitch must not be zero"},
      {kGridSet, kGridAngle2, "0", "Grid Set Parameter Error",
       "Angle(2) must be between +/- 360 degrees, and not equal to Angle(1)"},
      {kRandomSet, kDiameter, "0", "Random Set Parameter Error", "Diameter must be greater than zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    HoleSetDialogValues values = HoleSetMemory();
    values.setKind = c.kind;
    const HoleSetDialogValues before = values;
    // Both flags are filled in while the dialog is open and checked later, since the window no
    // longer exists once RunHoleSetDialog returns.
    bool stayedOpen = false;
    bool selected = false;
    ScriptDialog(HoleSetTemplate(c.kind), [&](HWND d) {
      // The diameter is disabled while points only is on, so the random case turns that off first.
      if (c.kind == kRandomSet) Click(d, kPointsOnly);
      SetDialogItemText(d, c.field, c.value);
      // The answer must be waiting before the click, because the message box opens and closes
      // inside it.
      ScriptMessageBoxAnswer(IDOK);
      Click(d, IDOK);
      stayedOpen = IsWindow(d);
      selected = Selected(d, c.field);
      // The close box counts as Cancel.
      SendMessage(d, WM_CLOSE, 0, 0);
    });
    // The list of shown boxes grows from case to case, so the count before the run is kept and
    // exactly one more is expected.
    const std::size_t boxes = ShownMessageBoxes().size();
    EXPECT_EQ(RunHoleSetDialog(main, values), 0);
    ASSERT_EQ(ShownMessageBoxes().size(), boxes + 1);
    const ShownMessageBox box = ShownMessageBoxes().back();
    EXPECT_EQ(box.caption, c.caption);
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(selected);
    // This matters for the random case: points only was switched off in the dialog, and the
    // caller's values must still have it on.
    EXPECT_EQ(values.hole.pointsOnly, before.hole.pointsOnly) << "nothing changes on Cancel";
  }
}

TEST_F(HoleSetCommandsTest, ARectangularSetIsMadeAtThePickedOriginAndRemembered) {
  ScriptDialog("RECTANGULAR_SET", [&](HWND d) {
    // Number fields take an expression, and this one is stored as 100.
    SetDialogItemText(d, kRectLength, "50*2");
    SetDialogItemText(d, kRectAngle, "90");
    Click(d, kPointsOnly);
    SetDialogItemText(d, kDiameter, "12");
    Click(d, IDOK);
  });
  EXPECT_EQ(CreateHoleSetCommand(main, nullptr, design, kRectangularSet, 10, 20), 1);
  ASSERT_EQ(Sets().size(), 1u);
  Element* set = Sets()[0];
  EXPECT_EQ(set->set.params.holeKind, kRoundHole);
  EXPECT_FLOAT_EQ(set->set.params.hole.round.diameter, 12);
  EXPECT_EQ(CountSetHoles(set), 4);
  // Hole numbers start at 1. Hole 2 lies one length from the origin: 100 along a direction turned
  // by 90 degrees leads from (10, 20) to (10, 120).
  Element* second = GetSetHole(set, 2);
  EXPECT_NEAR(second->setElem.position.x, 10, 1e-6);
  EXPECT_NEAR(second->setElem.position.y, 120, 1e-6) << "100 long, turned 90 degrees";
  EXPECT_EQ(status.texts.back(), " Enter Rectangular Set Parameters. ");
  EXPECT_EQ(HoleSetMemory().rectangular.length, 100);
  EXPECT_FALSE(HoleSetMemory().hole.pointsOnly);

  // Cancel makes nothing and keeps the remembered values.
  ScriptDialog("RECTANGULAR_SET", [&](HWND d) {
    // The field shows the worked-out value, not the text 50*2 that was typed.
    EXPECT_EQ(Text(d, kRectLength), "100");
    SetDialogItemText(d, kRectLength, "5");
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(CreateHoleSetCommand(main, nullptr, design, kRectangularSet, 0, 0), 0);
  EXPECT_EQ(Sets().size(), 1u);
  EXPECT_EQ(HoleSetMemory().rectangular.length, 100);
}

TEST_F(HoleSetCommandsTest, CommandsDrawTheMarkerAndTheSet) {
  RecordingDraw dc;
  ScriptDialog("CIRCULAR_SET", [&](HWND d) { Click(d, IDCANCEL); });
  EXPECT_EQ(CreateHoleSetCommand(main, &dc, design, kCircularSet, 30, 40), 0);
  // No "unmark" comes first, because this is the first marker shown in the design.
  EXPECT_EQ(dc.log, std::vector<std::string>{"marker 30,40"}) << "the marker is redrawn after Cancel too";
  // The marker is the design's active point, where a redraw draws it.
  EXPECT_EQ(design.marker->point, (Point{30, 40}));

  dc.log.clear();
  ScriptDialog("CIRCULAR_SET", [&](HWND d) { Click(d, IDOK); });
  EXPECT_EQ(CreateHoleSetCommand(main, &dc, design, kCircularSet, 50, 60), 1);
  // 27 is the kind number of a set, as DrawElement logs it. The order counts, since later drawing
  // lies over earlier drawing.
  EXPECT_EQ(dc.log, (std::vector<std::string>{"draw 27", "unmark 30,40", "marker 50,60"}))
      << "the marker leaves the point before and is drawn over the set";
  ASSERT_EQ(Sets().size(), 1u);
  EXPECT_EQ(CountSetHoles(Sets()[0]), 6);
  EXPECT_EQ(Sets()[0]->set.basePoint, (Point{50, 60}));

  dc.log.clear();
  ScriptDialog("CIRCULAR_SET", [&](HWND d) { Click(d, IDOK); });
  EXPECT_EQ(EditHoleSetCommand(main, &dc, design, Sets()[0]), 1);
  // Editing erases the old shape before drawing the new one and leaves the marker alone, so no
  // marker entry appears.
  EXPECT_EQ(dc.log, (std::vector<std::string>{"erase 27", "draw 27"}));
}

TEST_F(HoleSetCommandsTest, RandomSetsFromAMixedSelection) {
  // Drops any earlier selection and then takes points and circles only, so sets and their holes in
  // the design are passed over.
  auto select = [&] {
    ClearActiveSet(nullptr, design);
    for (Element* e = design.first; e != nullptr; e = e->next) {
      if (e->kind == kPointKind || e->kind == kCircleKind) AddToActiveSet(nullptr, design, e, false);
    }
  };
  // Three points and two circles of radius 5 and 7, so the selection mixes kinds and the circles
  // also differ in diameter.
  auto build = [&] {
    for (double x : {0.0, 50.0, 100.0}) CreatePoint(design, {x, 0});
    CreateCircle(design, {0, 100}, 5);
    CreateCircle(design, {50, 100}, 7);
    select();
  };
  // Cancel: nothing happens.
  build();
  ScriptMessageBoxAnswer(IDCANCEL);
  EXPECT_EQ(CreateHoleSetCommand(main, nullptr, design, kRandomSet, 0, 0), 0);
  EXPECT_TRUE(Sets().empty());
  ASSERT_FALSE(ShownMessageBoxes().empty());
  EXPECT_EQ(ShownMessageBoxes().back().caption, kGroupCaption);
  EXPECT_EQ(ShownMessageBoxes().back().text, kGroupQuestion);
  EXPECT_EQ(ShownMessageBoxes().back().type, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION));

  // Yes: three sets, no dialog.
  ScriptMessageBoxAnswer(IDYES);
  // The selection is not made again after Cancel, so this also shows that Cancel left it as it
  // was.
  EXPECT_EQ(CreateHoleSetCommand(main, nullptr, design, kRandomSet, 0, 0), 1);
  std::vector<Element*> sets = Sets();
  ASSERT_EQ(sets.size(), 3u);
  // Each set becomes a short text: the hole count, an x, the whole part of the diameter, and m for
  // mark only.
  std::vector<std::string> made;
  for (Element* s : sets) {
    made.push_back(std::to_string(CountSetHoles(s)) + "x" +
                   std::to_string(static_cast<int>(s->set.params.hole.round.diameter)) +
                   (s->set.params.hole.round.markOnly != 0 ? "m" : ""));
  }
  // The three points share one mark-only set with diameter 0. Each circle diameter gets a set of
  // its own: 2 x 5 = 10 and 2 x 7 = 14.
  EXPECT_EQ(made, (std::vector<std::string>{"3x0m", "1x10", "1x14"}));

  // No: one set of everything, from a dialog that starts at diameter 0.
  for (Element* s : sets) DeleteSet(design, nullptr, s);
  // The points and circles are still in the design once the sets are deleted, so the same five
  // elements can be selected again.
  select();
  ScriptMessageBoxAnswer(IDNO);
  std::string diameter;
  ScriptDialog("RANDOM_SET", [&](HWND d) {
    diameter = Text(d, kDiameter);
    Click(d, IDOK);
  });
  EXPECT_EQ(CreateHoleSetCommand(main, nullptr, design, kRandomSet, 0, 0), 1);
  // Circles of 10 and 14 have no common diameter to suggest, so the field does not show the usual
  // default of 10.
  EXPECT_EQ(diameter, "0");
  ASSERT_EQ(Sets().size(), 1u);
  EXPECT_EQ(CountSetHoles(Sets()[0]), 5);
  EXPECT_EQ(status.texts.back(), " Enter Random Set Parameters. ");
}

TEST_F(HoleSetCommandsTest, UniformCirclesGiveTheirDiameterAndAnEmptySelectionMakesNoSet) {
  // Radii 4 and 4.0003 give diameters 8 and 8.0006, which are close enough to count as one. The
  // dialog therefore opens with 8, and no question box has to be answered.
  CreateCircle(design, {0, 0}, 4);
  CreateCircle(design, {20, 0}, 4.0003);
  for (Element* e = design.first; e != nullptr; e = e->next) AddToActiveSet(nullptr, design, e, false);
  std::string diameter;
  ScriptDialog("RANDOM_SET", [&](HWND d) {
    diameter = Text(d, kDiameter);
    Click(d, IDOK);
  });
  EXPECT_EQ(CreateHoleSetCommand(main, nullptr, design, kRandomSet, 0, 0), 1);
  EXPECT_EQ(diameter, "8");

  // Nothing is selected again here: the first command has used the selection up, so even OK finds
  // no holes to put in a set.
  ScriptDialog("RANDOM_SET", [&](HWND d) { Click(d, IDOK); });
  EXPECT_EQ(CreateHoleSetCommand(main, nullptr, design, kRandomSet, 0, 0), 0) << "no hole, no set";
  EXPECT_EQ(Sets().size(), 1u);
}

TEST_F(HoleSetCommandsTest, EditingKeepsTheExclusionsThatStillFit) {
  HoleSetParams p{};
  p.setKind = kLinearSet;
  p.set.linear.quantity = 10;
  p.set.linear.pitch = 10;
  p.holeKind = kRoundHole;
  p.hole.round.diameter = 5;
  // The set is built by hand and not through the dialog, so that exclusions can be in place before
  // the edit.
  Element* set = AppendElement(design, kSetKind);
  set->set.params = p;
  set->set.basePoint = {100, 0};
  // The array holds the numbers of the excluded holes, and 0 marks a free place.
  set->set.excluded[0] = 4;
  set->set.excluded[1] = 9;
  GenerateSetHoles(design, set);
  ScriptDialog("LINEAR_SET", [&](HWND d) {
    EXPECT_EQ(Text(d, kLinQuantity), "10");
    // Off because the dialog takes its values from the set being edited; the remembered defaults
    // would have it on.
    EXPECT_EQ(IsDlgButtonChecked(d, kPointsOnly), static_cast<UINT>(BST_UNCHECKED));
    SetDialogItemText(d, kLinQuantity, "5");
    Click(d, IDOK);
  });
  EXPECT_EQ(EditHoleSetCommand(main, nullptr, design, set), 1);
  ASSERT_EQ(Sets().size(), 1u);
  // Fetched again, so the test does not count on the edit keeping the same element.
  Element* edited = Sets()[0];
  // Excluded holes still count, so five are found although hole 4 is left out.
  EXPECT_EQ(CountSetHoles(edited), 5);
  // With five holes left, number 4 still exists and stays excluded, while 9 is gone and its place
  // goes back to 0.
  EXPECT_EQ(edited->set.excluded[0], 4);
  EXPECT_EQ(edited->set.excluded[1], 0);
  EXPECT_EQ(edited->set.basePoint, (Point{100, 0}));
  EXPECT_EQ(status.texts.back(), " Edit Linear Set Parameters. ");

  Element* component = CreateComponent(design, "c:", "PROD1", "P", "", 0);
  // The drill profile record on the component is what makes the set count as in use, and the edit
  // must then be refused with an error.
  AddDrillProfileRecord(design, component, edited);
  EXPECT_EQ(EditHoleSetCommand(main, nullptr, design, edited), 0) << "no dialog for a set in use";
  EXPECT_EQ(status.errors, std::vector<int>{kErrorNoHoleSet});
}

TEST_F(HoleSetCommandsTest, IncludeExcludeShowsExcludedHolesAndStopsAtTheLimit) {
  HoleSetParams p{};
  p.setKind = kLinearSet;
  // Two holes are the smallest set that shows the limit: one may be excluded, but not the other as
  // well.
  p.set.linear.quantity = 2;
  p.set.linear.pitch = 10;
  p.holeKind = kRoundHole;
  p.hole.round.diameter = 5;
  Element* set = AppendElement(design, kSetKind);
  set->set.params = p;
  GenerateSetHoles(design, set);
  // Making a set does not select it; it has to be added to the active set first.
  EXPECT_EQ(FirstSelectedSet(design), nullptr);
  AddToActiveSet(nullptr, design, set, false);
  ASSERT_EQ(FirstSelectedSet(design), set);
  StartSetPointSelection(main, nullptr, design, set);
  EXPECT_EQ(set->set.showExcluded, 1);
  EXPECT_EQ(status.texts.back(), " Select points to include/exclude. ");
  ToggleSetHoleExclusion(main, nullptr, design, set, GetSetHole(set, 1));
  EXPECT_EQ(IsHoleExcluded(set, 1), 1);
  ToggleSetHoleExclusion(main, nullptr, design, set, GetSetHole(set, 2));
  EXPECT_EQ(IsHoleExcluded(set, 2), 0) << "one of two holes stays included";
  // The whole list is compared, so the first toggle must have reported nothing and the refused
  // second one exactly one error.
  EXPECT_EQ(status.errors, std::vector<int>{kExcludeLimitError});
  // Ending the selection takes the left-out hole's mark away and draws the
  // set as a redraw shows it, without that hole.
  RecordingDraw dc;
  EndSetPointSelection(&dc, design, set);
  EXPECT_EQ(set->set.showExcluded, 0);
  // 28 is the kind number of a hole. Only the mark of excluded hole 1 is erased on its own, and
  // then the set is drawn once as a whole.
  EXPECT_EQ(dc.log, (std::vector<std::string>{"erase 28", "draw 27"}));
}

}  // namespace
}  // namespace korv
