// The openings of placed parts and the point tests they are measured with:
// which points lie inside a window of rounded corners, a ring's hole, a
// profile with an arc of three quarters; which parts lie in an opening.
#include "nest/edit/part_openings.h"

#include "nest/tests/edit/edit_fixture.h"
#include "nest/tests/edit/opening_parts.h"

namespace korv::testing {
namespace {

class PartOpeningsTest : public NestEditTest {};

struct PointCase {
  const char* name;
  Point p;
  bool inside;
};

TEST_F(PartOpeningsTest, PointsInsideTheFramesWindowOfRoundedCorners) {
  // The frame at the origin: its window from (60, 60) to (440, 340), its
  // corners arcs of radius 20 about (80, 80), (420, 80), (420, 320) and
  // (80, 320).
  const std::vector<PartSolid> frame = SolidsOf(Place(FrameComponent(design_), 0, 0));
  ASSERT_EQ(frame.size(), 1u);
  ASSERT_EQ(frame[0].openings.size(), 1u);
  ASSERT_TRUE(frame[0].closed);
  const Outline& window = frame[0].openings[0].edge;
  const std::vector<PointCase> cases = {
      {"the middle", {250, 200}, true},
      {"just inside the left side", {60.5, 200}, true},
      {"just outside the left side", {59.5, 200}, false},
      {"in the lower left corner cut off by its arc", {62, 62}, false},
      {"inside the lower left corner's arc", {66, 66}, true},
      {"in the upper right corner cut off by its arc", {439, 339}, false},
      {"level with where a side meets an arc", {250, 80}, true},
      {"level with where the right side meets its upper arc", {250, 320}, true},
      {"on the frame's material", {30, 200}, false},
      {"off the frame", {600, 200}, false},
  };
  for (const PointCase& c : cases) EXPECT_EQ(OutlineHolds(window, c.p), c.inside) << c.name;
  EXPECT_TRUE(OutlineHolds(frame[0].outline, {30, 200}));
  EXPECT_EQ(OpeningHolding(frame[0], {250, 200}), &frame[0].openings[0]);
  EXPECT_EQ(OpeningHolding(frame[0], {30, 200}), nullptr);
}

TEST_F(PartOpeningsTest, PointsInsideAnArcOfThreeQuarters) {
  // From the origin right to (100, 0), anticlockwise round to (0, -100)
  // and back up: the circle of radius 100 without its lower right quarter.
  Outline outline;
  AppendProfileOutline(Profile({0, 0}, {{{100, 0}}, {{0, -100}, true, {0, 0}}, {{0, 0}}}), {0, 0}, outline);
  const std::vector<PointCase> cases = {
      {"upper left", {-50, 50}, true},
      {"upper right", {50, 50}, true},
      {"lower left", {-10, -50}, true},
      {"the missing quarter", {10, -50}, false},
      {"beyond the arc", {-80, 80}, false},
      {"level with the centre, left", {-99, 0}, true},
  };
  for (const PointCase& c : cases) EXPECT_EQ(OutlineHolds(outline, c.p), c.inside) << c.name;
}

TEST_F(PartOpeningsTest, WhichPartsLieInTheRingsHole) {
  // The ring's hole of radius 200 about (1300, 800).
  const std::vector<PartSolid> ring = SolidsOf(Place(RingComponent(design_), 1000, 500));
  Element* disc = DiscComponent(design_);
  struct Case {
    const char* name;
    Point at;
    bool inOpening;
  };
  const std::vector<Case> cases = {
      {"centred in the hole", {1225, 725}, true},
      {"over the hole's edge", {1425, 725}, true},
      {"beside the ring", {1700, 725}, false},
      {"below the ring", {1225, 300}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(LiesInOpeningOf(SolidsOf(Place(disc, c.at.x, c.at.y)), ring), c.inOpening) << c.name;
  const std::vector<PartSolid> square = SolidsOf(Place(Rectangle(30, 30, "square.cmp"), 1285, 1035));
  EXPECT_FALSE(LiesInOpeningOf(square, ring)) << "on the ring's material";
  EXPECT_FALSE(LiesInOpeningOf(ring, square));
  // A disc as large as the hole lies along its edge: no point of it is off
  // the hole's edge.
  const std::vector<PartSolid> plug = SolidsOf(Place(DiscComponent(design_, "plug.cmp", 400), 1100, 600));
  Point point;
  EXPECT_FALSE(PointOffEdges(plug[0].outline, ring[0], point));
  EXPECT_FALSE(LiesInOpeningOf(plug, ring));
}

TEST_F(PartOpeningsTest, DistancesToLinesAndArcs) {
  const OutlinePiece line{false, false, {0, 0}, {100, 0}};
  EXPECT_NEAR(DistanceToPiece(line, {50, 7}), 7, 1e-9);
  EXPECT_NEAR(DistanceToPiece(line, {-3, 4}), 5, 1e-9) << "beyond an end: to the end";
  // A quarter from (10, 0) to (0, 10) about the origin.
  const OutlinePiece arc{true, false, {10, 0}, {0, 10}, {0, 0}, 10};
  EXPECT_NEAR(DistanceToPiece(arc, {3, 4}), 5, 1e-9);
  EXPECT_NEAR(DistanceToPiece(arc, {0, -13}), std::hypot(10, 13), 1e-9) << "off the arc: to its nearer end";
  const Point middle = MiddleOf(arc);
  EXPECT_NEAR(middle.x, 10 / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(middle.y, 10 / std::sqrt(2.0), 1e-9);
}

}  // namespace
}  // namespace korv::testing
