#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "nest/postproc/clamp_geometry.h"
#include "nest/tests/postproc/post_fixture.h"

namespace korv {
namespace {

using testing::PostTest;
using testing::RecordingPost;
using Calls = std::vector<std::string>;


class MovesTest : public PostTest {
 protected:
  std::unique_ptr<RecordingPost> Ready(const std::string& section = "") {
    auto pp = Post(section);
    pp->outsideWindow = 0;
    return pp;
  }
};

TEST_F(MovesTest, ModeTransitionsSwitchTheToolInTheirOrder) {
  struct Case {
    const char* name;
    int fromMode;
    std::function<void(NestPostProcessor&)> step;
    Calls calls;
  };
  const Case cases[] = {
      {"end from nothing", kModeNone, [](NestPostProcessor& p) { p.EndOperation(); }, {"KerfOff", "Freeze"}},
      {"end cutting", kModeCutting, [](NestPostProcessor& p) { p.EndOperation(); },
       {"ProcessOff", "KerfOff", "Freeze"}},
      {"end marking", kModeMarking, [](NestPostProcessor& p) { p.EndOperation(); },
       {"LineOff", "LineOffset 0", "Freeze"}},
      {"end traverse", kModeTraverse, [](NestPostProcessor& p) { p.EndOperation(); }, {"Freeze"}},
      {"cut left from traverse", kModeTraverse, [](NestPostProcessor& p) { p.BeginCut(1); },
       {"Release", "KerfLeft", "ProcessOn"}},
      {"cut right from marking", kModeMarking, [](NestPostProcessor& p) { p.BeginCut(-1); },
       {"LineOff", "LineOffset 0", "Release", "KerfRight", "ProcessOn"}},
      {"cut without kerf from nothing", kModeNone, [](NestPostProcessor& p) { p.BeginCut(5); },
       {"KerfOff", "ProcessOn"}},
      {"cut again", kModeCutting, [](NestPostProcessor& p) { p.BeginCut(1); }, {"KerfLeft", "ProcessOn"}},
      {"mark from traverse", kModeTraverse, [](NestPostProcessor& p) { p.BeginLineMarking(); },
       {"Release", "LineOffset 1", "LineOffset 1", "LineOn"}},
      {"mark from cutting", kModeCutting, [](NestPostProcessor& p) { p.BeginLineMarking(); },
       {"ProcessOff", "Release", "KerfOff", "LineOffset 1", "LineOffset 1", "LineOn"}},
      {"mark from nothing", kModeNone, [](NestPostProcessor& p) { p.BeginLineMarking(); },
       {"KerfOff", "LineOffset 1", "LineOffset 1", "LineOn"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pp = Ready();
    pp->tool.outputMode = c.fromMode;
    c.step(*pp);
    EXPECT_EQ(pp->Take(), c.calls);
  }
}

TEST_F(MovesTest, OptionsChangeTheTransitions) {
  auto pp = Ready();
  pp->options.kerfProgrammed = 1;
  pp->tool.outputMode = kModeTraverse;
  pp->BeginCut(1);
  pp->EndOperation();
  EXPECT_EQ(pp->Take(), (Calls{"Release", "ProcessOn", "ProcessOff", "Freeze"})) << "kerf programmed: no kerf codes";

  pp->options.freezeHeightWhileMarking = 1;
  pp->BeginLineMarking();
  EXPECT_EQ(pp->Take(), (Calls{"Freeze", "LineOffset 1", "LineOffset 1", "LineOn"}));

  ProgramConfiguration().system.LowPowerPiercing = true;
  pp->options.prePiercePlate = 1;
  pp->EndOperation();
  pp->BeginCut(1);
  EXPECT_EQ(pp->Take(), (Calls{"LineOff", "LineOffset 0", "Freeze", "Release", "LowPowerPierce", "ProcessOn"}));
  pp->GuardedLowPowerCut();
  EXPECT_EQ(pp->Take(), Calls{}) << "low-power cutting is off in the system settings";
  EXPECT_EQ(pp->wanted.process, 0) << "without reclamping nothing is recorded";
}

TEST_F(MovesTest, ACutAcrossTheClampWindowIsFinishedInTheNextPass) {
  auto pp = Ready("PlateClampIncX=500\r\n");
  pp->tool.outputMode = kModeTraverse;
  pp->MoveTo(100, 50);
  pp->BeginCut(1);
  pp->MoveTo(700, 50);
  pp->EndOperation();
  EXPECT_EQ(pp->Take(), (Calls{"LineTo 100 50", "Release", "KerfLeft", "ProcessOn", "LineTo 500 50", "ProcessOff",
                               "KerfOff"}));
  EXPECT_EQ(pp->outsideWindow, 1);

  ASSERT_EQ(pp->Reclamp(), 1);
  pp->MoveTo(100, 50);
  pp->BeginCut(1);
  EXPECT_EQ(pp->Take(), Calls{}) << "the pierce lies outside the window";
  pp->MoveTo(700, 50);
  EXPECT_EQ(pp->Take(), (Calls{"Freeze", "LineTo 500 50", "Release", "KerfLeft", "LowPowerPierce", "ProcessOn",
                               "LineTo 700 50"}));
}

TEST_F(MovesTest, ARapidLeavingTheWindowEmitsNoPartialMove) {
  auto pp = Ready("PlateClampIncX=500\r\n");
  pp->tool.outputMode = kModeTraverse;
  pp->MoveTo(100, 50);
  pp->MoveTo(700, 80);
  pp->MoveTo(900, 80);
  EXPECT_EQ(pp->Take(), Calls{"LineTo 100 50"});
  pp->MoveTo(300, 80);
  EXPECT_EQ(pp->Take(), (Calls{"Freeze", "LineTo 300 80"})) << "back in: straight to the target";
  EXPECT_EQ(pp->lastMoveEnd, (Point{300, 80}));
}

TEST_F(MovesTest, AMoveAcrossTheWholeWindowRunsThroughIt) {
  auto pp = Ready("PlateClampIncX=500\r\n");
  pp->tool.outputMode = kModeTraverse;
  ASSERT_EQ(pp->Reclamp(), 1);  // window 500 to 1000
  pp->outsideWindow = 1;
  pp->lastMoveEnd = {100, 0};
  pp->MoveTo(1100, 100);
  EXPECT_EQ(pp->Take(), (Calls{"Freeze", "LineTo 500 40"}));
  EXPECT_EQ(pp->outsideWindow, 1);
}

TEST_F(MovesTest, ReclampingCoversThePlateOnePassPerClampPosition) {
  header->nest.size[0] = 1200;
  auto pp = Ready("PlateClampIncX=500\r\n");
  pp->origin = pp->current = pp->lastLineTo = {0, 100};
  int passes = 1;
  while (pp->Reclamp() != 0) ++passes;
  EXPECT_EQ(passes, 3);
  EXPECT_DOUBLE_EQ(pp->ClampLeft(), 1000);
  EXPECT_EQ(pp->origin, (Point{1000, 100}));
  EXPECT_EQ(ui.shifts, (std::vector<std::string>{"0,100>500,100", "500,100>1000,100"}));

  auto plain = Ready();
  EXPECT_EQ(plain->Reclamp(), 0);
}

TEST_F(MovesTest, AnArcLeavingTheWindowIsCutToTheBoundary) {
  auto pp = Ready("PlateClampIncX=500\r\n");
  pp->tool.outputMode = kModeTraverse;
  pp->MoveTo(400, 0);
  pp->BeginCut(1);
  pp->Take();
  pp->ArcMoveTo(600, 0, 500, 0, 1);  // the lower half circle
  EXPECT_EQ(pp->Take(), (Calls{"ArcTo 500 -100 500 0 1", "ProcessOff", "KerfOff"}));
  EXPECT_EQ(pp->lastMoveEnd, (Point{600, 0}));
  EXPECT_EQ(pp->outsideWindow, 1);
  pp->ArcMoveTo(400, 0, 500, 0, 1);  // the upper half comes back in
  EXPECT_EQ(pp->Take(), (Calls{"Freeze", "LineTo 500 100", "Release", "KerfLeft", "LowPowerPierce", "ProcessOn",
                               "ArcTo 400 0 500 0 1"}));
}

TEST_F(MovesTest, RelativeMovesAndTheInstanceOffset) {
  auto pp = Ready();
  pp->SetInstanceOffset(10, 20);
  pp->MoveTo(1, 1);
  pp->MoveBy(0.0004, 0);
  pp->MoveBy(0.0004, -0.0004);
  EXPECT_EQ(pp->Take(), Calls{"LineTo 11 21"}) << "below 0.0005 nothing moves";
  pp->MoveBy(5, 0);
  pp->ArcMoveBy(0.0001, 0.0002, 3, 3, 1);
  pp->ArcMoveBy(10, 0, 5, 0, -1);
  EXPECT_EQ(pp->Take(), (Calls{"LineTo 16 21", "ArcTo 26 21 21 21 -1"}));
}

TEST_F(MovesTest, LargeArcsAreSplitIntoChordsOfTheChordHeight) {
  auto pp = Ready("MaxRadius=100\r\nChordHeight=0.25\r\n");
  pp->lastLineTo = pp->lastMoveEnd = {200, 0};
  pp->ArcMoveBy(-200, 200, -200, 0, 1);  // a quarter of radius 200 about the origin
  const Calls calls = pp->Take();
  ASSERT_EQ(calls.size(), 16u) << "15 chord points and the end";
  EXPECT_EQ(calls.back(), "LineTo 0 200");
  const double step = 2 * std::acos(199.75 / 200);
  EXPECT_NEAR(step, 0.1, 0.0001);
  EXPECT_EQ(calls[0], FormatC("LineTo %g %g", 200 * std::cos(step), 200 * std::sin(step)));

  // Start equal to end: a full circle.
  pp->lastLineTo = {200, 0};
  pp->EmitArcAsChords({200, 0}, {0, 0}, -1);
  EXPECT_EQ(pp->Take().size(), static_cast<std::size_t>(2 * std::numbers::pi / step) + 1);

  // A chord height beyond the radius is taken as 0.25.
  pp->settings.chordHeight = 500;
  pp->lastLineTo = {200, 0};
  pp->EmitArcAsChords({0, 200}, {0, 0}, 1);
  EXPECT_EQ(pp->Take().size(), 16u);
  EXPECT_EQ(pp->NeedsChords({100, 0}, {0, 0}), 0);
  EXPECT_EQ(pp->NeedsChords({100.1, 0}, {0, 0}), 1);
}

TEST(ArcExtentTest, LargestAndSmallestXOfAnArc) {
  struct Case {
    Point start, end, centre;
    int direction;
    double maxX, minX;
  };
  const Case cases[] = {
      {{10, 0}, {10, 0}, {0, 0}, 1, 10, -10},     // full circle
      {{0, 10}, {0, -10}, {0, 0}, 1, 0, -10},     // left half, counter-clockwise
      {{0, 10}, {0, -10}, {0, 0}, -1, 10, 0},     // right half, clockwise
      {{10, 0}, {0, 10}, {0, 0}, 1, 10, 0},       // first quarter
      {{0, -10}, {0, 10}, {0, 0}, 1, 10, 0},      // through angle 0
      {{-5, 0}, {15, 0}, {5, 0}, -1, 15, -5},     // about another centre, over the top
  };
  for (const Case& c : cases) {
    const ClampArc arc{c.start, c.end, c.centre, c.direction};
    EXPECT_NEAR(ArcMaxX(arc), c.maxX, 1e-9);
    EXPECT_NEAR(ArcMinX(arc), c.minX, 1e-9);
  }
}

TEST_F(MovesTest, PiercingTracingAndTheHomeMove) {
  auto pp = Ready("PrePierceRadius=2\r\nArcSplitting=1\r\nPrePierceKerf=-1\r\n");
  pp->tool.outputMode = kModeTraverse;
  pp->PierceAt(50, 60);
  EXPECT_EQ(pp->Take(), (Calls{"Freeze", "LineTo 52 60", "Release", "KerfRight", "ProcessOn", "ArcTo 48 60 50 60 1",
                               "ArcTo 52 60 50 60 1", "ProcessOff", "KerfOff", "Freeze"}));

  struct Trace {
    Point origin;
    Calls moves;
  };
  const Trace traces[] = {
      {{0, 1500},
       {"LineTo 0 1500", "LineTo 0 1500", "LineTo 0 0", "LineTo 3000 0", "LineTo 3000 1500", "LineTo 0 1500",
        "LineTo 0 1500"}},
      {{-100, 200},
       {"LineTo 0 200", "LineTo 0 0", "LineTo 3000 0", "LineTo 3000 1500", "LineTo 0 1500", "LineTo 0 200",
        "LineTo -100 200"}},
      {{-50, -30},
       {"LineTo 0 0", "LineTo 3000 0", "LineTo 3000 1500", "LineTo 0 1500", "LineTo 0 0", "LineTo 0 0",
        "LineTo -50 -30"}},
  };
  for (const Trace& t : traces) {
    pp->tool.outputMode = kModeTraverse;
    pp->origin = t.origin;
    pp->TracePlateOutline();
    Calls expected{"Freeze"};
    expected.insert(expected.end(), t.moves.begin(), t.moves.end());
    expected.insert(expected.end(), {"Release", "ProgramStop"});
    EXPECT_EQ(pp->Take(), expected) << t.origin.x << "," << t.origin.y;
  }

  pp->origin = {0, 0};
  pp->settings.moveHome = 1;
  pp->FinishAtHome();
  pp->settings.moveHome = 0;
  pp->FinishAtHome();
  EXPECT_EQ(pp->Take(), (Calls{"Freeze", "LineTo 0 0", "Freeze"}));
}

}  // namespace
}  // namespace korv
