#include <gtest/gtest.h>

#include <cmath>

#include "common/geom/trim.h"
#include "common/model/design_database.h"
#include "geom_fixtures.h"

namespace korv {
namespace {

using testing::Arc;
using testing::Endless;
using testing::Full;
using testing::Segment;

class TrimTest : public ::testing::Test {
 protected:
  void SetUp() override { ConstructDesign(d); }
  Element* Line(Point a, Point b, bool segment = true) {
    Element* e = AppendElement(d, kLineKind);
    e->line = segment ? Segment(a, b) : Endless(a, b);
    return e;
  }
  Element* Circle(CircleData c) {
    Element* e = AppendElement(d, kCircleKind);
    e->circle = c;
    return e;
  }
  DesignDatabase d;
};

TEST_F(TrimTest, RemoveStretchesOfLines) {
  Element* line = Line({0, 0}, {10, 0});
  Line({3, -1}, {3, 1});
  Line({7, -1}, {7, 1});
  int count = d.elementCount;
  EXPECT_EQ(TrimElement(nullptr, d, line, {5, 0.0001}), 1);
  EXPECT_EQ(d.elementCount, count + 1);
  Element* made = d.last;
  EXPECT_POINT_NEAR(made->line.start, 0, 0, 1e-12);
  EXPECT_POINT_NEAR(made->line.end, 3, 0, 1e-12);
  EXPECT_POINT_NEAR(line->line.start, 7, 0, 1e-12);
  EXPECT_POINT_NEAR(line->line.end, 10, 0, 1e-12);

  // Near the end of a segment crossed once: the end stretch goes.
  Element* once = Line({0, 20}, {10, 20});
  Line({7, 19}, {7, 21});
  testing::RecordingDrawSinkLite dc;
  EXPECT_EQ(TrimElement(&dc, d, once, {9, 20}), 1);
  EXPECT_POINT_NEAR(once->line.start, 0, 20, 1e-12);
  EXPECT_POINT_NEAR(once->line.end, 7, 20, 1e-12);
  EXPECT_EQ(dc.erased, 1);
  EXPECT_EQ(dc.drawn, 1);

  // A crossing exactly at a segment's end lies outside it: the trimmed
  // piece 7–10, picked again, no longer meets anything and is deleted.
  count = d.elementCount;
  EXPECT_EQ(TrimElement(nullptr, d, line, {9, 0}), 1);
  EXPECT_EQ(d.elementCount, count - 1);
}

TEST_F(TrimTest, SegmentsEndingOnTheLineCutItThere) {
  // T-junctions as an end or intersection snap makes them: one segment
  // starts on the line, the other ends on it.
  Element* line = Line({0, 0}, {10, 0});
  Line({3, 0}, {3, 5});
  Line({7, -5}, {7, 0});
  const int count = d.elementCount;
  EXPECT_EQ(TrimElement(nullptr, d, line, {5, 0}), 1);
  EXPECT_EQ(d.elementCount, count + 1) << "the line is split, not deleted";
  EXPECT_POINT_NEAR(d.last->line.start, 0, 0, 1e-12);
  EXPECT_POINT_NEAR(d.last->line.end, 3, 0, 1e-12);
  EXPECT_POINT_NEAR(line->line.start, 7, 0, 1e-12);
  EXPECT_POINT_NEAR(line->line.end, 10, 0, 1e-12);
}

TEST_F(TrimTest, DeleteOrRefuse) {
  Element* lone = Line({0, 0}, {10, 0});
  EXPECT_EQ(TrimElement(nullptr, d, lone, {5, 0}), 1);
  EXPECT_EQ(d.elementCount, 0);

  Element* used = Line({0, 0}, {10, 0});
  used->useCount = 1;
  EXPECT_EQ(TrimElement(nullptr, d, used, {5, 0}), 0);

  // One crossing with the pick before it on an endless line: nothing done.
  Element* endless = Line({0, 5}, {10, 5}, false);
  Line({20, 0}, {20, 10});
  EXPECT_EQ(TrimElement(nullptr, d, endless, {5, 5}), 0);

  // A full circle touched at one point only is deleted.
  Element* circle = Circle(Full({0, -20}, 5));
  Line({-10, -15}, {10, -15});
  int count = d.elementCount;
  EXPECT_EQ(TrimElement(nullptr, d, circle, {0, -25}), 1);
  EXPECT_EQ(d.elementCount, count - 1);

  // A pick at a circle's centre does nothing.
  Element* other = Circle(Full({50, 50}, 5));
  EXPECT_EQ(TrimElement(nullptr, d, other, {50, 50}), 0);
}

TEST_F(TrimTest, EndlessLineBecomesOutermostSegment) {
  Element* endless = Line({0, 0}, {1, 0}, false);
  for (double x : {-8.0, -3.0, 4.0, 9.0}) Line({x, -1}, {x, 1});
  EXPECT_EQ(TrimElement(nullptr, d, endless, {1, 0}), 1);
  EXPECT_NE(endless->line.segment, 0);
  EXPECT_POINT_NEAR(endless->line.start, -8, 0, 1e-12);
  EXPECT_POINT_NEAR(endless->line.end, 9, 0, 1e-12);
}

TEST_F(TrimTest, CirclesAndArcs) {
  // A full circle crossed by a line: the picked side goes, an arc remains.
  Element* circle = Circle(Full({0, 0}, 5));
  Line({-10, 3}, {10, 3});
  EXPECT_EQ(TrimElement(nullptr, d, circle, {0, 5}), 1);
  EXPECT_EQ(circle->circle.arc, 1);
  EXPECT_POINT_NEAR(circle->circle.start, -4, 3, 1e-9);  // counter-clockwise round the bottom
  EXPECT_POINT_NEAR(circle->circle.end, 4, 3, 1e-9);

  // The middle of an arc between two crossing lines: split into two arcs.
  DesignDatabase second;
  ConstructDesign(second);
  Element* arc = AppendElement(second, kCircleKind);
  arc->circle = Arc({0, 0}, 5, 0, 180);
  Element* l1 = AppendElement(second, kLineKind);
  l1->line = Segment({3, 0}, {3, 10});
  Element* l2 = AppendElement(second, kLineKind);
  l2->line = Segment({-3, 0}, {-3, 10});
  EXPECT_EQ(TrimElement(nullptr, second, arc, {0, 5}), 1);
  Element* piece = second.last;
  ASSERT_EQ(piece->kind, kCircleKind);
  EXPECT_POINT_NEAR(arc->circle.end, 3, 4, 1e-9);
  EXPECT_POINT_NEAR(piece->circle.start, -3, 4, 1e-9);
  EXPECT_POINT_NEAR(piece->circle.end, -5, 0, 1e-9);
}

TEST_F(TrimTest, CutAndKeepBetween) {
  Element* line = Line({0, 0}, {10, 0});
  struct Case {
    Point keep, cut;
    Point start, end;
  };
  const Case cuts[] = {
      {{2, 0}, {6, 0.1}, {0, 0}, {6, 0}},   // keep the start side
      {{8, 0}, {6, 0}, {6, 0}, {10, 0}},    // keep the end side
      {{8, 0}, {15, 0}, {0, 0}, {15, 0}},   // extend
  };
  for (const Case& c : cuts) {
    line->line = Segment({0, 0}, {10, 0});
    EXPECT_EQ(CutElementToPoint(line, c.keep, c.cut), 1);
    EXPECT_POINT_NEAR(line->line.start, c.start.x, c.start.y, 1e-12);
    EXPECT_POINT_NEAR(line->line.end, c.end.x, c.end.y, 1e-12);
  }
  EXPECT_EQ(CutElementToPoint(line, {3, 0}, {3, 0}), 1);
  EXPECT_EQ(line->line.segment, 0);

  // An arc cut outside itself grows at its nearer end.
  Element* arc = Circle(Arc({0, 0}, 5, 0, 90));
  EXPECT_EQ(CutElementToPoint(arc, {3, 4}, {-3, 4}), 1);
  EXPECT_POINT_NEAR(arc->circle.end, -3, 4, 1e-9);
  arc->circle = Arc({0, 0}, 5, 0, 90);
  EXPECT_EQ(CutElementToPoint(arc, {3, 4}, {4, -3}), 1);
  EXPECT_POINT_NEAR(arc->circle.start, 4, -3, 1e-9);
  // Inside the arc, the kept side decides which end moves.
  arc->circle = Arc({0, 0}, 5, 0, 90);
  EXPECT_EQ(CutElementToPoint(arc, {0.1, 5}, {4, 3}), 1);
  EXPECT_POINT_NEAR(arc->circle.start, 4, 3, 1e-9);
  EXPECT_EQ(CutElementToPoint(arc, {0, 0}, {0.0001, 0}), 0);  // the centre
  EXPECT_EQ(CutElementToPoint(arc, {0, 5}, {0, 5.0001}), 1);   // keep = cut: full circle
  EXPECT_EQ(arc->circle.arc, 0);
  EXPECT_EQ(arc->circle.start, arc->circle.end);

  Element* full = Circle(Full({0, 0}, 5));
  EXPECT_EQ(KeepElementBetween(full, {0, 5}, {5, 0}, {-5, 0.0}), 1);
  EXPECT_POINT_NEAR(full->circle.start, 5, 0, 1e-9);
  EXPECT_POINT_NEAR(full->circle.end, -5, 0, 1e-9);
  EXPECT_EQ(KeepElementBetween(full, {0, -5}, {5, 0}, {-5, 0.0}), 1);
  EXPECT_POINT_NEAR(full->circle.start, -5, 0, 1e-9);
  EXPECT_EQ(KeepElementBetween(full, {0, -5}, {5, 0}, {5, 0.0001}), -1);
  EXPECT_EQ(KeepElementBetween(full, {0, -5}, {0, 0}, {5, 0}), 0);
  Element* endless = Line({0, 0}, {1, 0}, false);
  EXPECT_EQ(KeepElementBetween(endless, {0, 0}, {-4, 1}, {6, -1}), 1);
  EXPECT_NE(endless->line.segment, 0);
  EXPECT_POINT_NEAR(endless->line.start, -4, 0, 1e-12);
  EXPECT_POINT_NEAR(endless->line.end, 6, 0, 1e-12);
}

}  // namespace
}  // namespace korv
