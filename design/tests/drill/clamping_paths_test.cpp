/*
 * Checks how a drilling job is cut into clamping strips and how the holes of a tool are put into a
 * short path. MakeJob builds a job with one base region and one tool; a test then runs the
 * allocation or the optimiser on it and reads the result back from the job's linked lists. The
 * path costs can be added up by hand from the hole positions, starting at the datum or the given
 * start point.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "design/drill/clamping.h"
#include "design/drill/tool_paths.h"
#include "design/drill/tool_stations.h"
#include "platform/text/c_locale.h"

namespace korv {
namespace {

// Returns the tool so that a test can read its path length. The base region made here stays the
// only one, which the strip allocation needs.
DrillTool* MakeJob(DrillJob& job, Point datum, const std::vector<Point>& holes, double diameter = 10) {
  InitDrillJob(job);
  SetDatum(job, datum);
  ClampRegion* base = CreateClampRegion(job, 0, 0, 1);
  DrillTool* tool = CreateDrillTool(job, kHoleTool, diameter, 0, 0, 0);
  RegionTool* rt = AddRegionTool(base, tool);
  for (Point p : holes) AddJobHole(job, rt, p);
  OrderTools(job);
  return tool;
}

// Gives one string for each strip, such as "0..1000: 500 1000", with a y after the range for
// strips along Y. Only X is printed for a hole, so the hole at (50, 400) in strip 300..600 shows
// as 50.
std::vector<std::string> Regions(const DrillJob& job) {
  std::vector<std::string> out;
  for (ClampRegion* r = job.firstRegion; r != nullptr; r = r->next) {
    std::string text = FormatC("%g..%g%s:", r->start, r->end, r->alongX != 0 ? "" : "y");
    for (RegionTool* rt = r->first; rt != nullptr; rt = rt->next) {
      for (JobHole* h = rt->first; h != nullptr; h = h->next) text += FormatC(" %g", h->position.x);
    }
    out.push_back(text);
  }
  return out;
}

TEST(Clamping, PlatesAreSplitIntoStripsFromTheDatum) {
  struct Case {
    const char* name;
    double ix, iy;
    int proportional;
    std::vector<Point> holes;
    std::vector<std::string> regions;
    double step;
  };
  // In the proportional case the step shrinks to fit the furthest hole: 2600 / 3 = 866.67 becomes
  // 867, and three strips end at 2601. A hole on an exact multiple depends on the order of the
  // holes: with 500 first, strip 0..1000 exists already and takes the hole at 1000; with 1000
  // first, that hole opens 1000..2000.
  const Case cases[] = {
      {"increment X", 1000, 0, 0, {{2600, 0}, {100, 0}, {1500, 0}},
       {"0..1000: 100", "1000..2000: 1500", "2000..3000: 2600"}, 1000},
      {"proportional", 1000, 0, 1, {{2600, 0}, {100, 0}, {1500, 0}},
       {"0..867: 100", "867..1734: 1500", "1734..2601: 2600"}, 867},
      {"left of the datum", 1000, 0, 0, {{100, 0}, {-200, 0}}, {"-1000..0: -200", "0..1000: 100"}, 1000},
      {"none", 0, 0, 0, {{100, 0}}, {"0..0: 100"}, 0},
      {"a negative increment counts by its size", -1000, 0, 0, {{1500, 0}}, {"1000..2000: 1500"}, 1000},
      {"exact multiple goes below when that region exists", 1000, 0, 0, {{500, 0}, {1000, 0}},
       {"0..1000: 500 1000"}, 1000},
      {"exact multiple goes above otherwise", 1000, 0, 0, {{1000, 0}, {500, 0}},
       {"0..1000: 500", "1000..2000: 1000"}, 1000},
      {"along Y takes the Y increment", 0, 300, 0, {{50, 400}}, {"300..600y: 50"}, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrillJob job;
    MakeJob(job, {0, 0}, c.holes);
    ASSERT_EQ(AllocateClampingRegions(job, c.ix, c.iy, c.proportional), 1);
    EXPECT_EQ(Regions(job), c.regions);
    EXPECT_EQ(GetClampStep(job), c.step);
  }
  DrillJob split;
  MakeJob(split, {0, 0}, {{100, 0}});
  CreateClampRegion(split, 5, 10, 1);
  EXPECT_EQ(AllocateClampingRegions(split, 1000, 0, 0), 0) << "only a single base region is split";
}

TEST(Clamping, InterferenceDependsOnTheToolsHalfSize) {
  struct Case {
    int type;
    double size1, size2;
    double y;
    int clear;
  };
  // A tool is clear when its distance exceeds the clamp size of 50 plus its half size; an equal
  // distance still interferes. The hole of 20 needs more than 50 + 10 = 60, the slot more than 50
  // + (30 + 10) / 2 = 70, and the 30 by 40 rectangle, by its half diagonal of 25, more than 75.
  const Case cases[] = {
      {kHoleTool, 20, 0, 55, 0}, {kHoleTool, 20, 0, 61, 1}, {kMarkTool, 0, 0, 50.001, 1},
      {kSlotTool, 30, 10, 70.5, 1}, {kSlotTool, 30, 10, 70, 0}, {kRectTool, 30, 40, 75.5, 1},
      {kRectTool, 30, 40, 75, 0},
  };
  DrillJob job;
  SetDatum(job, {0, 10});
  for (const Case& c : cases) {
    DrillTool tool;
    tool.type = c.type;
    tool.size1 = c.size1;
    tool.size2 = c.size2;
    // The datum lies at Y 10, so adding 10 makes c.y the distance from the datum.
    EXPECT_EQ(CheckClampInterference(job, 50, nullptr, &tool, {0, c.y + 10}), c.clear) << c.type << " " << c.y;
  }
  DrillTool hole;
  hole.type = kHoleTool;
  hole.size1 = 20;
  EXPECT_EQ(CheckClampInterference(job, 0, nullptr, &hole, {0, 10}), 1) << "no clamp size, no check";
  ClampRegion alongY;
  alongY.alongX = 0;
  // The hole is 61 from the datum in X but 0 in Y, so it is clear only if X is measured.
  EXPECT_EQ(CheckClampInterference(job, 50, &alongY, &hole, {61, 10}), 1) << "strips along Y measure X";
}

// Follows the path links, not the list of collected holes, so it shows the drilling order and
// leaves out slaves.
std::vector<double> PathX(const RegionTool* rt) {
  std::vector<double> out;
  for (JobHole* h = rt->pathHead; h != nullptr; h = h->pathNext) out.push_back(h->position.x);
  return out;
}

TEST(ToolPaths, EveryLevelFindsTheWayAlongALine) {
  for (int level = 1; level <= 5; ++level) {
    SCOPED_TRACE(level);
    DrillJob job;
    DrillTool* tool = MakeJob(job, {-50, 0}, {{0, 0}, {100, 0}, {10, 0}, {90, 0}});
    OptimiseToolPaths(job, level);
    EXPECT_EQ(PathX(job.firstRegion->first), (std::vector<double>{0, 10, 90, 100}));
    // From the datum at -50 the legs are 50 + 10 + 80 + 10.
    EXPECT_DOUBLE_EQ(tool->pathLength, 150);
  }
}

TEST(ToolPaths, LevelZeroAndLevelsAboveFiveKeepTheCollectedOrder) {
  for (int level : {0, 6}) {
    DrillJob job;
    DrillTool* tool = MakeJob(job, {-50, 0}, {{0, 0}, {100, 0}, {10, 0}, {90, 0}});
    OptimiseToolPaths(job, level);
    EXPECT_EQ(PathX(job.firstRegion->first), (std::vector<double>{0, 100, 10, 90}));
    // The first 50 is the approach from the datum; the other legs follow the holes as they were
    // added.
    EXPECT_DOUBLE_EQ(tool->pathLength, 50 + 100 + 90 + 80);
  }
}

TEST(ToolPaths, InsertionMovesAStrayHoleAndLeavesASingleHoleAlone) {
  DrillJob job;
  MakeJob(job, {0, 0}, {{10, 0}, {30, 0}, {20, 0}, {40, 0}});
  RegionTool* rt = job.firstRegion->first;
  // The collected order 10, 30, 20, 40 costs 10 + 20 + 10 + 20 = 60.
  double cost = ImprovePathByInsertion(rt, 60, {0, 0}, nullptr, false);
  EXPECT_DOUBLE_EQ(cost, 40);
  EXPECT_EQ(PathX(rt), (std::vector<double>{10, 20, 30, 40}));
  // Stable: a second call changes nothing.
  EXPECT_DOUBLE_EQ(ImprovePathByInsertion(rt, cost, {0, 0}, nullptr, true), 40);

  DrillJob single;
  MakeJob(single, {0, 0}, {{10, 5}});
  RegionTool* one = single.firstRegion->first;
  // The cost handed in comes straight back: 123 is not the real distance, which is about 11.2, so
  // a recalculation would show.
  EXPECT_DOUBLE_EQ(ImprovePathByInsertion(one, 123, {0, 0}, nullptr, true), 123);
  EXPECT_EQ(one->pathHead, one->first);
}

TEST(ToolPaths, AnEndPointIsPricedAtItsTrueDistance) {
  DrillJob job;
  MakeJob(job, {0, 0}, {{10, 0}, {20, 0}});
  RegionTool* rt = job.firstRegion->first;
  const Point end{0, 0};
  double cost = BuildNearestNeighbourPath(rt, nullptr, {0, 0}, &end);
  // 10 + 10 out and 20 back to the end point; without the end point the cost would be 20.
  EXPECT_DOUBLE_EQ(cost, 40);
  EXPECT_DOUBLE_EQ(ImprovePathByInsertion(rt, cost, {0, 0}, &end, true), 40) << "no move saves anything";
}

TEST(ToolPaths, LargeRegionToolsStartAtTheHoleNearestThePreviousPosition) {
  std::vector<Point> holes;
  // 37 and 201 share no factor, so the holes cover 0 to 2000 in steps of 10 once each, in shuffled
  // order. From the datum at 1003 the nearest is 1000, 3 away, against 7 for 1010.
  for (int i = 0; i < 201; ++i) holes.push_back({static_cast<double>((i * 37) % 201) * 10, 0});
  for (int level = 1; level <= 5; ++level) {
    DrillJob job;
    MakeJob(job, {1003, 0}, holes);
    OptimiseToolPaths(job, level);
    EXPECT_EQ(job.firstRegion->first->pathHead->position.x, 1000) << level;
  }
}

TEST(ToolPaths, SlavesTravelWithTheirLead) {
  DrillJob job;
  MakeJob(job, {0, 0}, {{100, 0}, {160, 0}, {10, 0}});
  RegionTool* rt = job.firstRegion->first;
  JobHole* lead = rt->first;
  // The lead at 100 takes the hole at 160 into its hit. The link, the slave flag and the count are
  // set together, before the optimiser runs. The cost is then 10 + 90 = 100, with no leg to 160.
  lead->nextInHit = lead->next;
  lead->next->slave = 1;
  rt->slaveCount = 1;
  OptimiseToolPaths(job, 3);
  EXPECT_EQ(PathX(rt), (std::vector<double>{10, 100}));
  EXPECT_DOUBLE_EQ(rt->pathCost, 100);
}

}  // namespace
}  // namespace korv
