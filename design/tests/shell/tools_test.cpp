// The mouse tools driven by real button messages through the program's
// window: what a click means by command and step, suspended tools, the
// snap mode a tool gives back, press-and-hold dragging on the stepped
// clock, and the Circle Size dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "common/annot/texts.h"
#include "common/frame/pick/snap.h"
#include "common/frame/window/status_window.h"
#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/holes/hole_set.h"
#include "common/model/active_set.h"
#include "common/settings/settings.h"
#include "common/view/view_mapping.h"
#include "design/tests/shell/shell_fixture.h"
#include "platform/clock/clock.h"

namespace korv::testing {
namespace {

class ToolsTest : public DesignProgramTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Start());
    Command(650);
    Command(350);  // Freehand
  }
  POINT At(double x, double y) {
    const PixelPoint p = WorldToScreen(Point{x, y});
    return POINT{p.x, p.y};
  }
  void Down(POINT p, unsigned keys = 0) { SendMouseInput(shell_.mainWindow, WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON | keys); Pump(); }
  void Up(POINT p, unsigned keys = 0) { SendMouseInput(shell_.mainWindow, WM_LBUTTONUP, p.x, p.y, keys); Pump(); }
  void Move(POINT p, unsigned keys = MK_LBUTTON) { SendMouseInput(shell_.mainWindow, WM_MOUSEMOVE, p.x, p.y, keys); Pump(); }
  void Click(POINT p, unsigned keys = 0) {
    Down(p, keys);
    Up(p, keys);
  }
};

TEST_F(ToolsTest, EscapeAfterTheFirstPointMakesNothing) {
  Command(5050);
  Click(At(0, 0));
  EXPECT_EQ(CommandStep(), 1);
  Command(2050);
  EXPECT_EQ(CountKind(CurrentDesign(), kLineKind), 0);
  EXPECT_EQ(CurrentCommand(), 0);
  EXPECT_EQ(CommandStep(), 0);
  EXPECT_EQ(StatusState().promptId, 0);
}

TEST_F(ToolsTest, AZoomSuspendsTheLineToolWhichKeepsItsFirstPoint) {
  Command(5050);
  const POINT first = At(-20, 0);
  Click(first);
  const Point a = shell_.tool.a;
  Command(500);
  EXPECT_EQ(CurrentCommand(), 500);
  Down(At(-60, -40));
  Move(At(60, 40));
  Up(At(60, 40));
  EXPECT_EQ(CurrentCommand(), 5050);
  EXPECT_EQ(CommandStep(), 1);
  EXPECT_EQ(shell_.tool.a.x, a.x);
  Click(At(20, 0));
  ASSERT_EQ(CountKind(CurrentDesign(), kLineKind), 1);
  EXPECT_NEAR(CurrentDesign().first->line.start.x, a.x, 1e-9);
}

TEST_F(ToolsTest, ParallelGivesTheSnapModeBackToTheNextPointTool) {
  Command(300);  // Endpoint
  Command(5250);
  Pump();
  EXPECT_EQ(Snaps().snapMode, kSnapPickElement);
  EXPECT_EQ(Snaps().previousSnapMode, kSnapEndpoint);
  Command(5050);
  EXPECT_EQ(Snaps().snapMode, kSnapEndpoint);
}

TEST_F(ToolsTest, APressSelectsAndAHoldDragsAText) {
  ProgramConfiguration().user.DelayForMove = 250;
  Element* text = CreateText(CurrentDesign(), "PART 7", {0, 0}, 10.0, 0.0, nullptr);
  ASSERT_NE(text, nullptr);
  const Point grab{text->textData.position.x + 5, text->textData.position.y - 5};
  std::optional<TestClock> clock(std::in_place);
  // Pressed and let go at once: selected, not moved.
  Click(At(grab.x, grab.y));
  EXPECT_TRUE(IsElementActive(text));
  EXPECT_EQ(CurrentCommand(), 0);
  const Point before = text->textData.position;
  // Held past the delay and moved: dragged 20 mm up.
  Down(At(grab.x, grab.y));
  clock->Advance(300);
  Move(At(grab.x, grab.y + 20));
  EXPECT_EQ(CurrentCommand(), 450);
  Up(At(grab.x, grab.y + 20));
  clock.reset();
  EXPECT_EQ(CurrentCommand(), 0);
  const double moved = ScreenToWorld(PixelPoint{At(grab.x, grab.y + 20).x, At(grab.x, grab.y + 20).y}).y -
                       ScreenToWorld(PixelPoint{At(grab.x, grab.y).x, At(grab.x, grab.y).y}).y;
  EXPECT_NEAR(text->textData.position.y - before.y, moved, 1e-6);
}

