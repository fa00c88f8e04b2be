#include "common/profile/plate_outline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace korv {
namespace {

OutlineEdge Line(Point from, Point to) { return {from, to}; }
OutlineEdge Arc(Point from, Point to, Point centre, double radius, int direction) {
  return {from, to, true, centre, radius, direction};
}

// The contour run the other way: each edge from its end to its start.
OutlineContour Reversed(OutlineContour contour) {
  std::reverse(contour.begin(), contour.end());
  for (OutlineEdge& e : contour) {
    std::swap(e.from, e.to);
    e.direction = -e.direction;
  }
  return contour;
}

// A 100 x 100 plate, counter-clockwise: its top right corner rounded by a
// radius of 20 (an arc bulging out of its chord), a half-round notch of
// radius 10 taken out of its bottom edge at x 50 (an arc bulging into the
// plate, run clockwise).
OutlineContour NotchedPlate() {
  return {
      Line({0, 0}, {40, 0}),
      Arc({40, 0}, {60, 0}, {50, 0}, 10, -1),
      Line({60, 0}, {100, 0}),
      Line({100, 0}, {100, 80}),
      Arc({100, 80}, {80, 100}, {80, 80}, 20, 1),
      Line({80, 100}, {0, 100}),
      Line({0, 100}, {0, 0}),
  };
}

TEST(PlateOutline, APointIsOnThePlateWhenItsEdgesHoldItWithinTheTolerance) {
  const double tolerance = 0.0005;
  const double corner = 80 + 20 * std::sqrt(0.5);  // the rounded corner's middle, x and y
  struct Case {
    const char* name;
    Point p;
    bool on;
  } cases[] = {
      {"inside", {20, 20}, true},
      {"beside the notch", {35, 5}, true},
      {"in the notch", {50, 5}, false},
      {"on the notch's arc", {50, 10}, true},
      {"just inside the notch beyond the tolerance", {50, 9.999}, false},
      {"between the rounded corner's chord and its arc", {93, 93}, true},
      {"on the rounded corner's arc", {corner, corner}, true},
      {"just outside the rounded corner", {corner + 0.001, corner + 0.001}, false},
      {"where the square's corner would be", {99, 99}, false},
      {"on the left edge", {0, 50}, true},
      {"off the left edge within the tolerance", {-0.0004, 50}, true},
      {"off the left edge beyond the tolerance", {-0.001, 50}, false},
      {"far off", {250, 50}, false},
  };
  for (const bool reversed : {false, true}) {
    PlateOutline outline;
    outline.SetOuter(reversed ? Reversed(NotchedPlate()) : NotchedPlate());
    for (const Case& c : cases) {
      EXPECT_EQ(outline.Holds(c.p, tolerance), c.on) << c.name << (reversed ? ", run clockwise" : "");
    }
  }
}

TEST(PlateOutline, AnOpeningIsTakenOutButItsEdgeStaysOnThePlate) {
  // A disc of radius 100 about (100, 100), two half circles, with a bore of
  // radius 30 drawn as a whole circle.
  PlateOutline outline;
  outline.SetOuter({Arc({100, 0}, {100, 200}, {100, 100}, 100, 1), Arc({100, 200}, {100, 0}, {100, 100}, 100, 1)});
  outline.AddOpening({Arc({130, 100}, {130, 100}, {100, 100}, 30, -1)});
  struct Case {
    const char* name;
    Point p;
    bool on;
  } cases[] = {
      {"on the bolt circle", {100, 170}, true},
      {"in the bore", {110, 100}, false},
      {"on the bore's edge", {70, 100}, true},
      {"off the disc, inside its box", {10, 10}, false},
      {"on the disc's rim", {0, 100}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(outline.Holds(c.p, 0.0005), c.on) << c.name;
  // The extents reach the arcs' quarters, not only their ends.
  EXPECT_NEAR(outline.LowerLeft().x, 0, 1e-9);
  EXPECT_NEAR(outline.LowerLeft().y, 0, 1e-9);
  EXPECT_NEAR(outline.UpperRight().x, 200, 1e-9);
  EXPECT_NEAR(outline.UpperRight().y, 200, 1e-9);
}

}  // namespace
}  // namespace korv
