/*
 * Checks the order and the coordinates of the cuts, from a single profile up to instances, loops
 * and the moves between parts. Components are built at their own origin and cut with an offset or
 * as placed instances, so an expected point is the component's point plus the placement. The tests
 * read the recorder through Take, which hands over the calls made since the last Take, and Moves
 * keeps just the line and arc moves where kerf and process calls do not matter.
 */
#include <gtest/gtest.h>

#include "nest/postproc/post_walk_state.h"
#include "nest/tests/postproc/cut_fixture.h"
#include "nest/tests/postproc/post_fixture.h"

namespace korv {
namespace {

using testing::PostTest;
using testing::RecordingPost;
using Calls = std::vector<std::string>;

// Only the moves of a recording.
Calls Moves(const Calls& calls) {
  Calls out;
  for (const std::string& c : calls) {
    // A search with rfind from position 0 can match at the start of the string only, which makes
    // it a prefix test.
    if (c.rfind("LineTo", 0) == 0 || c.rfind("ArcTo", 0) == 0) out.push_back(c);
  }
  return out;
}

class CutSequenceTest : public PostTest {
 protected:
  std::unique_ptr<RecordingPost> Ready(const std::string& section = "") {
    auto pp = Post(section);
    pp->outsideWindow = 0;
    pp->tool.outputMode = kModeTraverse;
    PostWalk().Clear();
    return pp;
  }
  Element* Major(Element* component) { return component->cmp.first; }
};

TEST_F(CutSequenceTest, ProfilesAreWalkedFromTheirEntryInTheCuttingDirection) {
  Element* part = testing::SquareWithHole(design, "part.cmp");
  Element* square = Major(part)->cmpElem.target;
  struct Case {
    const char* name;
    LeadInRecord in;
    LeadOutRecord out;
    Calls moves;
  };
  // The square is built counter-clockwise from (0, 0) and cut at (500, 500). Side -1 follows that
  // direction: from the entry at 500 525 down to 500 500, round the corners and back up to the
  // entry. Side 1 goes up to 500 550 first. The lead-out case ends at its exit (0, 15) and then
  // its end (-5, 10), which give 500 515 and 495 510.
  const Case cases[] = {
      {"entry in the middle of an edge",
       testing::LineLeadIn({-10, 25}, {0, 25}, -1),
       testing::NoLeadOut({0, 25}),
       {"LineTo 490 525", "LineTo 500 525", "LineTo 500 500", "LineTo 600 500", "LineTo 600 550", "LineTo 500 550",
        "LineTo 500 525"}},
      {"entry at a corner: no move of no length",
       testing::LineLeadIn({-10, -10}, {0, 0}, -1),
       testing::NoLeadOut({0, 0}),
       {"LineTo 490 490", "LineTo 500 500", "LineTo 600 500", "LineTo 600 550", "LineTo 500 550", "LineTo 500 500"}},
      {"left kerf runs the other way, with an overrun and a lead-out",
       testing::LineLeadIn({-10, 25}, {0, 25}, 1),
       testing::LineLeadOut({0, 15}, {-5, 10}, 10),
       {"LineTo 490 525", "LineTo 500 525", "LineTo 500 550", "LineTo 600 550", "LineTo 600 500", "LineTo 500 500",
        "LineTo 500 515", "LineTo 495 510"}},
      {"a lead-in of another kind starts at the profile's start, no lead move",
       [] {
         LeadInRecord in = testing::LineLeadIn({-10, 25}, {0, 25}, -1);
         // Of the cases here, only this type is not a line lead-in: its pierce and entry points go
         // unused and the walk begins at the first corner, 500 500.
         in.type = 125;
         return in;
       }(),
       testing::NoLeadOut({0, 25}),
       {"LineTo 500 500", "LineTo 600 500", "LineTo 600 550", "LineTo 500 550", "LineTo 500 500"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pp = Ready();
    ASSERT_NE(square, nullptr);
    pp->CutProfile(Major(part), 500, 500, &c.in, &c.out, 0);
    EXPECT_EQ(Moves(pp->Take()), c.moves);
  }
}

TEST_F(CutSequenceTest, ACircleIsCutFromItsEntryRoundToItAndArcsSplitWhenAsked) {
  Element* part = testing::SquareWithHole(design, "part.cmp");
  Element* hole = part->cmp.last;
  auto pp = Ready();
  // With null leads the run takes the ones stored on the component element: the pierce at (50, 25)
  // and an arc about (55, 25) to the entry at (60, 25).
  pp->CutProfile(hole, 500, 500, nullptr, nullptr, 0);
  EXPECT_EQ(Moves(pp->Take()), (Calls{"LineTo 550 525", "ArcTo 560 525 555 525 1", "ArcTo 560 525 550 525 1"}));

  auto split = Ready("ArcSplitting=1\r\n");
  split->CutProfile(hole, 500, 500, nullptr, nullptr, 0);
  // The full circle is divided at 540 525, opposite its entry. The lead-in arc from 550 525 to 560
  // 525 is a half turn as well, but it stays whole.
  EXPECT_EQ(Moves(split->Take()), (Calls{"LineTo 550 525", "ArcTo 560 525 555 525 1", "ArcTo 540 525 550 525 1",
                                         "ArcTo 560 525 550 525 1"}));
}

TEST_F(CutSequenceTest, ArcSplittingHalvesOnlyArcsOfHalfATurnOrMore) {
  // A D shape: a straight edge and a semicircle above or below it, walked
  // either way round; the 179-degree variant ends a little short of the
  // half turn. A half circle splits whichever way up it lies and however
  // the last digit of its end point falls.
  struct Case {
    double degrees;
    int upOrDown;
    int side;
    double nudge;
  };
  std::vector<Case> cases;
  // For 180 degrees 50 * sin(PI) is not exactly zero in doubles but about 6e-15, so nudges of
  // 1e-14 put the end point just above or just below the axis. For 179 degrees the end lies near
  // (0.008, 0.87).
  for (double degrees : {180.0, 179.0})
    for (int upOrDown : {1, -1})
      for (int side : {-1, 1})
        for (double nudge : {0.0, 1e-14, -1e-14}) cases.push_back({degrees, upOrDown, side, nudge});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.degrees << " degrees, " << (c.upOrDown > 0 ? "above" : "below")
                                      << ", side " << c.side << ", nudge " << c.nudge);
    const double a = c.degrees * PI / 180;
    const Point end{50 + 50 * std::cos(a), c.upOrDown * 50 * std::sin(a) + c.nudge};
    Element* circle = CreateCircle(design, {50, 0}, 50);
    Element* line = CreateLineTwoPoints(design, end, {100, 0}, 1);
    Element* profile = CreateProfile(design);
    AddProfileElement(design, profile, circle, {100, 0}, end, kProfileElemKind, 0);
    AddProfileElement(design, profile, line, end, {100, 0}, kProfileElemKind, 0);
    // The same two end points fit the arc above the axis and the one below it; the direction
    // decides which is meant, so it must be set before the area is taken.
    profile->profile.first->pfElem.direction = static_cast<std::int8_t>(c.upOrDown);
    // The profile is put together by hand without CloseProfile, so it has to be marked complete
    // here.
    profile->profile.flags = kProfileComplete;
    profile->profile.area = GetProfileArea(profile);
    Element* component = CreateComponent(design, "c:", "job1", "d.cmp", "", 0);
    const LeadInRecord in = testing::LineLeadIn({110, 0}, {100, 0}, c.side);
    const LeadOutRecord out = testing::NoLeadOut({100, 0});
    CreateComponentElement(design, component, profile, kRoleClosedMajor, &in, &out);
    auto pp = Ready("ArcSplitting=1\r\n");
    pp->CutProfile(component->cmp.first, 0, 0, nullptr, nullptr, 0);
    int arcs = 0;
    for (const std::string& m : Moves(pp->Take())) arcs += m.rfind("ArcTo", 0) == 0 ? 1 : 0;
    // The lead-in is a straight line, so the ArcTo calls counted come from the D's curve alone.
    EXPECT_EQ(arcs, c.degrees >= 180 ? 2 : 1);
  }
}

TEST_F(CutSequenceTest, AnEntryOffTheProfileAbandonsTheRun) {
  Element* part = testing::SquareWithHole(design, "part.cmp");
  auto pp = Ready();
  // The entry at x = -3 is 3 away from the left edge of the square. The user is told before the
  // exception leaves CutProfile.
  const LeadInRecord in = testing::LineLeadIn({-10, 25}, {-3, 25}, -1);
  EXPECT_THROW(pp->CutProfile(Major(part), 500, 500, &in, nullptr, 0), PostProcessAbort);
  EXPECT_EQ(ui.Told(), (std::vector<std::string>{"string 50560"}));
}

TEST_F(CutSequenceTest, InstancesCutMinorsBeforeMajorsAndLoopsCloseAtTheLastOne) {
  Element* part = testing::SquareWithHole(design, "part.cmp");
  Element* a = testing::Place(design, part, {500, 500});
  Element* b = testing::Place(design, part, {700, 500});
  auto pp = Ready();
  pp->options.loopCheck = 1;
  EXPECT_EQ(pp->PunchAndMarkInstance(a, 1, 0), 1);
  pp->CutInstance(a, 0, 0);
  const Calls calls = pp->Take();
  const Calls moves = Moves(calls);
  // An assertion, since the lines below index into the list and a shorter one would be read past
  // its end.
  ASSERT_GE(moves.size(), 4u);
  EXPECT_EQ(moves[0], "LineTo 550 525") << "the hole first";
  // The hole takes moves 0 to 2 (to the pierce, the lead-in arc, the circle), so the outline's
  // pierce is move 3.
  EXPECT_EQ(moves[3], "LineTo 490 525") << "then the outline";
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "BeginLoop"), 1);
  // The offset is the first pierce relative to its instance: 550 525 less (500, 500). Added to the
  // second instance at (700, 500) it gives the 750 525 expected below.
  EXPECT_EQ(pp->loopOffset.x, 50);
  EXPECT_EQ(pp->loopOffset.y, 25);

