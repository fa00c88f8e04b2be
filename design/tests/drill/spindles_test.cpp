#include "design/drill/spindles.h"

#include <gtest/gtest.h>

#include "design/drill/tool_stations.h"
#include "platform/text/c_locale.h"

namespace korv {
namespace {

// One region tool per tool, holes along Y = 0 unless given.
struct Row {
  int type;
  double size;
  std::vector<Point> holes;
};

void MakeJob(DrillJob& job, const std::vector<Row>& rows) {
  ClampRegion* base = CreateClampRegion(job, 0, 0, 1);
  for (const Row& r : rows) {
    RegionTool* rt = AddRegionTool(base, CreateDrillTool(job, r.type, r.size, 0, 0, 0));
    for (Point p : r.holes) AddJobHole(job, rt, p);
  }
  OrderTools(job);
}

// Each hit as "x:spindle x:spindle", in hole-list order of its lead.
std::vector<std::string> Hits(const DrillJob& job) {
  std::vector<std::string> out;
  for (RegionTool* rt = job.firstRegion->first; rt != nullptr; rt = rt->next) {
    for (JobHole* h = rt->first; h != nullptr; h = h->next) {
      if (h->slave != 0) continue;
      std::string hit;
      for (JobHole* m = h; m != nullptr; m = m->nextInHit) hit += FormatC("%s%g:%d", hit.empty() ? "" : " ", m->position.x, m->spindle);
      out.push_back(hit);
    }
  }
  return out;
}

TEST(Spindles, OneToolOnTwoOrThreeSpindles) {
  struct Case {
    const char* name;
    int spindles;
    std::vector<Point> holes;
    std::vector<std::string> hits;
  };
  const Case cases[] = {
      {"pairs", 2, {{0, 0}, {60, 0}, {120, 0}, {180, 0}}, {"0:1 60:2", "120:1 180:2"}},
      {"a triple and one alone", 3, {{0, 0}, {60, 0}, {120, 0}, {180, 0}}, {"0:1 60:2 120:3", "180:1"}},
      {"spindle 2 idle", 3, {{0, 0}, {150, 0}}, {"0:1 150:3"}},
      {"rows differ by 0.001", 2, {{0, 0}, {60, 0.001}}, {"0:1", "60:1"}},
      {"too close", 2, {{0, 0}, {40, 0}}, {"0:1", "40:1"}},
      {"unsorted row", 2, {{180, 0}, {0, 0}, {120, 0}, {60, 0}}, {"0:1 60:2", "120:1 180:2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrillJob job;
    MakeJob(job, {{kHoleTool, 10, c.holes}});
    EXPECT_EQ(SetupSpindles(job, c.spindles, 50, 100), 1);
    std::vector<std::string> hits = Hits(job);
    std::sort(hits.begin(), hits.end());
    std::vector<std::string> expected = c.hits;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(hits, expected);
  }
}

TEST(Spindles, TwoToolsOnThreeSpindlesTryFourLayouts) {
  DrillJob job;
  // The first tool's row pairs at 120 (twice the maximum of 100 fits spindles
  // 1 and 3); the second tool has a single hole.
  MakeJob(job, {{kHoleTool, 8, {{0, 0}, {120, 0}}}, {kHoleTool, 12, {{500, 0}}}});
  ASSERT_EQ(SetupSpindles(job, 3, 50, 100), 1);
  DrillTool* first = job.firstOrdered;
  DrillTool* second = first->orderedNext;
  EXPECT_EQ(first->spindleCount, 2) << "layout 2: the first tool on spindles 1 and 3";
  EXPECT_EQ(first->spindleNumbers[1], 3);
  EXPECT_EQ(second->spindleNumbers[0], 2);
  EXPECT_EQ(Hits(job), (std::vector<std::string>{"0:1 120:3", "500:2"}));

  DrillJob equal;
  MakeJob(equal, {{kHoleTool, 8, {{0, 0}}}, {kHoleTool, 12, {{500, 0}}}});
  ASSERT_EQ(SetupSpindles(equal, 3, 50, 100), 1);
  EXPECT_EQ(equal.firstOrdered->spindleNumbers[0], 1) << "equal counts keep layout 1";
  EXPECT_EQ(equal.firstOrdered->orderedNext->spindleNumbers[0], 2);
  EXPECT_EQ(equal.firstOrdered->orderedNext->spindleNumbers[1], 3);
}

TEST(Spindles, ToolsMatchingTheSpindlesOrNoneAtAll) {
  DrillJob three;
  MakeJob(three, {{kHoleTool, 8, {{0, 0}}}, {kHoleTool, 10, {{10, 0}}}, {kHoleTool, 12, {{20, 0}}}});
  EXPECT_EQ(SetupSpindles(three, 3, 50, 100), 1);
  EXPECT_EQ(Hits(three), (std::vector<std::string>{"0:1", "10:2", "20:3"}));

  DrillJob mismatch;
  MakeJob(mismatch, {{kHoleTool, 8, {{0, 0}, {60, 0}}}, {kHoleTool, 10, {{10, 0}}}, {kHoleTool, 12, {{20, 0}}}});
  EXPECT_EQ(SetupSpindles(mismatch, 2, 50, 100), 0);
  EXPECT_EQ(mismatch.message, "Unable to allocate 3 tools to 2 spindles. Contact Orvane.");
  EXPECT_EQ(Hits(mismatch), (std::vector<std::string>{"0:1", "60:1", "10:1", "20:1"}));

  DrillJob clamped;
  MakeJob(clamped, {{kHoleTool, 8, {{0, 0}, {60, 0}, {120, 0}}}});
  EXPECT_EQ(SetupSpindles(clamped, 7, 50, 100), 1) << "more than three spindles count as three";
  EXPECT_EQ(Hits(clamped), (std::vector<std::string>{"0:1 60:2 120:3"}));
}

TEST(SpindleAllocator, HoldsAThousandCandidatesAndStaysWithinItsBudget) {
  SpindleAllocator allocator;
  allocator.ConfigureSpindles(3, 50, 100);
  std::vector<JobHole> holes(1001);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(allocator.AddCandidate(i * 37.0, 0, &holes[i]), 1);
  EXPECT_EQ(allocator.AddCandidate(0, 0, &holes[1000]), 0);
  allocator.Solve();
  EXPECT_LE(allocator.Attempts(), kSpindleAttemptBudget);
  EXPECT_GE(allocator.Hits(), 334);
  EXPECT_LE(allocator.Hits(), 1000);
  // Every candidate appears exactly once in the result.
  std::vector<int> seen(1000, 0);
  allocator.ResetLeadCursor();
  while (allocator.NextLead() != 0) {
    int member = 0;
    JobHole* hole = nullptr;
    while (allocator.NextMember(&member, &hole) != 0) ++seen[hole - holes.data()];
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 1000);
}

}  // namespace
}  // namespace korv
