// The rows of the tool table driven by real button messages: for each
// command the clicks a user gives, the value dialogs answered, and what the
// design holds afterwards, with the step the tool is left at.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/annot/texts.h"
#include "common/geom/circle_construct.h"
#include "common/geom/line_construct.h"
#include "common/model/active_set.h"
#include "common/view/view_mapping.h"
#include "design/tests/shell/shell_fixture.h"

namespace korv::testing {
namespace {

Element* LastOfKind(const DesignDatabase& design, int kind) {
  Element* found = nullptr;
  for (Element* e = design.first; e != nullptr; e = e->next) {
    if (e->kind == kind) found = e;
  }
  return found;
}

// Answers the value dialog (DIMEN) with a value, absolute or relative.
void AnswerValue(const std::string& value, bool relative = false) {
  ScriptDialog("DIMEN", [value, relative](HWND dialog) {
    PressDialogButton(dialog, relative ? 102 : 101);
    SetDialogItemText(dialog, 107, value);
    PressDialogButton(dialog, IDOK);
  });
}

void AnswerRadius(const std::string& value) {
  ScriptDialog("RADIUS", [value](HWND dialog) {
    CheckRadioButton(dialog, 117, 118, 117);
    SetDialogItemText(dialog, 105, value);
    PressDialogButton(dialog, IDOK);
  });
}

struct Row {
  const char* name;
  int command;
  std::vector<Point> clicks;                    // world points, in order
  std::function<void()> answers;                // dialogs and boxes the clicks open
  std::function<void(DesignDatabase&)> check;  // the design afterwards
  int step = 0;                                  // the step the tool is left at
};

class ToolTableTest : public DesignProgramTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Start());
    Command(650);
  }
  // The fixture every row starts from: a horizontal and a vertical line
  // meeting at the origin, and two circles apart on the right.
  void Fixture() {
    DesignDatabase& d = CurrentDesign();
    CreateLineTwoPoints(d, {-60, 0}, {60, 0}, 1);
    CreateLineTwoPoints(d, {0, -40}, {0, 40}, 1);
    CreateCircle(d, {30, 20}, 5);
    CreateCircle(d, {50, 20}, 5);
  }
  void Click(const Point& world) {
    const PixelPoint p = WorldToScreen(world);
    SendMouseInput(shell_.mainWindow, WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
    SendMouseInput(shell_.mainWindow, WM_LBUTTONUP, p.x, p.y, 0);
    Pump();
  }
};

TEST_F(ToolTableTest, EachToolMakesItsElement) {
  const Row rows[] = {
      {"4050 point", 4050, {{10, 10}}, nullptr,
       [](DesignDatabase& d) { EXPECT_EQ(CountKind(d, kPointKind), 1); }},
      {"5250 parallel", 5250, {{20, 0}, {20, 10}}, [] { AnswerValue("15"); },
       [](DesignDatabase& d) {
         Element* line = LastOfKind(d, kLineKind);
         ASSERT_NE(line, nullptr);
         EXPECT_NEAR(std::fabs(line->line.d), 15.0, 1e-6);
       }},
      {"5300 point - angle", 5300, {{10, 10}}, [] { AnswerValue("45"); },
       [](DesignDatabase& d) { EXPECT_EQ(CountKind(d, kLineKind), 3); }},
      {"5300 angle from a line", 5300, {{10, 10}, {-30, 0}}, [] { AnswerValue("30", true); },
       [](DesignDatabase& d) {
         Element* line = LastOfKind(d, kLineKind);
         ASSERT_NE(line, nullptr);
         EXPECT_EQ(CountKind(d, kLineKind), 3);
         EXPECT_NEAR(std::atan2(line->line.sin, line->line.cos) * 180.0 / M_PI, 30.0, 1e-6);
       }},
      {"5450 point - circle", 5450, {{-20, 20}, {30, 25}}, nullptr,
       [](DesignDatabase& d) { EXPECT_EQ(CountKind(d, kLineKind), 3); }},
      {"5400 circle - circle", 5400, {{30, 25}, {50, 25}}, nullptr,
       [](DesignDatabase& d) { EXPECT_EQ(CountKind(d, kLineKind), 3); }},
      {"6150 centre - edge", 6150, {{-30, -20}, {-20, -20}}, nullptr,
       [](DesignDatabase& d) {
         Element* c = LastOfKind(d, kCircleKind);
         ASSERT_NE(c, nullptr);
         EXPECT_NEAR(c->circle.radius, 10.0, 0.5);
       }},
      {"6300 three points", 6300, {{-30, -20}, {-20, -10}, {-10, -20}}, nullptr,
       [](DesignDatabase& d) { EXPECT_EQ(CountKind(d, kCircleKind), 3); }},
      {"6350 two points and radius", 6350, {{-30, -20}, {-10, -20}, {-20, -10}}, [] { AnswerRadius("15"); },
       [](DesignDatabase& d) {
         Element* c = LastOfKind(d, kCircleKind);
         ASSERT_NE(c, nullptr);
         EXPECT_NEAR(c->circle.radius, 15.0, 1e-6);
       }},
      {"6450 concentric", 6450, {{35, 20}, {40, 20}}, [] { AnswerValue("3"); },
       [](DesignDatabase& d) { EXPECT_EQ(CountKind(d, kCircleKind), 3); }},
      {"6100 centre - tangent", 6100, {{-30, 20}, {0, 20}}, nullptr,
       [](DesignDatabase& d) {
         Element* c = LastOfKind(d, kCircleKind);
         ASSERT_NE(c, nullptr);
         EXPECT_NEAR(c->circle.radius, 30.0, 0.5);
       }},
      {"2470 auto trim", 2470, {{-30, 0}}, nullptr,
       [](DesignDatabase& d) {
         Element* first = d.first;
         ASSERT_NE(first, nullptr);
         // The stretch from -60 to the vertical line went.
         EXPECT_NEAR(std::min(first->line.start.x, first->line.end.x), 0.0, 1e-6);
       }},
      {"3050 query", 3050, {{0, 0}, {10, 0}},
       [] { ScriptDialog("QUERYPP", [](HWND dialog) { PressDialogButton(dialog, IDOK); }); },
       [](DesignDatabase& d) { EXPECT_EQ(CountKind(d, kLineKind), 2); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetDesign(CurrentDesign());
    Fixture();
    Command(350);  // Freehand, so clicks are taken where they fall
    Command(row.command);
    if (row.answers) row.answers();
    for (const Point& p : row.clicks) Click(p);
    row.check(CurrentDesign());
    EXPECT_EQ(CommandStep(), row.step);
    Command(2050);
  }
}

}  // namespace
}  // namespace korv::testing
