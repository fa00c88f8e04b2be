#include "design/shapes/circle_stations.h"

#include <cmath>

#include "common/model/tolerances.h"
#include "design/shapes/layout_helpers.h"

namespace korv {

namespace {

// A refused candidate halves the step down to this (degrees); a step this
// small is taken whatever the chord test says, so every walk ends.
constexpr double kSmallestStep = 1e-3;
// Stations inside a step the chord is held against.
constexpr int kInsideChecks = 8;

// The step (degrees) whose chord on a flat curve of radius rho just
// reaches the accuracy, walking `perDegree` of arc per degree.
double StepForRadius(double rho, double accuracy, double perDegree) {
  if (!(rho > 0) || !std::isfinite(rho) || !(perDegree > 0)) return 1.0;
  double step = 2.0 * ClampedAcos(1.0 - accuracy / rho) * rho / perDegree;
  return std::isfinite(step) && step > 0 ? step : 1.0;
}

}  // namespace

std::vector<double> WalkCircleStations(const CircleWalk& walk, const std::vector<Point>& start,
                                       const StationDevelop& develop, const StationAccept& accept,
                                       const StationEmit& emit) {
  std::vector<double> angles;
  double sweep = std::fabs(walk.to - walk.from);
  if (!std::isfinite(sweep)) return angles;
  double direction = walk.to >= walk.from ? 1.0 : -1.0;
  double accuracy = std::isfinite(walk.accuracy) && walk.accuracy > 0 ? walk.accuracy : 0.0;
  double perDegree = PI * walk.diameter / 360.0;
  std::size_t curves = start.size();
  // Each curve's accepted points, the start first; the last four are kept.
  std::vector<std::vector<Point>> window(curves);
  for (std::size_t c = 0; c < curves; ++c) window[c].push_back(start[c]);

  int taken = 0;  // stations accepted after the start
  double phi = 0.0;
  double step = 1.0;
  while (phi < sweep) {
    // A step that comes within rounding of the end angle ends on it.
    bool last = phi + step >= sweep - kRoundingTolerance;
    double candidate = last ? sweep : phi + step;
    double angle = last ? walk.to : walk.from + direction * candidate;
    std::vector<Point> p = develop(angle);
    if (p.size() < curves) p.resize(curves);
    // Once three points stand, each new segment is tested on the circle
    // through the last two accepted points and the candidate.
    if (accuracy > 0 && taken >= 2 && candidate - phi > kSmallestStep) {
      bool within = true;
      for (std::size_t c = 0; c < curves && within; ++c) {
        const std::vector<Point>& w = window[c];
        const Point& w1 = w[w.size() - 2];
        const Point& w2 = w.back();
        double r = CircleRadiusThroughPoints(w1, w2, p[c]);
        within = !(r > 0) || ChordWithinAccuracy(r, w2, p[c], accuracy);
      }
      // The circle through three points misses a curve that turns back
      // between them (an inflection on an oblique cone's pattern), so the
      // chord is also held against stations inside the step.
      for (int k = 1; k < kInsideChecks && within; ++k) {
        double inside = phi + (candidate - phi) * k / kInsideChecks;
        std::vector<Point> q = develop(walk.from + direction * inside);
        for (std::size_t c = 0; c < curves && c < q.size() && within; ++c) {
          within = DistanceToSegment(q[c], window[c].back(), p[c]) <= accuracy;
        }
      }
      if (!within) {
        step = (candidate - phi) / 2.0;
        continue;
      }
    }
    accept(angle);
    angles.push_back(angle);
    ++taken;
    for (std::size_t c = 0; c < curves; ++c) {
      std::vector<Point>& w = window[c];
      w.push_back(p[c]);
      if (taken == 3) {
        // The first two segments become one when the circle through their
        // three points keeps both chords within the Accuracy (with
        // Accuracy 0: only three points on one line). The chord drawn then
        // is the one from the first to the third point, so it is tested
        // as well: it strays four times as far as each half.
        double r = CircleRadiusThroughPoints(w[0], w[1], w[2]);
        bool join = ChordsWithinAccuracy(r, w[0], w[1], w[2], accuracy) && ChordWithinAccuracy(r, w[0], w[2], accuracy);
        if (!join) emit(c, w[1]);
        emit(c, w[2]);
      }
      if (taken >= 3) emit(c, w.back());
      if (w.size() > 4) w.erase(w.begin());
    }
    phi = candidate;
    if (accuracy == 0 || taken < walk.firstSteps || taken < 2 || curves == 0) {
      step = 1.0;
    } else {
      const std::vector<Point>& w = window[0];
      std::size_t n = w.size();
      step = StepForRadius(CircleRadiusThroughPoints(w[n - 3], w[n - 2], w[n - 1]), accuracy, perDegree);
    }
  }
  // A walk of fewer than three stations draws each of them.
  if (taken < 3) {
    for (std::size_t c = 0; c < curves; ++c) {
      for (std::size_t i = 1; i < window[c].size(); ++i) emit(c, window[c][i]);
    }
  }
  return angles;
}

}  // namespace korv
