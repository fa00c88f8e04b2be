#include "design/drill/tool_stations.h"

#include <gtest/gtest.h>

#include "design/tests/drill/drill_fixtures.h"

namespace korv {
namespace {

// The configuration file the machine's messages name.
const std::filesystem::path kSettingsFile = "/site/dedever32.ini";

struct T {
  int type;
  double size1;
};

// A job whose base region holds one hole of each tool, made in this order.
void MakeJob(DrillJob& job, const std::vector<T>& tools) {
  ClampRegion* base = CreateClampRegion(job, 0, 0, 1);
  for (const T& t : tools) {
    DrillTool* tool = CreateDrillTool(job, t.type, t.size1, t.type == kSlotTool ? 10 : 0, 0, 0);
    AddJobHole(job, AddRegionTool(base, tool), {0, 0});
  }
}

std::vector<std::string> Ordered(const DrillJob& job) {
  std::vector<std::string> out;
  for (DrillTool* t = job.firstOrdered; t != nullptr; t = t->orderedNext) {
    out.push_back(FormatC("%d:%s %g@%d", t->number, DrillToolTypeName(t->type), t->size1, t->station));
  }
  return out;
}

std::vector<ToolStationEntry> Stations(const std::vector<const char*>& texts) {
  std::vector<ToolStationEntry> table;
  for (const char* t : texts) table.push_back(ParseToolStation(t));
  return table;
}

TEST(ToolOrder, ToolsAreOrderedByTypeThenSize) {
  DrillJob job;
  MakeJob(job, {{kSlotTool, 30}, {kHoleTool, 12}, {kHoleTool, 8}});
  ASSERT_EQ(OrderTools(job), 1);
  EXPECT_EQ(Ordered(job), (std::vector<std::string>{"1:Hole 8@1", "2:Hole 12@2", "3:Slot 30@3"}));
  // The base region's region tools follow the tool order.
  EXPECT_EQ(job.firstRegion->first->tool->size1, 8);

  DrillJob marks;
  MakeJob(marks, {{kHoleTool, 8}, {kMarkTool, 0}, {kMarkTool, 0}});
  DrillTool* second = marks.firstTool->next->next;
  ASSERT_EQ(OrderTools(marks), 1);
  EXPECT_EQ(marks.firstOrdered, second) << "of several marks the last made comes first";
  EXPECT_EQ(Ordered(marks)[2], "3:Hole 8@3");

  DrillJob rects;
  ClampRegion* base = CreateClampRegion(rects, 0, 0, 1);
  // 40 x 20 less corners: chamfer 800 - 2*16 = 768, radius 800 - 16pi + 16 = 765.7.
  DrillTool* c = CreateDrillTool(rects, kCRectTool, 40, 20, 0, 4);
  DrillTool* f = CreateDrillTool(rects, kFRectTool, 40, 20, 0, 4);
  DrillTool* r = CreateDrillTool(rects, kRectTool, 10, 10, 0, 0);
  for (DrillTool* t : {c, f, r}) AddJobHole(rects, AddRegionTool(base, t), {0, 0});
  ASSERT_EQ(OrderTools(rects), 1);
  EXPECT_EQ(rects.firstOrdered, r);
  EXPECT_EQ(r->orderedNext, c) << "type decides before size";
}

TEST(ToolOrder, AJobWithoutHolesHasNoBaseRegion) {
  DrillJob job;
  EXPECT_EQ(OrderTools(job), 0);
  EXPECT_EQ(job.message, "Invalid base clamping region. Contact Orvane.");
}

TEST(ToolStations, EntriesParseAndEmptyOnesAreMarked) {
  ToolStationEntry e = ParseToolStation("3,0,2,5,30.5,10,45,0");
  EXPECT_EQ(e.station, 3);
  EXPECT_EQ(e.kind, 2);
  EXPECT_EQ(e.toolType, 5);
  EXPECT_DOUBLE_EQ(e.size1, 30.5);
  EXPECT_DOUBLE_EQ(e.angle, 45);
  EXPECT_FALSE(e.empty);
  EXPECT_TRUE(ParseToolStation("0,0,0,0,0,0,0,0").empty);
  ToolStationEntry shortEntry = ParseToolStation("7,-1");
  EXPECT_EQ(shortEntry.station, 7);
  EXPECT_EQ(shortEntry.sequence, -1);
  EXPECT_EQ(shortEntry.size1, 0);
}

TEST(ToolStations, TheSectionIsReadUpToAHundredEntries) {
  testing::TempDir dir;
  std::string ini = "[DrillPP4]\r\nToolStations=150\r\nToolStation1=1,0,0,2,10,0,0,0\r\n";
  for (int k = 2; k <= 150; ++k) ini += FormatC("ToolStation%d=%d,0,2,0,0,0,0,0\r\n", k, k);
  testing::WriteFileBytes(dir / "dedever32.ini", ini);
  std::vector<ToolStationEntry> table = ReadToolStations(dir / "dedever32.ini", "DrillPP4");
  ASSERT_EQ(table.size(), 100u);
  EXPECT_EQ(table[0].toolType, 2);
  EXPECT_EQ(table[99].station, 100);
  EXPECT_TRUE(ReadToolStations(dir / "dedever32.ini", "DrillPP5").empty());
}

TEST(ToolStations, MatchingByTool) {
  struct Case {
    const char* name;
    std::vector<T> tools;
    std::vector<const char*> stations;
    int result;
    std::vector<int> stationsGiven;  // in tool order
    std::string message;
  };
  const Case cases[] = {
      {"own and free", {{kHoleTool, 10}, {kHoleTool, 12}, {kSlotTool, 20}},
       {"1,0,0,2,10,0,0,0", "2,0,2,0,0,0,0,0"}, 1, {1, 2, 2}, ""},
      {"a mark takes the all-zero tool station as its own",
       {{kMarkTool, 0}, {kHoleTool, 10}, {kHoleTool, 12}},
       {"1,0,0,2,10,0,0,0", "2,0,2,0,0,0,0,0"}, 0, {2, 1, 3},
       "Tool optimisation has failed because 1 out of the 3 tools required could not be placed.\n"
       "No tool station takes Hole 12 mm.\n" + std::string(kOneToolWayOn)},
      {"a single free station", {{kHoleTool, 10}, {kHoleTool, 12}, {kHoleTool, 14}},
       {"1,0,0,2,10,0,0,0", "2,0,1,0,0,0,0,0"}, 0, {1, 2, 3},
       "Tool optimisation has failed because 1 out of the 3 tools required could not be placed.\n"
       "No tool station takes Hole 14 mm.\n" + std::string(kOneToolWayOn)},
      // No station takes the one tool: a hole size the machine was not set
      // up for, not a failure of the program's own.
      {"exact sizes only", {{kHoleTool, 10}}, {"1,0,0,2,10.0001,0,0,0"}, 0, {1},
       "Tool optimisation has failed because 1 out of the 1 tools required could not be placed.\n"
       "No tool station takes Hole 10 mm.\n" + std::string(kOneToolWayOn)},
      {"two tools named", {{kHoleTool, 10}, {kHoleTool, 22}, {kHoleTool, 24.5}}, {"1,0,0,2,10,0,0,0"}, 0, {1, 2, 3},
       "Tool optimisation has failed because 2 out of the 3 tools required could not be placed.\n"
       "No tool station takes Hole 22 mm, Hole 24.5 mm.\n" + std::string(kToolsWayOn)},
      {"as many tools named as the message holds",
       {{kHoleTool, 10}, {kHoleTool, 22}, {kSlotTool, 30}, {kHoleTool, 24.5}, {kHoleTool, 26}, {kHoleTool, 28}},
       {"1,0,0,2,10,0,0,0"}, 0, {1, 2, 3, 4, 5, 6},
       "Tool optimisation has failed because 5 out of the 6 tools required could not be placed.\n"
       "No tool station takes Hole 22 mm and 4 more.\n" + std::string(kToolsWayOn)},
      {"single precision sizes match", {{kHoleTool, 10.2f}}, {"4,0,0,2,10.2,0,0,0"}, 1, {4}, ""},
      {"free stations spread", {{kHoleTool, 6}, {kHoleTool, 8}, {kHoleTool, 9}},
       {"5,0,2,0,0,0,0,0", "6,0,2,0,0,0,0,0"}, 1, {6, 5, 6}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrillJob job;
    MakeJob(job, c.tools);
    ASSERT_EQ(OrderTools(job), 1);
    EXPECT_EQ(AssignToolStations(job, Stations(c.stations), 1, 7, kSettingsFile), c.result);
    std::vector<int> given;
    for (DrillTool* t = job.firstOrdered; t != nullptr; t = t->orderedNext) given.push_back(t->station);
    EXPECT_EQ(given, c.stationsGiven);
    EXPECT_EQ(job.message, c.message);
  }
}

TEST(ToolStations, FagorMarksShareTheNextToolsStation) {
  struct Case {
    const char* name;
    std::vector<const char*> stations;
    int result;
    std::vector<int> given;
  };
  const Case cases[] = {
      {"by sequence", {"11,1,0,0,0,0,0,0", "12,2,0,0,0,0,0,0"}, 1, {11, 11, 12}},
      {"from the last", {"21,-1,0,0,0,0,0,0", "22,-2,0,0,0,0,0,0"}, 1, {22, 22, 21}},
      {"by tool", {"31,0,0,2,10,0,0,0", "32,0,0,2,12,0,0,0"}, 1, {31, 31, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrillJob job;
    MakeJob(job, {{kHoleTool, 12}, {kMarkTool, 0}, {kHoleTool, 10}});
    ASSERT_EQ(OrderTools(job), 1);
    EXPECT_EQ(AssignToolStations(job, Stations(c.stations), 2, 3, kSettingsFile), c.result) << job.message;
    std::vector<int> given;
    for (DrillTool* t = job.firstOrdered; t != nullptr; t = t->orderedNext) given.push_back(t->station);
    EXPECT_EQ(given, c.given);
    EXPECT_EQ(job.toolCount, 3) << "the count is back after sharing";
  }
  DrillJob other;
  MakeJob(other, {{kMarkTool, 0}, {kHoleTool, 10}, {kHoleTool, 12}});
  ASSERT_EQ(OrderTools(other), 1);
  EXPECT_EQ(AssignToolStations(other, Stations({"1,1,0,0,0,0,0,0", "2,2,0,0,0,0,0,0"}), 1, 3, kSettingsFile), 0)
      << "without the Fagor driver the mark counts";
  EXPECT_EQ(other.message, "Tool optimisation has failed because 1 out of the 3 tools required could not be placed.")
      << "matched by position, no tool is the one left out";
}

TEST(ToolStations, NoUsableStationFailsWithAMessage) {
  for (const std::vector<const char*>& stations :
       {std::vector<const char*>{}, std::vector<const char*>{"0,0,0,0,0,0,0,0"}}) {
    DrillJob job;
    MakeJob(job, {{kHoleTool, 10}});
    ASSERT_EQ(OrderTools(job), 1);
    EXPECT_EQ(AssignToolStations(job, Stations(stations), 1, 9, kSettingsFile), 0);
    EXPECT_EQ(job.message,
              "No tool stations are set up for drilling post processor 9.\nSet ToolStations= and ToolStation1= up to "
              "ToolStation<number>= in section [DrillPP9] of /site/dedever32.ini.");
  }
}

}  // namespace
}  // namespace korv