TEST_F(ToolsTest, ASelectionWindowTooSmallClearsTheSelectionUnlessShiftIsHeld) {
  Element* line = CreateLineTwoPoints(CurrentDesign(), {-30, 0}, {30, 0}, 1);
  ActivateAll(CurrentDesign());
  Click(At(0, 40), MK_SHIFT);
  EXPECT_TRUE(IsElementActive(line));
  Click(At(0, 40));
  EXPECT_FALSE(IsElementActive(line));
}

TEST_F(ToolsTest, DeleteAsksOnlyForProfilesComponentsAndSets) {
  Element* line = CreateLineTwoPoints(CurrentDesign(), {-30, 0}, {30, 0}, 1);
  ActivateAll(CurrentDesign());
  Command(2400);
  EXPECT_EQ(CountKind(CurrentDesign(), kLineKind), 0);
  (void)line;
}

TEST_F(ToolsTest, TheCircleSizeDialogRemembersAndHalvesADiameter) {
  // A diameter of 30 gives a radius of 15; the dialog shows 30 next time
  // with Diameter chosen, and 0 keeps it open with 50340.
  ScriptDialog("RADIUS", [](HWND dialog) {
    CheckRadioButton(dialog, 117, 118, 118);
    SetDialogItemText(dialog, 105, "30");
    PressDialogButton(dialog, IDOK);
  });
  Command(6050);
  Click(At(0, 0));
  ASSERT_EQ(CountKind(CurrentDesign(), kCircleKind), 1);
  EXPECT_DOUBLE_EQ(CurrentDesign().first->circle.radius, 15.0);

  std::string shown;
  bool diameterChosen = false;
  bool stayedOpen = false;
  ScriptDialog("RADIUS", [&](HWND dialog) {
    shown = GetDlgItemTextBytes(dialog, 105);
    diameterChosen = IsDlgButtonChecked(dialog, 118) != 0;
    SetDialogItemText(dialog, 105, "0");
    PressDialogButton(dialog, IDOK);
    stayedOpen = IsWindow(dialog) && StatusState().errorId == 50340;
    PressDialogButton(dialog, IDCANCEL);
  });
  Click(At(50, 0));
  EXPECT_EQ(shown, "30");
  EXPECT_TRUE(diameterChosen);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(CountKind(CurrentDesign(), kCircleKind), 1);
}

TEST_F(ToolsTest, ACorrectedCircleSizeClearsTheRefusal) {
  std::string refusal;
  ScriptDialog("RADIUS", [&](HWND dialog) {
    SetDialogItemText(dialog, 105, "-5");
    PressDialogButton(dialog, IDOK);
    refusal = StatusState().errorText;
    SetDialogItemText(dialog, 105, "5");
    PressDialogButton(dialog, IDOK);
  });
  Command(6050);
  Click(At(0, 0));
  EXPECT_EQ(refusal, "Radius must be greater than zero");
  ASSERT_EQ(CountKind(CurrentDesign(), kCircleKind), 1);
  EXPECT_EQ(std::string(StatusState().errorText), "");
  EXPECT_EQ(StatusState().errorId, 0);
}

TEST_F(ToolsTest, TheStandardCircleProfileTakesTheCircleSize) {
  ScriptDialog("RADIUS", [](HWND dialog) {
    SetDialogItemText(dialog, 105, "25");
    PressDialogButton(dialog, IDOK);
  });
  Command(7300);
  Click(At(0, 0));
  EXPECT_EQ(CountKind(CurrentDesign(), kProfileKind), 1);
  EXPECT_DOUBLE_EQ(shell_.tool.rememberedRadius, 25.0);
  EXPECT_EQ(CurrentCommand(), 7300);
  EXPECT_EQ(CommandStep(), 0);
}

// The made circle: the last circle of the design.
const Element* LastCircle(const DesignDatabase& design) {
  const Element* found = nullptr;
  for (const Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind == kCircleKind) found = e;
  }
  return found;
}

