#include "design/shapes/point_list.h"

#include <gtest/gtest.h>

#include <cmath>

#include "design/shapes/frame3d.h"

namespace korv {
namespace {

TEST(PointList, AddsRemovesAndTakesSegments) {
  PointList list;
  list.AddPoint(0, 0);
  list.AddPoint(0, 0);
  EXPECT_EQ(list.Count(), 1) << "the same point twice keeps one node";
  Point a{}, b{};
  EXPECT_EQ(list.TakeSegment(a, b), 0);
  EXPECT_EQ(list.Count(), 1);
  list.AddPoint(1, 0);
  list.AddPoint(0, 0);
  EXPECT_EQ(list.Count(), 3) << "after a different point it gets a node";
  list.RemoveNode(nullptr);
  list.RemoveNode(list.Head()->next);
  EXPECT_EQ(list.Count(), 2);
  list.RemoveAll();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Head(), nullptr);
  EXPECT_EQ(list.Tail(), nullptr);

  // Collinear points within the tolerance: one segment first to last.
  list.SetTolerance(0.1);
  for (double x : {0.0, 1.0, 2.0}) list.AddPoint(x, 0);
  ASSERT_EQ(list.TakeSegment(a, b), 1);
  EXPECT_EQ(a, (Point{0, 0}));
  EXPECT_EQ(b, (Point{2, 0}));
  EXPECT_EQ(list.TakeSegment(a, b), 0);
  list.RemoveAll();

  // A bend beyond the tolerance ends the chord there; a point behind the
  // head stops it too.
  struct Case {
    std::vector<Point> points;
    std::vector<Point> ends;
  };
  const Case cases[] = {
      {{{0, 0}, {1, 0}, {2, 0}, {3, 1}}, {{2, 0}, {3, 1}}},
      {{{0, 0}, {1, 0.05}, {2, 0}}, {{2, 0}}},
      {{{0, 0}, {-1, 0}, {2, 0}}, {{-1, 0}, {2, 0}}},
  };
  for (const Case& c : cases) {
    for (const Point& p : c.points) list.AddPoint(p.x, p.y);
    std::vector<Point> ends;
    while (list.TakeSegment(a, b) == 1) ends.push_back(b);
    list.RemoveAll();
    EXPECT_EQ(ends, c.ends);
  }
}

TEST(Frame3D, RotationsAndDistances) {
  Frame3D identity = MakeFrame3D(0, 0, 0);
  Point3D p{1, 2, 3};
  Point3D q = RotatePoint(p, identity);
  EXPECT_EQ(q.x, 1);
  EXPECT_EQ(q.y, 2);
  EXPECT_EQ(q.z, 3);
  Circle3D flat{5, 6, 7, identity, 10};
  for (double t : {0.0, 1.0, 2.5}) {
    Point3D c = CirclePoint3D(flat, t);
    EXPECT_NEAR(c.z, 7, 1e-12);
    EXPECT_NEAR(Distance3D(c, {5, 6, 7}), 10, 1e-9);
  }
  // Z then Y then X: (1, 0, 0) turned 90 about Z lies on +y; turned 90
  // about X it then lies on +z.
  Point3D turned = RotatePoint({1, 0, 0}, MakeFrame3D(std::acos(-1.0) / 2, 0, std::acos(-1.0) / 2));
  EXPECT_NEAR(turned.x, 0, 1e-12);
  EXPECT_NEAR(turned.y, 0, 1e-12);
  EXPECT_NEAR(turned.z, 1, 1e-12);
  // A tilt about a centre keeps the centre and the distance from it.
  Point3D centre{10, 20, 30};
  Point3D point{13, 24, 30};
  RotatePointAboutCentre(point, MakeFrame3D(0.7, 0, 0), centre);
  EXPECT_NEAR(Distance3D(point, centre), 5, 1e-9);
  EXPECT_NEAR(point.x, 13, 1e-12);
  EXPECT_NEAR(Distance3D({0, 0, 0}, {3, 4, 12}), 13, 1e-12);
}

}  // namespace
}  // namespace korv
