#pragma once
// Straight cuts handed out one at a time (the skeleton cuts that divide the
// plate remnant): the cut sequence only needs to walk them again from the
// start.
#include "common/model/point.h"

namespace korv {

class CutSegmentSource {
 public:
  virtual ~CutSegmentSource() = default;
  // Starts the walk again at the first cut.
  virtual void Restart() = 0;
  // The next cut; false after the last.
  virtual bool Next(Point& start, Point& end) = 0;
};

}  // namespace korv
