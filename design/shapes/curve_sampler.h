// The adaptive sampler of developed curves. A developed edge is a function
// of a walked angle (degrees from the edge's start); the sampler picks the
// stations so that no chord between two of them strays from the true curve
// by more than the Accuracy setting, and hands the stations back as the
// polyline the development draws.
#pragma once

#include <functional>
#include <vector>

#include "common/model/point.h"

namespace korv {

// Cylinder edges fill a window of three stations before the first line;
// cone edges two.
enum class SamplerVariant { RightCylinder, ObliqueCylinder, Cone };

// Smallest step (degrees) the sampler takes; a candidate at this step is
// accepted whatever the tests say, so any Accuracy ends.
inline constexpr double kSamplerStepFloor = 1e-3;

struct SampledEdge {
  std::vector<Point> points;  // the polyline, first to last station
  std::vector<double> phis;   // the walked angle of each point
};

// `station` gives the point at a walked angle in [0, sweep]; `accepted` is
// told of each station taken, in order (a development whose stations
// depend on the previous one keeps its state there). Accuracy 0 walks in
// whole degrees.
SampledEdge AdaptiveCurveSampler(SamplerVariant variant, double sweep, double accuracy,
                                const std::function<Point(double phi)>& station,
                                const std::function<void(double phi, const Point& point)>& accepted = {});

}  // namespace korv
