#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/model/tolerances.h"
#include "design/shapes/circle_stations.h"
#include "design/shapes/layout_helpers.h"

namespace korv {
namespace {

// An involute of a circle of radius 2 walked by arc length: pi*D/360 mm
// per degree of a 100 mm circle, defined from -100 degrees on. Its radius
// of curvature grows along the walk (about 6 mm at -90, 26 mm at 90).
constexpr double kDiameter = 100;
Point Involute(double angle) {
  double s = PI * kDiameter / 360.0 * (angle + 100.0);
  double t = std::sqrt(s);  // s = c*t*t/2 with c = 2
  return {2 * (std::cos(t) + t * std::sin(t)), 2 * (std::sin(t) - t * std::cos(t))};
}

struct Walked {
  std::vector<double> angles;    // accepted stations
  std::vector<double> outlined;  // the angles of the outline's points, the start first
};

Walked Walk(double from, double to, double accuracy, int firstSteps, Point (*curve)(double)) {
  CircleWalk walk;
  walk.from = from;
  walk.to = to;
  walk.diameter = kDiameter;
  walk.accuracy = accuracy;
  walk.firstSteps = firstSteps;
  Walked w;
  w.outlined.push_back(from);
  std::vector<std::pair<double, Point>> taken;
  auto develop = [&](double angle) { return std::vector<Point>{curve(angle)}; };
  auto accept = [&](double angle) { taken.push_back({angle, curve(angle)}); };
  auto emit = [&](std::size_t curveIndex, const Point& p) {
    EXPECT_EQ(curveIndex, 0u);
    for (const auto& [angle, q] : taken) {
      if (q.x == p.x && q.y == p.y) {
        EXPECT_GT(std::fabs(angle - from), std::fabs(w.outlined.back() - from)) << "emitted in order";
        w.outlined.push_back(angle);
        return;
      }
    }
    ADD_FAILURE() << "an emitted point is no accepted station";
  };
  w.angles = WalkCircleStations(walk, {curve(from)}, develop, accept, emit);
  return w;
}

// The farthest the curve strays from the outline's chords.
double WorstChord(const Walked& w, Point (*curve)(double)) {
  double worst = 0;
  for (std::size_t i = 1; i < w.outlined.size(); ++i) {
    double a = w.outlined[i - 1], b = w.outlined[i];
    for (int k = 1; k < 200; ++k) {
      worst = std::max(worst, DistanceToSegment(curve(a + (b - a) * k / 200.0), curve(a), curve(b)));
    }
  }
  return worst;
}

TEST(CircleStations, AccuracyZeroStepsWholeDegreesToTheEnd) {
  struct Case {
    double from, to;
    std::size_t stations;
    double lastStep;
  };
  const Case cases[] = {
      {-90, 90, 180, 1},   // a conical face of the slot
      {90, 60, 30, 1},     // a stretch walked backwards
      {0, 10.5, 11, 0.5},  // the last step shortened to end on the end angle
      {0, 2, 2, 1},        // too short to join the first segments
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " to " << c.to);
    Walked w = Walk(c.from, c.to, 0, 3, Involute);
    ASSERT_EQ(w.angles.size(), c.stations);
    double previous = c.from;
    for (std::size_t i = 0; i + 1 < w.angles.size(); ++i) {
      EXPECT_DOUBLE_EQ(std::fabs(w.angles[i] - previous), 1.0) << i;
      previous = w.angles[i];
    }
    EXPECT_DOUBLE_EQ(std::fabs(w.angles.back() - previous), c.lastStep);
    EXPECT_EQ(w.angles.back(), c.to) << "the last station is the end angle itself";
    // The curve is nowhere straight, so every station is on the outline.
    EXPECT_EQ(w.outlined.size(), c.stations + 1);
  }
}

Point Straight(double angle) { return {3.0 * angle, 1.5 * angle}; }

TEST(CircleStations, AccuracyZeroJoinsOnlyStraightFirstSegments) {
  Walked w = Walk(0, 6, 0, 3, Straight);
  ASSERT_EQ(w.angles.size(), 6u);
  // The first two segments become one; every later station ends an edge.
  EXPECT_EQ(w.outlined, (std::vector<double>{0, 2, 3, 4, 5, 6}));
}

TEST(CircleStations, ChordsStayWithinAccuracyAndStepsGrowWhereTheCurveIsFlat) {
  struct Case {
    double from, to;
    int firstSteps;
  };
  // Forwards the curve flattens, backwards it tightens as the walk goes.
  for (const Case& c : {Case{-90, 90, 3}, Case{90, -90, 2}}) {
    for (double accuracy : {0.1, 0.02}) {
      SCOPED_TRACE(::testing::Message() << c.from << " to " << c.to << " accuracy " << accuracy);
      Walked w = Walk(c.from, c.to, accuracy, c.firstSteps, Involute);
      ASSERT_GE(w.angles.size(), 8u);
      EXPECT_EQ(w.angles.back(), c.to);
      for (std::size_t i = 0; i < static_cast<std::size_t>(c.firstSteps); ++i) {
        double before = i == 0 ? c.from : w.angles[i - 1];
        EXPECT_DOUBLE_EQ(std::fabs(w.angles[i] - before), 1.0) << "first steps";
      }
      // Walking into a tightening curve each predicted step is a little
      // long and gets halved, so only the forward walk saves stations.
      if (c.from < c.to) {
        EXPECT_LT(w.angles.size(), accuracy > 0.05 ? 70u : 130u) << "fewer than whole degrees";
      }
      EXPECT_LE(WorstChord(w, Involute), accuracy * 1.001);
      // The mean step over the flattest 40 degrees against the tightest 40
      // (the whole-degree start and the shortened end left out).
      double tight = 0, flat = 0;
      int tightCount = 0, flatCount = 0;
      for (std::size_t i = static_cast<std::size_t>(c.firstSteps) + 1; i + 1 < w.angles.size(); ++i) {
        double step = std::fabs(w.angles[i] - w.angles[i - 1]);
        double middle = (w.angles[i] + w.angles[i - 1]) / 2;
        if (middle < -50) tight += step, ++tightCount;
        if (middle > 50) flat += step, ++flatCount;
      }
      ASSERT_GT(tightCount, 0);
      ASSERT_GT(flatCount, 0);
      EXPECT_GT(flat / flatCount, 1.5 * tight / tightCount);
    }
  }
}

}  // namespace
}  // namespace korv
