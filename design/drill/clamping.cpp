/*
 * Sorts the holes of a drill job into strips along one axis and tells whether a hole keeps clear
 * of the clamps. AllocateClampingRegions moves each hole out of the single base region into the
 * strip its coordinate falls in, then deletes the emptied base. CheckClampInterference measures
 * across the strips, so it takes its axis from the region.
 */
#include "design/drill/clamping.h"

#include <cmath>

namespace korv {

int AllocateClampingRegions(DrillJob& job, double ix, double iy, int proportional) {
  if (job.firstRegion == nullptr || job.firstRegion != job.lastRegion) return 0;
  ix = std::fabs(ix);
  iy = std::fabs(iy);
  if (ix == 0 && iy == 0) return 1;
  const bool alongX = ix != 0;
  double increment = alongX ? ix : iy;
  if (proportional != 0) {
    // With 2500 to cover and an increment of 1000, k is 3 and the step becomes 833 + 1 = 834, so
    // three strips reach 2502 and cover the whole length.
    const double d = alongX ? job.upperRight.x - job.datum.x : job.upperRight.y - job.datum.y;
    const double k = std::trunc(d / increment) + 1;
    if (k > 0) increment = std::trunc(d / k) + 1;
  }
  job.clampStep = increment;

  ClampRegion* base = job.firstRegion;
  RegionTool* rt = base->first;
  while (rt != nullptr) {
    RegionTool* nextTool = rt->next;
    JobHole* hole = rt->first;
    while (hole != nullptr) {
      // Read before MoveJobHole, since the hole's link may afterwards lead through the target's
      // list.
      JobHole* nextHole = hole->next;
      const double c = alongX ? hole->position.x - job.datum.x : hole->position.y - job.datum.y;
      ClampRegion* region = FindClampRegion(job, c);
      if (region == nullptr) {
        double start = std::trunc(c / increment) * increment;
        // Truncation goes toward zero, so a negative c starts one strip lower: -250 with a step of
        // 1000 gives the strip -1000 to 0.
        if (c < 0) start -= increment;
        region = CreateClampRegion(job, start, start + increment, alongX ? 1 : 0);
      }
      RegionTool* target = FindRegionTool(region, rt->tool);
      if (target == nullptr) target = AddRegionTool(region, rt->tool);
      MoveJobHole(rt, hole, target);
      hole = nextHole;
    }
    rt = nextTool;
  }
  DeleteClampRegion(job, base);
  return 1;
}

double GetClampStep(const DrillJob& job) { return job.clampStep; }

namespace {

double HalfSize(const DrillTool* tool) {
  switch (tool->type) {
    case kHoleTool:
    case kCSinkTool:
    case kTapTool:
      return tool->size1 / 2;
    case kSlotTool:
      return (tool->size1 + tool->size2) / 2;
    case kRectTool:
    case kCRectTool:
    case kFRectTool:
      return std::sqrt(tool->size1 * tool->size1 + tool->size2 * tool->size2) / 2;
    default:
      return 0;
  }
}

}  // namespace

int CheckClampInterference(const DrillJob& job, double clampSize, const ClampRegion* region, const DrillTool* tool,
                           Point position) {
  if (clampSize <= 0) return 1;
  const double h = HalfSize(tool);
  const bool alongX = region == nullptr || region->alongX != 0;
  const double distance = alongX ? position.y - job.datum.y : position.x - job.datum.x;
  // A 22 mm hole 80 from the datum clears a clamp size of 60, as 80 - 11 = 69; at 70 it does not.
  return clampSize < distance - h ? 1 : 0;
}

int CheckClampInterference(const DrillJob& job, double clampSize) {
  const JobHole* hole = CurrentHole(job);
  if (hole == nullptr || job.regionToolCursor == nullptr) return 1;
  return CheckClampInterference(job, clampSize, job.regionCursor, job.regionToolCursor->tool, hole->position);
}

}  // namespace korv
