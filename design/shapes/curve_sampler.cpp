#include "design/shapes/curve_sampler.h"

#include <algorithm>
#include <cmath>

#include "design/shapes/layout_helpers.h"

namespace korv {

namespace {

constexpr int kInteriorChecks = 8;
constexpr double kLargestStep = 30.0;
constexpr double kStepAfterLargest = 15.0;

// The true curve between two stations stays within the accuracy of their
// chord.
bool ChordFollowsCurve(const std::function<Point(double)>& station, double phiA, const Point& a, double phiB,
                       const Point& b, double accuracy) {
  for (int k = 1; k < kInteriorChecks; ++k) {
    double phi = phiA + (phiB - phiA) * k / kInteriorChecks;
    if (DistanceToSegment(station(phi), a, b) > accuracy) return false;
  }
  return true;
}

// The step whose chord, on the circle through the last three stations,
// just reaches the accuracy, in degrees of the walk.
double PredictStep(const SampledEdge& edge, double accuracy, double previousStep) {
  std::size_t n = edge.points.size();
  if (n < 3) return 1.0;
  const Point& p0 = edge.points[n - 3];
  const Point& p1 = edge.points[n - 2];
  const Point& p2 = edge.points[n - 1];
  double r = CircleRadiusThroughPoints(p0, p1, p2);
  if (!(r > 0) || !std::isfinite(r)) {
    // A straight run: walk on with a longer step.
    return std::min(previousStep * 2.0, kLargestStep);
  }
  double turn = 2.0 * ClampedAcos((r - accuracy) / r);
  double arc = turn * r;
  double lastPhiStep = edge.phis[n - 1] - edge.phis[n - 2];
  double lastLength = Hypot2(p2.x - p1.x, p2.y - p1.y);
  if (!(lastLength > 0) || !(lastPhiStep > 0)) return 1.0;
  double step = arc * lastPhiStep / lastLength;
  if (!std::isfinite(step) || step <= 0) return 1.0;
  if (step > kLargestStep) return kStepAfterLargest;
  return step;
}

}  // namespace

SampledEdge AdaptiveCurveSampler(SamplerVariant variant, double sweep, double accuracy,
                                const std::function<Point(double phi)>& station,
                                const std::function<void(double phi, const Point& point)>& accepted) {
  SampledEdge edge;
  if (!std::isfinite(sweep) || sweep < 0) sweep = 0;
  if (!std::isfinite(accuracy) || accuracy < 0) accuracy = 0;
  auto take = [&](double phi, const Point& p) {
    edge.points.push_back(p);
    edge.phis.push_back(phi);
    if (accepted) accepted(phi, p);
  };
  take(0.0, station(0.0));
  // The window is filled at whole degrees before any step is predicted.
  std::size_t window = variant == SamplerVariant::Cone ? 2 : 3;
  double phi = 0.0;
  double step = 1.0;
  while (phi < sweep) {
    double candidate = std::min(phi + step, sweep);
    Point p = station(candidate);
    if (accuracy != 0.0 && step > kSamplerStepFloor) {
      const Point& last = edge.points.back();
      bool ok = ChordFollowsCurve(station, phi, last, candidate, p, accuracy);
      if (ok && edge.points.size() >= window) {
        double r = CircleRadiusThroughPoints(edge.points[edge.points.size() - 2], last, p);
        if (r > 0 && std::isfinite(r)) ok = ChordWithinAccuracy(r, last, p, accuracy);
      }
      if (!ok) {
        step /= 2.0;
        continue;
      }
    }
    take(candidate, p);
    double taken = candidate - phi;
    phi = candidate;
    if (accuracy == 0.0 || edge.points.size() < window) {
      step = 1.0;
    } else {
      step = PredictStep(edge, accuracy, taken);
    }
  }
  // The first window becomes one chord when that chord follows the curve.
  if (accuracy > 0 && edge.points.size() >= 3) {
    const Point& w0 = edge.points[0];
    const Point& w2 = edge.points[2];
    double r = CircleRadiusThroughPoints(w0, edge.points[1], w2);
    // The line drawn is the chord W0-W2, so that chord is the one tested.
    bool circleOk = r == 0 || ChordWithinAccuracy(r, w0, w2, accuracy);
    // Cone stations may depend on the walk so far; there the circle alone
    // decides, as it does for the first window of every edge.
    bool followsOk =
        variant == SamplerVariant::Cone || ChordFollowsCurve(station, edge.phis[0], w0, edge.phis[2], w2, accuracy);
    if (circleOk && followsOk) {
      edge.points.erase(edge.points.begin() + 1);
      edge.phis.erase(edge.phis.begin() + 1);
    }
  }
  return edge;
}

}  // namespace korv
