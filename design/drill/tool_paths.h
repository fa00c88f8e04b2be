// Drilling path optimisation: the order in which the lead holes of one tool
// in one clamping region are drilled, and each tool's travel.
#pragma once

#include "design/drill/drill_job.h"

namespace korv {

// Level 0 "None" (and any level above 5) keeps the collected order; 1
// "Quickest" to 5 "Ultimate" build nearest-neighbour paths from the best
// start and improve them by moving single holes.
void OptimiseToolPaths(DrillJob& job, int level);

// The nearest-neighbour path of the region tool's lead holes, from `start`
// (or from the hole nearest `from` when none), ending at `end` when given.
// Returns its cost.
double BuildNearestNeighbourPath(RegionTool* regionTool, JobHole* start, Point from, const Point* end);

// Moves single holes of the path to cheaper places while one saves at least
// 0.0005 mm; `restart` begins the pass again after each move. Returns the
// new cost.
double ImprovePathByInsertion(RegionTool* regionTool, double cost, Point from, const Point* end, bool restart);

// Regions with more holes than this (slaves counted) are not tried from
// every start.
inline constexpr int kEveryStartLimit = 200;

}  // namespace korv