  // The last instance of the loop is not cut itself; the tool goes to where its first pierce would
  // be and the loop is closed there.
  pp->CutInstance(b, 0, 1);
  EXPECT_EQ(pp->Take(), (Calls{"LineTo 750 525", "KerfLeft", "EndLoop"}))
      << "the loop repeats from the first pierce with the first cut's kerf";
  EXPECT_TRUE(pp->IsLoopClosed());
}

TEST_F(CutSequenceTest, MovesGoToTheNextPartsFirstPierce) {
  Element* part = testing::SquareWithHole(design, "part.cmp");
  testing::Place(design, part, {500, 500});
  Element* move = AllocateElement(design, kIcmKind);
  move->icm.start = {0, 0};
  // An end point that fits no part, so the checks below show that the move's target does not come
  // from here.
  move->icm.end = {123, 456};
  AppendToContainer(design, move);
  Element* b = testing::Place(design, part, {700, 500});
  Element* stop = AllocateElement(design, kStopKind);
  stop->marker.position = {900, 100};
  AppendToContainer(design, stop);
  // The lookup of the next part depends on the list order, so the test first makes sure that the
  // part follows the move directly.
  ASSERT_EQ(move->next, b);

  auto pp = Ready();
  pp->EmitMove(move, 0);
  EXPECT_EQ(Moves(pp->Take()), (Calls{"LineTo 750 525"})) << "the hole of the next part is cut first";
  // With the second argument set, the move goes to its own stored start point instead of the next
  // part's pierce.
  pp->EmitMove(move, 1);
  EXPECT_EQ(Moves(pp->Take()), (Calls{"LineTo 0 0"}));
  move->icm.feed = 1;
  pp->EmitMove(move, 0);
  const Calls feed = pp->Take();
  EXPECT_NE(std::find(feed.begin(), feed.end(), "ProcessOn"), feed.end()) << "a feed move cuts";
  pp->EmitMove(stop, 0);
  const Calls stopCalls = pp->Take();
  EXPECT_EQ(stopCalls.back(), "ProgramStop");
  EXPECT_EQ(Moves(stopCalls), (Calls{"LineTo 900 100"}));
}

}  // namespace
}  // namespace korv
