// Adaptive stations on a circle for the transformer fans and strips: a
// walk from a start angle to an end angle (degrees) whose steps follow the
// curvature of the curves the stations develop into, so that every chord
// of the flat pattern stays within the Accuracy of the developed curve.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "common/model/point.h"

namespace korv {

struct CircleWalk {
  double from = 0;      // degrees
  double to = 0;        // degrees; below `from` walks backwards
  double diameter = 0;  // of the circle stepped: pi*D/360 of arc per degree
  double accuracy = 0;  // 0: every step is one degree
  int firstSteps = 3;   // whole-degree steps before the step adapts
};

// The developed points of a station, one per curve the walk moves (the
// first curve sets the step), laid from the last accepted station.
using StationDevelop = std::function<std::vector<Point>(double angle)>;
// The station at `angle` is taken: the caller lays it for good.
using StationAccept = std::function<void(double angle)>;
// A point of curve `curve` becomes the end of the outline's next edge.
using StationEmit = std::function<void(std::size_t curve, const Point& point)>;

// Walks the stations; `start` holds each curve's developed point at
// `from`, which is already on the outline. The first two segments of each
// curve are joined into one when the circle through their three points
// keeps them and the joined chord within the Accuracy; every later
// station ends one edge. Returns the accepted angles, the start excluded, the last one
// exactly `to`.
std::vector<double> WalkCircleStations(const CircleWalk& walk, const std::vector<Point>& start,
                                       const StationDevelop& develop, const StationAccept& accept,
                                       const StationEmit& emit);

}  // namespace korv
