#pragma once
// What a machine class shows on the verify display after it has written a
// block: the move just made (the current point already advanced), a punch
// mark, the loop label. One seam, so the classes need not know how the
// display draws.
#include "common/model/point.h"

namespace korv {

class NestPostProcessor;

// A straight move of (dx, dy) that ended at the current point.
void VerifyLine(NestPostProcessor& pp, double dx, double dy);
// A circular move of (dx, dy) that ended at the current point, its centre
// (i, j) from its start.
void VerifyArc(NestPostProcessor& pp, double dx, double dy, double i, double j, int direction);
void VerifyPunch(NestPostProcessor& pp, const Point& at);
void VerifyLoopLabel(NestPostProcessor& pp);

}  // namespace korv
