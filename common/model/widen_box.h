// Widening a bounding box (kept from its lower-left to its upper-right
// corner) to take in a point or another box. A box gathered from nothing
// starts as the empty box (common/model/empty_box.h).
#pragma once

#include <algorithm>

#include "common/model/point.h"

namespace korv {

inline void WidenBox(Point& lowerLeft, Point& upperRight, const Point& p) {
  lowerLeft.x = std::min(lowerLeft.x, p.x);
  lowerLeft.y = std::min(lowerLeft.y, p.y);
  upperRight.x = std::max(upperRight.x, p.x);
  upperRight.y = std::max(upperRight.y, p.y);
}

// Each edge on its own: a box wider on one side only moves that edge.
inline void WidenBox(Point& lowerLeft, Point& upperRight, const Point& low, const Point& high) {
  lowerLeft.x = std::min(lowerLeft.x, low.x);
  lowerLeft.y = std::min(lowerLeft.y, low.y);
  upperRight.x = std::max(upperRight.x, high.x);
  upperRight.y = std::max(upperRight.y, high.y);
}

}  // namespace korv
