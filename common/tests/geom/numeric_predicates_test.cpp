#include <gtest/gtest.h>

#include <cmath>

#include "common/geom/numeric.h"
#include "common/geom/predicates.h"
#include "common/model/design_database.h"
#include "geom_fixtures.h"

namespace korv {
namespace {

using testing::Arc;
using testing::Full;
using testing::Segment;

TEST(NumericTest, AnglesAndSweeps) {
  struct Case {
    const char* name;
    double got;
    double expected;
  };
  const Case cases[] = {
      {"normalise -0.1", NormaliseAngle(-0.1), 6.183185307},
      {"normalise 6.2830", NormaliseAngle(6.2830), 0.0},
      {"normalise 6.2825", NormaliseAngle(6.2825), 6.2825},
      {"normalise 7", NormaliseAngle(7.0), 7.0 - TWO_PI},
      {"normalise180 -30", NormaliseAngle180(-30.0), 150.0},
      {"sweep shorter ccw", SweepAngle(0, PI * 0.5, 0), PI / 2},
      {"sweep shorter cw", SweepAngle(0, PI * 1.5, 0), TWO_PI - NormaliseAngle(PI * 1.5)},
      {"sweep equal ccw", SweepAngle(1, 1, +1), 0.0},
      {"sweep equal cw", SweepAngle(1, 1, -1), TWO_PI},
      {"quadrant 0,0", QuadrantAtan(0, 0), -PI / 2},
      {"quadrant 0,1", QuadrantAtan(0, 1), PI / 2},
      {"atan2positive", Atan2Positive(0, -1), TWO_PI - PI / 2},
      {"direction", DirectionAngle({1, 1}, {0, 1}), PI},
      {"degrees 90", DegreesToRadians(90), 1.570796327},
      {"radians to degrees", RadiansToDegrees(DegreesToRadians(37.5)), 37.5},
      {"sector quarter", SectorArea(2, 0, PI / 2), PI / 2 * 2},
      {"major arc", static_cast<double>(IsMajorArc(1, 0, PI * 1.5)), 1.0},
      {"chord triangle", ChordTriangleArea(2, 0, PI / 2), 2.0},
      {"triangle area", TriangleArea({0, 0}, {4, 0}, {1, 3}), 6.0},
      {"triangle degenerate", TriangleArea({1, 1}, {1, 1}, {5, 5}), 0.0},
      {"line distance", PointLineDistance({3, 4}, {0, 0}, {10, 0}), 4.0},
      {"line distance none", PointLineDistance({3, 4}, {1, 1}, {1, 1}), -1.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.got, c.expected, 1e-9) << c.name;
  EXPECT_EQ(SignOf(-0.0), 0);
  EXPECT_EQ(SignOf(-2), -1);
  EXPECT_EQ(TurnDirection({0, 0}, {1, 0}, {0, 1}), 1);
  EXPECT_EQ(TurnDirection({0, 0}, {1, 0}, {0, -1}), -1);
  EXPECT_EQ(TurnDirection({0, 0}, {0, 0}, {0, 1}), 0);
  EXPECT_EQ(PI, 3.141592654);
  EXPECT_EQ(TWO_PI, 6.283185307);
}

TEST(NumericTest, PointsAndAPointElement) {
  Point out{};
  RotatePointAbout({10, 0}, out, {0, 0}, PI / 2);
  EXPECT_NEAR(out.x, 0, 1e-8);
  EXPECT_NEAR(out.y, 10, 1e-8);
  PerpendicularMidPoint(out, {0, 0}, {10, 0}, 2);
  EXPECT_NEAR(out.x, 5, 1e-12);
  EXPECT_NEAR(out.y, 2, 1e-12);
  PerpendicularMidPoint(out, {1, 1}, {1.0002, 1}, 2);  // coincident: the midpoint
  EXPECT_NEAR(out.x, 1.0001, 1e-12);
  EXPECT_EQ(out.y, 1.0);

  DesignDatabase d;
  ConstructDesign(d);
  Element* p = CreatePoint(d, {3, 4});
  EXPECT_EQ(p->kind, kPointKind);
  EXPECT_EQ(p->point.position, (Point{3, 4}));
  EXPECT_EQ(p->activeIndex, -1);
  EXPECT_EQ(d.first, p);
}

TEST(PredicatesTest, PointOnLineAndCircle) {
  EXPECT_EQ(PointsCoincide({0, 0}, {0.0005, 0.0005}, 0.0005), 1);
  EXPECT_EQ(PointsCoincide({0, 0}, {0.0006, 0}, 0.0005), 0);

  LineData line = Segment({0, 0}, {10, 0});
  struct Case {
    Point p;
    int code;
  };
  const Case lineCases[] = {{{0.0004, 0}, 1}, {{9.9996, 0}, 2}, {{5, 0}, 3},
                            {{10.0006, 0}, 0}, {{5, 0.0006}, 0}, {{-0.0004, 0.0004}, 1}};
  for (const Case& c : lineCases) EXPECT_EQ(PointOnLineTest(c.p, line, 0.0005), c.code) << c.p.x;
  line.segment = 0;
  EXPECT_EQ(PointOnLineTest({50, 0}, line, 0.0005), 3);

  CircleData upper = Arc({0, 0}, 10, 0, 180);
  // 0.0001 before the start of the arc, on the radius.
  double a = -0.0001 / 10;
  Point before{10 * std::cos(a), 10 * std::sin(a)};
  const Case arcCases[] = {{before, 1},    {{0, 10}, 3},  {{-10, 0.0001}, 2},
                           {{0, -10}, 0},  {{0, 0}, 5},   {{0, 9}, 0}};
  for (const Case& c : arcCases) {
    EXPECT_EQ(PointOnCircleTest(c.p, upper, 0.0005, true), c.code) << c.p.x << "," << c.p.y;
  }
  EXPECT_EQ(ArcSpanTest(before, upper, upper.start, upper.end, 1, 0.0005), 1);
  // Against its direction the span's counter-clockwise start is the end.
  EXPECT_EQ(ArcSpanTest({-10, 0}, upper, upper.end, upper.start, -1, 0.0005), 2);
  EXPECT_EQ(PointOnCircleTest({3, 3}, Full({0, 0}, std::sqrt(18.0)), 0.0005, false), 3);
  EXPECT_EQ(LineSpanTest({5, 0}, Segment({0, 0}, {10, 0}), {8, 0}, {2, 0}, 0.0005), 1);
  EXPECT_EQ(LineSpanTest({9, 0}, Segment({0, 0}, {10, 0}), {8, 0}, {2, 0}, 0.0005), 0);
  Point mid{};
  ArcMidPoint(Full({0, 0}, 10), {10, 0}, {-10, 0.0}, mid);
  EXPECT_NEAR(mid.x, 0, 1e-9);
  EXPECT_NEAR(mid.y, 10, 1e-9);
  ArcMidPoint(Full({0, 0}, 10), {0, 10}, {0, 10}, mid);
  EXPECT_EQ(mid, (Point{0, 10}));
  EXPECT_EQ(CircleInsideCircle(Full({0, 0}, 10), Full({1, 0}, 2)), 1);
  EXPECT_EQ(CircleInsideCircle(Full({0, 0}, 10), Full({9, 0}, 2)), 0);
}

TEST(PredicatesTest, ProjectSnapAndJoints) {
  Element line{};
  line.kind = kLineKind;
  line.line = Segment({0, 0}, {10, 0});
  Element circle{};
  circle.kind = kCircleKind;
  circle.circle = Arc({0, 0}, 5, 0, 90);

  Point p{4, 0.0003};
  EXPECT_EQ(ProjectPointOnElement(&line, p, 0.0005), 1);
  EXPECT_EQ(p, (Point{4, 0}));
  p = {4, 1};
  EXPECT_EQ(ProjectPointOnElement(&line, p, 0.0005), 0);
  EXPECT_EQ(ProjectPointOnElement(&line, p, -1), 1);
  p = {0, 0};
  EXPECT_EQ(ProjectPointOnElement(&circle, p, -1), 0);  // the centre has no projection
  p = {-20, 0};
  EXPECT_EQ(ProjectPointOnElement(&circle, p, -1), 1);  // the span is not tested
  EXPECT_NEAR(p.x, -5, 1e-12);

  p = {5, 0};
  EXPECT_EQ(SnapToLineEnd(&line, p, 0.0005, true), 2);  // a tie goes to the end
  EXPECT_EQ(p, (Point{10, 0}));
  p = {4, 0};
  EXPECT_EQ(SnapToLineEnd(&line, p, 0.0005, false), 3);
  EXPECT_EQ(p, (Point{4, 0}));
  p = {3, 4};
  EXPECT_EQ(SnapToArcEnd(&circle, p, 0.001, true), 2);
  p = {0, 0};
  EXPECT_EQ(SnapToArcEnd(&circle, p, 0.001, true), 0);

  // A line leaving (5, 0) along +y and an arc leaving it counter-clockwise.
  Element up{};
  up.kind = kLineKind;
  up.line = Segment({5, 0}, {5, 10});
  Element full{};
  full.kind = kCircleKind;
  full.circle = Full({0, 0}, 5);
  Element e1{};
  e1.kind = kProfileElemKind;
  e1.pfElem.base = &up;
  e1.pfElem.direction = 1;
  Element e2 = e1;
  e2.pfElem.base = &full;
  EXPECT_EQ(IsTangentJoint(&e1, &e2, {5, 0}), 1);
  e2.pfElem.direction = -1;
  EXPECT_EQ(IsTangentJoint(&e1, &e2, {5, 0}), 0);
  EXPECT_EQ(IsTangentJoint(&e1, &e1, {5, 0}), 0);  // two lines never

  // Span of a profile element: from the previous destination to its own.
  Element profile{};
  profile.kind = kProfileKind;
  Element a{};
  a.kind = kProfileElemKind;
  a.pfElem.base = &line;
  a.pfElem.destination = {2, 0};
  Element b = a;
  b.pfElem.destination = {8, 0};
  a.next = &b;
  b.prev = &a;
  profile.profile.first = &a;
  profile.profile.last = &b;
  EXPECT_EQ(ElementSpanTest({5, 0}, &b, &profile, 0.0005), 1);
  EXPECT_EQ(ElementSpanTest({9, 0}, &b, &profile, 0.0005), 0);
  profile.profile.flags = kProfileComplete;
  EXPECT_EQ(ElementSpanTest({5, 0}, &a, &profile, 0.0005), 1);  // closed: from the last's destination
  // Open: the first element runs from the profile's start point.
  profile.profile.flags = kProfileComplete | kProfileOpen;
  profile.profile.startPoint = {0, 0};
  EXPECT_EQ(ElementSpanTest({1, 0}, &a, &profile, 0.0005), 1);
  EXPECT_EQ(ElementSpanTest({5, 0}, &a, &profile, 0.0005), 0);
}

}  // namespace
}  // namespace korv
