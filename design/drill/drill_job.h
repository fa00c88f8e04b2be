// The drilling job: the distinct tools a component's holes need, the
// clamping regions of the plate, and under each region and tool the holes to
// drill with it. Tool ordering, station allocation, spindle grouping,
// clamping and path optimisation all work on this model; the run then walks
// it with the job's cursors.
//
// The job owns every record it links: tools, regions, region tools and
// holes. Lists are doubly linked as the algorithms move records between
// them (a hole from one region tool to another, a hole within a path).
#pragma once

#include <string>

#include "common/model/empty_box.h"
#include "common/model/point.h"

namespace korv {

struct Element;

enum DrillToolType : int {
  kMarkTool = 0,
  kCentreTool = 1,
  kHoleTool = 2,
  kCSinkTool = 3,
  kTapTool = 4,
  kSlotTool = 5,
  kRectTool = 6,    // square corners
  kCRectTool = 7,   // chamfered corners
  kFRectTool = 8,   // radiused corners
};

// "Mark", "Centre", "Hole", "C/Sink", "Tap", "Slot", "Rect", "C/Rect",
// "F/Rect"; "" for any other value.
const char* DrillToolTypeName(int type);

struct RegionTool;

struct DrillTool {
  int number = 0;
  int station = 0;
  int type = 0;
  int holeCount = 0;
  double size1 = 0;
  double size2 = 0;
  double angle = 0;   // degrees in [0, 180)
  double corner = 0;
  DrillTool* next = nullptr;  // creation order
  DrillTool* prev = nullptr;
  int spindleCount = 1;
  double minSeparation = 0;
  double maxSeparation = 0;
  int spindleNumbers[3] = {1, 0, 0};
  int spindlesUsed[3] = {0, 0, 0};
  DrillTool* orderedNext = nullptr;  // tool order
  DrillTool* orderedPrev = nullptr;
  RegionTool* regionEntry = nullptr;
  int ordered = 0;
  double pathLength = 0;
};

struct JobHole {
  Point position;
  JobHole* next = nullptr;  // the region tool's hole list
  JobHole* prev = nullptr;
  int inRow = 0;
  int slave = 0;
  int spindle = 1;
  JobHole* nextInHit = nullptr;
  JobHole* pathNext = nullptr;  // drilling order
  JobHole* pathPrev = nullptr;
  int visited = 0;
  double cost = 1e10;
  // The set and its hole this job hole drills, to name it; null for a hole
  // made without one.
  const Element* set = nullptr;
  const Element* source = nullptr;
};

struct RegionTool {
  RegionTool* next = nullptr;
  RegionTool* prev = nullptr;
  DrillTool* tool = nullptr;
  int holeCount = 0;
  int slaveCount = 0;
  double pathCost = 0;
  JobHole* first = nullptr;
  JobHole* last = nullptr;
  JobHole* pathHead = nullptr;
  JobHole* pathTail = nullptr;
};

struct ClampRegion {
  ClampRegion* next = nullptr;  // ascending order of start
  ClampRegion* prev = nullptr;
  RegionTool* first = nullptr;
  RegionTool* last = nullptr;
  int alongX = 1;
  double start = 0;  // relative to the datum; both 0 for the base region
  double end = 0;
};

inline constexpr double kUnsetHoleCost = 1e10;
inline constexpr std::size_t kJobMessageLength = 255;

struct DrillJob {
  DrillJob() = default;
  DrillJob(const DrillJob&) = delete;
  DrillJob& operator=(const DrillJob&) = delete;
  ~DrillJob();

  int toolCount = 0;
  int holeCount = 0;
  DrillTool* firstTool = nullptr;
  DrillTool* lastTool = nullptr;
  DrillTool* firstOrdered = nullptr;
  DrillTool* lastOrdered = nullptr;
  ClampRegion* firstRegion = nullptr;
  ClampRegion* lastRegion = nullptr;
  Point datum{};
  // Cursors of the output walk.
  DrillTool* orderedCursor = nullptr;
  ClampRegion* regionCursor = nullptr;
  RegionTool* regionToolCursor = nullptr;
  JobHole* hitCursor = nullptr;
  JobHole* holeCursor = nullptr;
  bool holeCursorStarted = false;
  Point lowerLeft = kEmptyBoxLowerLeft;
  Point upperRight = kEmptyBoxUpperRight;
  double clampStep = 0;
  std::string message;  // what the last failing step says; at most 255 bytes
};

// Sets the job's message, cut at 255 bytes.
void SetJobMessage(DrillJob& job, std::string text);

// Empties the job: counts 0, no records, datum 0, 0, empty extents, step 0,
// no message.
void InitDrillJob(DrillJob& job);
void FreeDrillJob(DrillJob& job);

// Sets the datum and makes the extents that single point.
void SetDatum(DrillJob& job, Point datum);
Point GetDatum(const DrillJob& job);

// Adds the tools and positions one hole of a set needs. 0 for a set of
// points only (nothing added), else 1. A tapped hole's diameter is its
// thread's size: it is bored at `tapDrill` (the machine's tap drill for
// that thread) and tapped at its size; without a tap drill (0) the bore
// is the thread's size, a hole no machine taps, whose thread the machine
// refuses.
int AddHoleToJob(DrillJob& job, const Element* set, const Element* hole, double tapDrill = 0);

DrillTool* CreateDrillTool(DrillJob& job, int type, double size1, double size2, double angle, double corner);
void DeleteDrillTool(DrillJob& job, DrillTool* tool);
// Another tool of the same type whose four values each lie strictly within
// 0.0005 of this one's; null when none.
DrillTool* FindEqualTool(const DrillJob& job, const DrillTool* tool);

ClampRegion* CreateClampRegion(DrillJob& job, double start, double end, int alongX);
ClampRegion* FindClampRegion(const DrillJob& job, double coordinate);
void DeleteClampRegion(DrillJob& job, ClampRegion* region);

RegionTool* AddRegionTool(ClampRegion* region, DrillTool* tool);
RegionTool* FindRegionTool(const ClampRegion* region, const DrillTool* tool);
void DeleteRegionTool(DrillJob& job, ClampRegion* region, RegionTool* regionTool);

JobHole* AddJobHole(DrillJob& job, RegionTool* regionTool, Point position, const Element* set = nullptr,
                    const Element* source = nullptr);
// A hole of the region tool at that place (IsSameHolePlace), or null.
JobHole* FindJobHoleNear(const RegionTool* regionTool, Point position);
void MoveJobHole(RegionTool* from, JobHole* hole, RegionTool* to);

// The output walk. Each Next returns 1 while it found something.
int ResetJobCursors(DrillJob& job);
int NextOrderedTool(DrillJob& job, DrillTool** tool);
int NextClampRegion(DrillJob& job, ClampRegion** region);
int NextRegionTool(DrillJob& job, RegionTool** regionTool);
int CurrentTool(const DrillJob& job, DrillTool** tool);
int NextHit(DrillJob& job);
int NextHoleInHit(DrillJob& job, double* x, double* y, int* spindle);
// The hole the last NextHoleInHit gave; null before the first.
JobHole* CurrentHole(const DrillJob& job);

}  // namespace korv
