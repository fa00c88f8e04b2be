/*
 * Checks how the holes of a design become a drilling job: which tools they call for, which region
 * they lie in and in what order a run meets them. Sets are generated in the fixture's design and
 * go in hole by hole, or through a component, and the tests then walk the job's lists. A tool is
 * listed once for the job, while each region has region tools of its own that hold the holes, so a
 * hole is reached through region, region tool and hole list. The cursors give the same walk step
 * by step and have to be reset first.
 */
#include "design/drill/drill_job.h"

#include <gtest/gtest.h>

#include "common/files/component_file.h"
#include "design/drill/drill_run.h"
#include "design/drill/tool_stations.h"
#include "design/tests/drill/drill_fixtures.h"

namespace korv {
namespace {

using testing::MakeSet;

// Holds a tool's values so that whole lists compare at once. The comparison is exact, so the case
// of 10.0002 and 10 also shows that the size met first is the one kept.
struct ToolView {
  int type;
  double size1, size2, angle, corner;
  int holes;
  bool operator==(const ToolView&) const = default;
};

std::vector<ToolView> Tools(const DrillJob& job) {
  std::vector<ToolView> out;
  for (DrillTool* t = job.firstTool; t != nullptr; t = t->next) {
    out.push_back({t->type, t->size1, t->size2, t->angle, t->corner, t->holeCount});
  }
  return out;
}

class DrillJobTest : public ::testing::Test {
 protected:
  void SetUp() override { ConstructDesign(design); }
  void TearDown() override { DestroyDesign(design); }
  // Feeds the holes in the set's own order, which fixes the order of the tools, since a tool is
  // made when a hole first needs it.
  void AddSet(DrillJob& job, Element* set) {
    for (Element* h = set->set.first; h != nullptr; h = h->next) AddHoleToJob(job, set, h);
  }
  DesignDatabase design;
};

TEST_F(DrillJobTest, HolesNeedTheirToolsAndEqualToolsAreShared) {
  struct Case {
    const char* name;
    std::vector<HoleSetParams> sets;
    std::vector<ToolView> tools;
  };
  // Each of these holes needs two tools, the drill and the countersink, so both count 2 holes
  // while the set has just 2.
  HoleSetParams countersunk = testing::LinearRound(2, 50, 12);
  countersunk.hole.round.countersink = 1;
  countersunk.hole.round.countersinkDiameter = 20;
  countersunk.hole.round.countersinkDepth = 3;
  // A slot looks the same after half a turn, so 180 is reduced to 0 and shares its tool; 90 needs
  // another one.
  auto slot = [](float angle) {
    HoleSetParams p = testing::LinearRound(1, 10, 0);
    p.holeKind = kSlotHole;
    p.hole.slot.centreDistance = 30;
    p.hole.slot.width = 10;
    p.hole.slot.angle = angle;
    return p;
  };
  // The angle of 200 is reduced by half a turn to 20. Corner type 0 drops the corner size of 4, so
  // plain rectangles do not differ by a value they do not use; types 1 and 2 keep it.
  auto rect = [](std::uint8_t corner) {
    HoleSetParams p = testing::LinearRound(1, 10, 0);
    p.holeKind = kRectangleHole;
    p.hole.rectangle.length = 40;
    p.hole.rectangle.height = 20;
    p.hole.rectangle.cornerSize = 4;
    p.hole.rectangle.angle = 200;
    p.hole.rectangle.cornerType = corner;
    return p;
  };
  // Marking ignores the diameter of 6 as well as the countersink, so the tool's sizes are all 0.
  HoleSetParams mark = testing::LinearRound(3, 10, 6);
  mark.hole.round.markOnly = 1;
  mark.hole.round.countersink = 1;
  HoleSetParams points = testing::LinearRound(3, 10, 6);
  points.holeKind = kPointHoles;
  // The two pairs of close diameters bracket the tolerance for sharing a tool: a difference of
  // 0.0002 shares, 0.0006 does not. Point holes need no tool, so that case leaves the job empty.
  const Case cases[] = {
      {"countersunk", {countersunk}, {{kHoleTool, 12, 0, 0, 0, 2}, {kCSinkTool, 20, 3, 0, 0, 2}}},
      {"slots at 0 and 180", {slot(0), slot(180)}, {{kSlotTool, 30, 10, 0, 0, 2}}},
      {"slots at 0 and 90", {slot(0), slot(90)}, {{kSlotTool, 30, 10, 0, 0, 1}, {kSlotTool, 30, 10, 90, 0, 1}}},
      {"10.0002 and 10", {testing::LinearRound(1, 1, 10.0002f), testing::LinearRound(1, 1, 10)},
       {{kHoleTool, 10.0002f, 0, 0, 0, 2}}},
      {"10 and 10.0006", {testing::LinearRound(1, 1, 10), testing::LinearRound(1, 1, 10.0006f)},
       {{kHoleTool, 10, 0, 0, 0, 1}, {kHoleTool, 10.0006f, 0, 0, 0, 1}}},
      {"mark only ignores the countersink", {mark}, {{kMarkTool, 0, 0, 0, 0, 3}}},
      {"rectangles by corner", {rect(0), rect(1), rect(2)},
       {{kRectTool, 40, 20, 20, 0, 1}, {kFRectTool, 40, 20, 20, 4, 1}, {kCRectTool, 40, 20, 20, 4, 1}}},
      {"points only", {points}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrillJob job;
    // Each set at a place of its own: holes of one tool at one place are
    // one hole.
    double x = 0;
    for (const HoleSetParams& p : c.sets) AddSet(job, MakeSet(design, p, {x += 100, 0}));
    EXPECT_EQ(Tools(job), c.tools);
    EXPECT_EQ(job.toolCount, static_cast<int>(c.tools.size()));
    EXPECT_EQ(job.firstRegion == nullptr, c.tools.empty()) << "only holes make the base region";
  }
}

// A hole given twice (two sets, or one listed twice, within 0.01 mm) is
// drilled once; a hole of another tool at that place is its own.
TEST_F(DrillJobTest, HolesOfOneToolAtOnePlaceAreDrilledOnce) {
  DrillJob job;
  AddSet(job, MakeSet(design, testing::LinearRound(2, 100, 14), {300, 50}));
  AddSet(job, MakeSet(design, testing::LinearRound(1, 10, 14), {300.004, 50.005}));
  AddSet(job, MakeSet(design, testing::LinearRound(1, 10, 14), {300.02, 50}));
  AddSet(job, MakeSet(design, testing::LinearRound(1, 10, 18), {300, 50}));
  EXPECT_EQ(Tools(job), (std::vector<ToolView>{{kHoleTool, 14, 0, 0, 0, 3}, {kHoleTool, 18, 0, 0, 0, 1}}));
  // The first set gives 2 holes; the next is about 0.006 away from one of them and adds none; the
  // one 0.02 away and the one of diameter 18 add 1 each.
  EXPECT_EQ(job.holeCount, 4);
  std::vector<Point> holes;
  for (JobHole* h = job.firstRegion->first->first; h != nullptr; h = h->next) holes.push_back(h->position);
  // The repeated hole keeps the position given first, 300 and not 300.004.
  EXPECT_EQ(holes, (std::vector<Point>{{300, 50}, {400, 50}, {300.02, 50}}));
}

TEST_F(DrillJobTest, PositionsWidenExtentsAndCursorsWalkHitsInPathOrder) {
  DrillJob job;
  // The datum counts towards the extents, so the lower left corner stays at (5, 5) although the
  // holes begin at (10, 20).
  SetDatum(job, {5, 5});
  EXPECT_EQ(job.lowerLeft, (Point{5, 5}));
  Element* set = MakeSet(design, testing::LinearRound(3, 100, 8), {10, 20});
  AddSet(job, set);
  EXPECT_EQ(job.lowerLeft, (Point{5, 5}));
  EXPECT_EQ(job.upperRight, (Point{210, 20}));
  EXPECT_EQ(job.holeCount, 3);
  // A slave is skipped by NextHit and follows its lead in the hit.
  RegionTool* rt = job.firstRegion->first;
  JobHole* second = rt->first->next;
  // The flag makes NextHit pass over the hole and the lead's link makes NextHoleInHit find it.
  // With only the flag it would not be drilled; with only the link it would be drilled twice.
  second->slave = 1;
  second->spindle = 2;
  rt->first->nextInHit = second;
  OrderTools(job);
  // The cursors then go from region to region tool to hit to hole, and each level has to be
  // entered before the next one can move.
  EXPECT_EQ(ResetJobCursors(job), 1);
  ASSERT_EQ(NextClampRegion(job, nullptr), 1);
  ASSERT_EQ(NextRegionTool(job, nullptr), 1);
  std::vector<std::string> seen;
  while (NextHit(job) != 0) {
    double x = 0, y = 0;
    int spindle = 0;
    std::string hit;
    while (NextHoleInHit(job, &x, &y, &spindle) != 0) hit += FormatC("(%g %d)", x, spindle);
    seen.push_back(hit);
  }
  // The holes at 10 and 110 form one hit on spindles 1 and 2, and 210 is a hit of its own.
  EXPECT_EQ(seen, (std::vector<std::string>{"(10 1)(110 2)", "(210 1)"}));
  EXPECT_EQ(NextRegionTool(job, nullptr), 0);
  EXPECT_EQ(NextClampRegion(job, nullptr), 0);
}

TEST_F(DrillJobTest, RegionsStayInAscendingOrderAndMovedHolesJoinTheirPath) {
  DrillJob job;
  DrillTool* tool = CreateDrillTool(job, kHoleTool, 8, 0, 0, 0);
  // The regions are made out of order on purpose, to show that the list is sorted by start when
  // one is inserted.
  ClampRegion* b = CreateClampRegion(job, 1000, 2000, 1);
  ClampRegion* a = CreateClampRegion(job, 0, 1000, 1);
  ClampRegion* a2 = CreateClampRegion(job, 0, 500, 1);
  EXPECT_EQ(job.firstRegion, a2) << "an equal start goes first";
  EXPECT_EQ(a2->next, a);
  EXPECT_EQ(a->next, b);
  // 1000.0004 is slightly past the end of 0..1000 and also inside 1000..2000. The end is matched
  // with a small tolerance and the list is searched in order, so the lower region wins.
  EXPECT_EQ(FindClampRegion(job, 1000.0004), a2->next) << "the first whose range holds it";
  EXPECT_EQ(FindClampRegion(job, 1500), b);
  EXPECT_EQ(FindClampRegion(job, 2001), nullptr);
  RegionTool* from = AddRegionTool(a, tool);
  RegionTool* to = AddRegionTool(b, tool);
  JobHole* h1 = AddJobHole(job, from, {1, 0});
  JobHole* h2 = AddJobHole(job, from, {2, 0});
  // The hole leaves both the hole list and the path of its old region tool, and joins the path of
  // the new one; the counts on both sides follow.
  MoveJobHole(from, h1, to);
  EXPECT_EQ(from->holeCount, 1);
  EXPECT_EQ(from->first, h2);
  EXPECT_EQ(from->pathHead, h2);
  EXPECT_EQ(to->pathHead, h1);
  EXPECT_EQ(to->holeCount, 1);
  // The region still holds h2 here; its neighbours are linked to each other all the same.
  DeleteClampRegion(job, a);
  EXPECT_EQ(a2->next, b);
}

TEST_F(DrillJobTest, TheBracketComponentNeedsOneEightMillimetreTool) {
  Element* component = CreateComponent(design, "c:", "PROD1", "BRACKET", "", 0);
  const std::string bytes = testing::ReadFileBytes(testing::TestDataPath("common/files/bracket.cmp"));
  // The reader returns its error text, so an empty string means success.
  ASSERT_EQ(ReadComponentFileBytes(design, component, bytes), "");
  DrillJob job;
  CollectComponentHoles(job, component);
  EXPECT_EQ(Tools(job), (std::vector<ToolView>{{kHoleTool, 8, 0, 0, 0, 4}}));
  std::vector<Point> positions;
  for (JobHole* h = job.firstRegion->first->first; h != nullptr; h = h->next) positions.push_back(h->position);
  // The holes are expected in the order they were collected, as no path optimisation has run.
  EXPECT_EQ(positions, (std::vector<Point>{{10, 10}, {90, 10}, {10, 40}, {50, 25}}));
}

TEST_F(DrillJobTest, ExcludedHolesOfARegularSetStayOut) {
  Element* component = CreateComponent(design, "c:", "PROD1", "PLATE", "", 0);
  HoleSetParams p{};
  p.setKind = kRectangularSet;
  p.set.rectangular.length = 100;
  p.set.rectangular.height = 50;
  p.holeKind = kRoundHole;
  p.hole.round.diameter = 10;
  Element* set = AppendElement(design, kSetKind);
  set->set.params = p;
  // Excluded holes are listed by number, counted from 1. The set has a hole at each corner of a
  // 100 by 50 rectangle, so leaving out 1, 2 and 3 keeps only the fourth, at (0, 50).
  set->set.excluded[0] = 1;
  set->set.excluded[1] = 2;
  set->set.excluded[2] = 3;
  GenerateSetHoles(design, set);
  // Without this record the component would not lead to the set, and the collection would find no
  // holes.
  AddDrillProfileRecord(design, component, set);
  DrillJob job;
  CollectComponentHoles(job, component);
  ASSERT_EQ(job.holeCount, 1);
  EXPECT_EQ(job.firstRegion->first->first->position, (Point{0, 50}));
}

}  // namespace
}  // namespace korv
