/*
 * Builds a drilling job from single holes and walks it for output. Each added hole is broken into
 * the tools it needs; tools equal within tolerance are shared, and the position goes under a
 * clamping region and a region tool. A new hole joins two lists, the owning one through next and
 * the drilling order through pathNext. In the walk, the region, region tool, hit and hole cursors
 * are nested: moving an outer one clears those inside it.
 */
#include "design/drill/drill_job.h"

#include <cmath>

#include "common/geom/numeric.h"
#include "common/holes/hole_set.h"
#include "common/model/element.h"
#include "common/model/empty_box.h"
#include "common/model/tolerances.h"
#include "common/model/widen_box.h"

namespace korv {

// The names stand in the order of DrillToolType, so a new type needs its name at the same index
// and the upper bound moved. 8 gives "F/Rect"; 9 and -1 give the empty string.
const char* DrillToolTypeName(int type) {
  static const char* const kNames[] = {"Mark", "Centre", "Hole", "C/Sink", "Tap", "Slot", "Rect", "C/Rect", "F/Rect"};
  return type >= 0 && type <= kFRectTool ? kNames[type] : "";
}

DrillJob::~DrillJob() { FreeDrillJob(*this); }

void SetJobMessage(DrillJob& job, std::string text) {
  if (text.size() > kJobMessageLength) text.resize(kJobMessageLength);
  job.message = std::move(text);
}

void InitDrillJob(DrillJob& job) {
  FreeDrillJob(job);
  job.datum = {0, 0};
  job.lowerLeft = kEmptyBoxLowerLeft;
  job.upperRight = kEmptyBoxUpperRight;
  job.clampStep = 0;
  job.message.clear();
}

// Regions go first: deleting a region tool reads its tool's regionEntry, which would be freed
// memory if the tools went before. The delete calls unlink as well, so each loop ends when its
// head pointer becomes null, and a second call on an emptied job finds nothing to free.
void FreeDrillJob(DrillJob& job) {
  while (job.firstRegion != nullptr) DeleteClampRegion(job, job.firstRegion);
  while (job.firstTool != nullptr) DeleteDrillTool(job, job.firstTool);
  job.toolCount = 0;
  job.holeCount = 0;
  job.firstOrdered = job.lastOrdered = nullptr;
  job.orderedCursor = nullptr;
  job.regionCursor = nullptr;
  job.regionToolCursor = nullptr;
  job.hitCursor = job.holeCursor = nullptr;
  job.holeCursorStarted = false;
}

// Call this before adding holes. It throws away the extents gathered so far, and AddJobHole then
// widens the box from the datum, so the datum counts towards the extents like a hole.
void SetDatum(DrillJob& job, Point datum) {
  job.datum = datum;
  job.lowerLeft = datum;
  job.upperRight = datum;
}

Point GetDatum(const DrillJob& job) { return job.datum; }

// The new tool goes to the end of both the creation list and the ordered list, with its number as
// its first station. The number comes from toolCount, which DeleteDrillTool does not lower; a
// caller that removes a tool settles the count itself.
DrillTool* CreateDrillTool(DrillJob& job, int type, double size1, double size2, double angle, double corner) {
  auto* tool = new DrillTool;
  tool->number = ++job.toolCount;
  tool->station = tool->number;
  tool->type = type;
  tool->size1 = size1;
  tool->size2 = size2;
  tool->angle = angle;
  tool->corner = corner;
  tool->prev = job.lastTool;
  if (job.lastTool != nullptr) {
    job.lastTool->next = tool;
  } else {
    job.firstTool = tool;
  }
  job.lastTool = tool;
  tool->orderedPrev = job.lastOrdered;
  if (job.lastOrdered != nullptr) {
    job.lastOrdered->orderedNext = tool;
  } else {
    job.firstOrdered = tool;
  }
  job.lastOrdered = tool;
  return tool;
}

// Region tools that point to this tool are not touched, so none may still refer to it when it is
// deleted.
void DeleteDrillTool(DrillJob& job, DrillTool* tool) {
  if (tool == nullptr) return;
  (tool->prev != nullptr ? tool->prev->next : job.firstTool) = tool->next;
  (tool->next != nullptr ? tool->next->prev : job.lastTool) = tool->prev;
  // The ordered list may hold the tool too.
  bool inOrdered = job.firstOrdered == tool || tool->orderedPrev != nullptr;
  // The head of the ordered list has no orderedPrev, hence the separate test for it. A tool
  // outside the list must be passed over: its two null links would set firstOrdered and
  // lastOrdered to null and drop the whole list.
  if (inOrdered) {
    (tool->orderedPrev != nullptr ? tool->orderedPrev->orderedNext : job.firstOrdered) = tool->orderedNext;
    (tool->orderedNext != nullptr ? tool->orderedNext->orderedPrev : job.lastOrdered) = tool->orderedPrev;
  }
  if (job.orderedCursor == tool) job.orderedCursor = nullptr;
  delete tool;
}

namespace {

bool Within(double a, double b) { return std::fabs(a - b) < kCoincidenceTolerance; }

}  // namespace

// The tool itself is skipped, so one already linked into the job can be compared with the others.
// The first match in creation order wins.
DrillTool* FindEqualTool(const DrillJob& job, const DrillTool* tool) {
  for (DrillTool* t = job.firstTool; t != nullptr; t = t->next) {
    if (t == tool || t->type != tool->type) continue;
    if (Within(t->size1, tool->size1) && Within(t->size2, tool->size2) && Within(t->angle, tool->angle) &&
        Within(t->corner, tool->corner)) {
      return t;
    }
  }
  return nullptr;
}

// Keeps the regions in ascending order of start: with starts 0 and 500, a region starting at 300
// goes before the one at 500. A region with the same start as an existing one goes in front of it,
// and one with the highest start becomes the last.
ClampRegion* CreateClampRegion(DrillJob& job, double start, double end, int alongX) {
  auto* region = new ClampRegion;
  region->start = start;
  region->end = end;
  region->alongX = alongX;
  ClampRegion* before = job.firstRegion;
  while (before != nullptr && before->start < start) before = before->next;
  region->next = before;
  region->prev = before != nullptr ? before->prev : job.lastRegion;
  (region->prev != nullptr ? region->prev->next : job.firstRegion) = region;
  (before != nullptr ? before->prev : job.lastRegion) = region;
  return region;
}

// A region whose start equals its end, such as the base region, covers no range and is skipped.
// Both ends are widened by the tolerance, so a coordinate on the joint of two regions lies in both
// and gets the earlier one.
ClampRegion* FindClampRegion(const DrillJob& job, double c) {
  for (ClampRegion* r = job.firstRegion; r != nullptr; r = r->next) {
    if (r->start != r->end && r->start - kCoincidenceTolerance < c && c < r->end + kCoincidenceTolerance) return r;
  }
  return nullptr;
}

void DeleteClampRegion(DrillJob& job, ClampRegion* region) {
  while (region->first != nullptr) DeleteRegionTool(job, region, region->first);
  (region->prev != nullptr ? region->prev->next : job.firstRegion) = region->next;
  (region->next != nullptr ? region->next->prev : job.lastRegion) = region->prev;
  if (job.regionCursor == region) job.regionCursor = nullptr;
  delete region;
}

RegionTool* AddRegionTool(ClampRegion* region, DrillTool* tool) {
  auto* rt = new RegionTool;
  rt->tool = tool;
  rt->prev = region->last;
  (region->last != nullptr ? region->last->next : region->first) = rt;
  region->last = rt;
  // A tool entered in several regions keeps a link to the entry added last.
  tool->regionEntry = rt;
  return rt;
}

RegionTool* FindRegionTool(const ClampRegion* region, const DrillTool* tool) {
  for (RegionTool* rt = region->first; rt != nullptr; rt = rt->next) {
    if (rt->tool == tool) return rt;
  }
  return nullptr;
}

void DeleteRegionTool(DrillJob& job, ClampRegion* region, RegionTool* rt) {
  // The list through next owns the holes; the path links only order them and need no freeing of
  // their own.
  while (JobHole* hole = rt->first) {
    rt->first = hole->next;
    delete hole;
  }
  (rt->prev != nullptr ? rt->prev->next : region->first) = rt->next;
  (rt->next != nullptr ? rt->next->prev : region->last) = rt->prev;
  // The tool may have been entered in another region since, so the link is cleared only if it
  // still points to this entry.
  if (rt->tool != nullptr && rt->tool->regionEntry == rt) rt->tool->regionEntry = nullptr;
  if (job.regionToolCursor == rt) {
    job.regionToolCursor = nullptr;
    // The hit and hole cursors point into the holes just freed, so they must go together with the
    // region tool cursor.
    job.hitCursor = job.holeCursor = nullptr;
  }
  delete rt;
}

namespace {

// Puts the hole at the tail of both the owning list and the path, so the drilling order is the
// order of adding until the path links are changed.
void AppendToLists(RegionTool* rt, JobHole* hole) {
  hole->next = nullptr;
  hole->prev = rt->last;
  (rt->last != nullptr ? rt->last->next : rt->first) = hole;
  rt->last = hole;
  hole->pathNext = nullptr;
  hole->pathPrev = rt->pathTail;
  (rt->pathTail != nullptr ? rt->pathTail->pathNext : rt->pathHead) = hole;
  rt->pathTail = hole;
  ++rt->holeCount;
}

}  // namespace

// The region tool must already have its tool, whose hole count rises along with those of the
// region tool and the job.
JobHole* AddJobHole(DrillJob& job, RegionTool* rt, Point position, const Element* set, const Element* source) {
  auto* hole = new JobHole;
  hole->position = position;
  hole->set = set;
  hole->source = source;
  AppendToLists(rt, hole);
  WidenBox(job.lowerLeft, job.upperRight, position);
  ++job.holeCount;
  ++rt->tool->holeCount;
  return hole;
}

JobHole* FindJobHoleNear(const RegionTool* rt, Point position) {
  for (JobHole* hole = rt->first; hole != nullptr; hole = hole->next) {
    if (IsSameHolePlace(hole->position, position)) return hole;
  }
  return nullptr;
}

// Only the counts of the two region tools change; those of the tool and the job stay, which fits a
// move between regions under the same tool. The hole ends up last in the target's list and path.
void MoveJobHole(RegionTool* from, JobHole* hole, RegionTool* to) {
  (hole->prev != nullptr ? hole->prev->next : from->first) = hole->next;
  (hole->next != nullptr ? hole->next->prev : from->last) = hole->prev;
  // The old path would keep a hole that is no longer in the list.
  if (hole->pathPrev != nullptr || from->pathHead == hole) {
    (hole->pathPrev != nullptr ? hole->pathPrev->pathNext : from->pathHead) = hole->pathNext;
    (hole->pathNext != nullptr ? hole->pathNext->pathPrev : from->pathTail) = hole->pathPrev;
  }
  --from->holeCount;
  AppendToLists(to, hole);
}

// First lists the tools the hole needs, then finds or makes each one and places the hole under it.
// A through hole tapped at 12 with a tapDrill of 10.2 and a countersink needs a bore of 10.2, the
// countersink and a tap of 12: three needs, as many as the array holds.
int AddHoleToJob(DrillJob& job, const Element* set, const Element* hole, double tapDrill) {
  const HoleSetParams& p = set->set.params;
  struct Need {
    int type;
    double size1, size2, angle, corner;
  };
  Need needs[3];
  int count = 0;
  // A slot or rectangle looks the same after half a turn, so the angle is reduced: a slot at 190
  // degrees shares the tool of one at 10.
  const double angle = NormaliseAngle180(hole->setElem.angle);
  switch (p.holeKind) {
    case kRoundHole:
      if (p.hole.round.markOnly != 0) {
        // With every value 0, all mark-only holes of the job share one tool.
        needs[count++] = {kMarkTool, 0, 0, 0, 0};
      } else {
        // The bore first, to its blind depth (size 2; 0 through); then the
        // countersink at its mouth and the thread cut in it. A thread's
        // bore is its tap drill.
        const double depth = p.hole.round.depth > 0 ? p.hole.round.depth : 0.0;
        const bool tapped = p.hole.round.tapped != 0;
        const double bore = tapped && tapDrill > 0 ? tapDrill : p.hole.round.diameter;
        needs[count++] = {kHoleTool, bore, depth, 0, 0};
        if (p.hole.round.countersink != 0) {
          needs[count++] = {kCSinkTool, p.hole.round.countersinkDiameter, p.hole.round.countersinkDepth, 0, 0};
        }
        if (tapped) {
          needs[count++] = {kTapTool, p.hole.round.diameter, depth, 0, 0};
        }
      }
      break;
    case kSlotHole:
      needs[count++] = {kSlotTool, p.hole.slot.centreDistance, p.hole.slot.width, angle, 0};
      break;
    case kRectangleHole: {
      const auto& r = p.hole.rectangle;
      if (r.cornerType == kSquareCorner) {
        needs[count++] = {kRectTool, r.length, r.height, angle, 0};
      } else if (r.cornerType == kRadiusCorner) {
        needs[count++] = {kFRectTool, r.length, r.height, angle, r.cornerSize};
      } else if (r.cornerType == kChamferCorner) {
        needs[count++] = {kCRectTool, r.length, r.height, angle, r.cornerSize};
      }
      break;
    }
    default:
      return 0;
  }
  for (int i = 0; i < count; ++i) {
    const Need& n = needs[i];
    // The tool is made before the search because FindEqualTool compares whole tools. If an equal
    // one exists, the new one is removed and the count stepped back: with 3 tools the trial is
    // number 4, and the next tool that stays is number 4 again, so the numbers have no gap.
    DrillTool* tool = CreateDrillTool(job, n.type, n.size1, n.size2, n.angle, n.corner);
    if (DrillTool* same = FindEqualTool(job, tool)) {
      DeleteDrillTool(job, tool);
      --job.toolCount;
      tool = same;
    }
    // Holes go to the region with the lowest start. In a job without regions that is a base region
    // from 0 to 0, made here on first need.
    ClampRegion* region = job.firstRegion != nullptr ? job.firstRegion : CreateClampRegion(job, 0, 0, 1);
    RegionTool* rt = FindRegionTool(region, tool);
    if (rt == nullptr) rt = AddRegionTool(region, tool);
    // A hole this tool already drills at that place is drilled once.
    if (FindJobHoleNear(rt, hole->setElem.position) == nullptr) AddJobHole(job, rt, hole->setElem.position, set, hole);
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Cursors

int ResetJobCursors(DrillJob& job) {
  job.orderedCursor = nullptr;
  job.regionCursor = nullptr;
  job.regionToolCursor = nullptr;
  job.hitCursor = nullptr;
  job.holeCursor = nullptr;
  job.holeCursorStarted = false;
  return job.firstOrdered != nullptr ? 1 : 0;
}

// A null cursor means before the first, so a further call after the one that returned 0 starts
// again at the first tool. Callers must stop at the first 0.
int NextOrderedTool(DrillJob& job, DrillTool** tool) {
  job.orderedCursor = job.orderedCursor == nullptr ? job.firstOrdered : job.orderedCursor->orderedNext;
  if (tool != nullptr) *tool = job.orderedCursor;
  return job.orderedCursor != nullptr ? 1 : 0;
}

int NextClampRegion(DrillJob& job, ClampRegion** region) {
  job.regionCursor = job.regionCursor == nullptr ? job.firstRegion : job.regionCursor->next;
  job.regionToolCursor = nullptr;
  job.hitCursor = job.holeCursor = nullptr;
  job.holeCursorStarted = false;
  if (region != nullptr) *region = job.regionCursor;
  return job.regionCursor != nullptr ? 1 : 0;
}

// Works within the region NextClampRegion last gave; before that call, or after it ran out, there
// is nothing to walk.
int NextRegionTool(DrillJob& job, RegionTool** regionTool) {
  if (job.regionCursor == nullptr) {
    if (regionTool != nullptr) *regionTool = nullptr;
    return 0;
  }
  job.regionToolCursor = job.regionToolCursor == nullptr ? job.regionCursor->first : job.regionToolCursor->next;
  job.hitCursor = job.holeCursor = nullptr;
  job.holeCursorStarted = false;
  if (regionTool != nullptr) *regionTool = job.regionToolCursor;
  return job.regionToolCursor != nullptr ? 1 : 0;
}

// Goes by the region tool cursor, not by the ordered list, so NextOrderedTool has no effect on it.
int CurrentTool(const DrillJob& job, DrillTool** tool) {
  DrillTool* t = job.regionToolCursor != nullptr ? job.regionToolCursor->tool : nullptr;
  if (tool != nullptr) *tool = t;
  return t != nullptr ? 1 : 0;
}

// Follows the drilling path but passes over holes marked as slaves, so these never start a hit.
// The further holes of a hit come from NextHoleInHit, along nextInHit.
int NextHit(DrillJob& job) {
  if (job.regionToolCursor == nullptr) return 0;
  JobHole* h = job.hitCursor == nullptr ? job.regionToolCursor->pathHead : job.hitCursor->pathNext;
  while (h != nullptr && h->slave != 0) h = h->pathNext;
  job.hitCursor = h;
  job.holeCursor = nullptr;
  job.holeCursorStarted = false;
  return h != nullptr ? 1 : 0;
}

int NextHoleInHit(DrillJob& job, double* x, double* y, int* spindle) {
  if (job.hitCursor == nullptr) return 0;
  // The flag tells a hit not yet begun from one used up, as the cursor is null in both cases.
  // Without it, a call after the last hole would begin the hit again instead of returning 0.
  if (!job.holeCursorStarted) {
    job.holeCursor = job.hitCursor;
    job.holeCursorStarted = true;
  } else if (job.holeCursor != nullptr) {
    job.holeCursor = job.holeCursor->nextInHit;
  }
  JobHole* h = job.holeCursor;
  if (h == nullptr) return 0;
  if (x != nullptr) *x = h->position.x;
  if (y != nullptr) *y = h->position.y;
  if (spindle != nullptr) *spindle = h->spindle;
  return 1;
}

JobHole* CurrentHole(const DrillJob& job) { return job.holeCursor; }

}  // namespace korv