TEST_F(ToolsTest, TangentCirclesTouchWhereTheCirclesWerePicked) {
  // Two circles of radius 10, 40 apart, and a circle of radius 15 touching
  // both from outside, above or below them as they were picked, in either
  // order; and a circle of radius 25 through a point touching a circle at
  // the side picked. Picks on the lower side used to be read as "inside".
  struct Case {
    const char* name;
    int command;
    std::vector<Point> clicks;
    double radius;
    Point centre;
  };
  const double twoCircles = std::sqrt(25.0 * 25 - 20 * 20);
  const double throughPoint = std::sqrt(25.0 * 25 - 12.5 * 12.5);
  const Case cases[] = {
      {"both picked on top", 6200, {{0, 10}, {40, 10}}, 15, {20, twoCircles}},
      {"both picked below", 6200, {{0, -10}, {40, -10}}, 15, {20, -twoCircles}},
      {"below, second circle first", 6200, {{40, -10}, {0, -10}}, 15, {20, -twoCircles}},
      {"on top, second circle first", 6200, {{40, 10}, {0, 10}}, 15, {20, twoCircles}},
      {"point, circle picked on top", 6550, {{0, 0}, {40, 10}}, 25, {12.5, throughPoint}},
      {"point, circle picked below", 6550, {{0, 0}, {40, -10}}, 25, {12.5, -throughPoint}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (Element* e = CurrentDesign().first; e != nullptr; e = e->next) e->hidden = 1;
    if (c.command == 6200) CreateCircle(CurrentDesign(), {0, 0}, 10);
    CreateCircle(CurrentDesign(), {40, 0}, 10);
    const std::string radius = std::to_string(c.radius);
    ScriptDialog("RADIUS", [radius](HWND dialog) {
      CheckRadioButton(dialog, 117, 118, 117);
      SetDialogItemText(dialog, 105, radius.c_str());
      PressDialogButton(dialog, IDOK);
    });
    Command(c.command);
    for (const Point& p : c.clicks) Click(At(p.x, p.y));
    const Element* made = LastCircle(CurrentDesign());
    ASSERT_NE(made, nullptr);
    EXPECT_NEAR(made->circle.radius, c.radius, 1e-9);
    EXPECT_NEAR(made->circle.centre.x, c.centre.x, 0.5);
    EXPECT_NEAR(made->circle.centre.y, c.centre.y, 0.5);
    EXPECT_EQ(StatusState().errorId, 0);
    Command(650);
  }
}

TEST_F(ToolsTest, ARightCylinderIsDevelopedAtTheClick) {
  ScriptDialog("RGTCYL", [](HWND dialog) { PressDialogButton(dialog, IDOK); });
  Command(7930);
  Click(At(0, 0));
  EXPECT_GE(CountKind(CurrentDesign(), kProfileKind), 1);
  EXPECT_EQ(GetActiveCount(CurrentDesign()), 0);
  EXPECT_EQ(CurrentCommand(), 7930);
  EXPECT_EQ(CommandStep(), 0);
}

TEST_F(ToolsTest, ACancelledDevelopmentMakesNothing) {
  ScriptDialog("RGTCYL", [](HWND dialog) { PressDialogButton(dialog, IDCANCEL); });
  Command(7930);
  EXPECT_EQ(CurrentCommand(), 7930);
  Click(At(0, 0));
  EXPECT_EQ(CurrentDesign().first, nullptr);
  EXPECT_EQ(CommandStep(), 0);
  EXPECT_EQ(UnusedScriptEntries(), 0);
}

TEST_F(ToolsTest, AHoleSetIsMadeAtItsOriginAndAHoleExcludedByAPick) {
  ScriptDialog("RECTANGULAR_SET", [](HWND dialog) {
    SetDialogItemText(dialog, 1247, "40");  // length
    PressDialogButton(dialog, IDOK);
  });
  Command(4060);
  Click(At(0, 0));
  std::vector<Element*> sets;
  for (Element* e = CurrentDesign().first; e != nullptr; e = e->next) {
    if (e->kind == kSetKind) sets.push_back(e);
  }
  ASSERT_EQ(sets.size(), 1u);
  Element* set = sets[0];
  const int holes = CountSetHoles(set);
  ASSERT_GT(holes, 1);
  EXPECT_EQ(CurrentCommand(), 4060);

  // Include/Exclude on the selected set: a pick on its first hole.
  Command(2050);
  ClearActiveSet(nullptr, CurrentDesign());
  AddToActiveSet(nullptr, CurrentDesign(), set, true);
  Command(4072);
  EXPECT_EQ(CurrentCommand(), 4072);
  const Point first = GetSetHole(set, 1)->setElem.position;
  Click(At(first.x, first.y));
  EXPECT_EQ(IsHoleExcluded(set, 1), 1);
  Command(2050);
  EXPECT_EQ(CurrentCommand(), 0);
}

TEST_F(ToolsTest, ADigitTypedDuringAToolOpensTheCoordinateEntryWithIt) {
  Command(5050);
  std::string typed;
  ScriptDialog("COORD", [&](HWND dialog) {
    typed = GetDlgItemTextBytes(dialog, 180);
    PressDialogButton(dialog, IDCANCEL);
  });
  SetFocus(shell_.mainWindow);
  SendCharInput("1");
  Pump();
  EXPECT_EQ(typed.substr(0, 1), "1");
}

}  // namespace
}  // namespace korv::testing
