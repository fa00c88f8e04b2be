// Clamping regions: a plate longer than the machine's travel is drilled in
// strips, measured from the datum along X or Y, one clamping step apart.
#pragma once

#include "design/drill/drill_job.h"

namespace korv {

// Splits the job's single base region into strips; 1, or 0 when the job has
// not exactly one region. Negative increments count by their size; the
// clamping step is the increment of the strips' axis.
int AllocateClampingRegions(DrillJob& job, double incrementX, double incrementY, int proportional);
double GetClampStep(const DrillJob& job);

// 1 when a hole of `tool` at `position` in `region` is clear of clamps that
// reach `clampSize` into the plate from the datum edge; 0 when it may touch
// them. A clamp size not above 0 is always clear.
int CheckClampInterference(const DrillJob& job, double clampSize, const ClampRegion* region, const DrillTool* tool,
                           Point position);
// The same for the hole under the job's cursors.
int CheckClampInterference(const DrillJob& job, double clampSize);

}  // namespace korv
