/*
 * Checks the bounding boxes kept for design elements, working up from a single arc through
 * profiles and hole sets to components, groups and placed instances. The tests build elements in a
 * new TestDocument, run an update function and compare the corners with sizes worked out by hand.
 * The boxes are stored in the elements, so after changing an element a test runs an update again
 * before reading them.
 */
#include <gtest/gtest.h>

#include "common/annot_core/frame_services.h"
#include "common/instances/extents.h"
#include "common/instances/refresh.h"
#include "instance_fixtures.h"

namespace korv {
namespace {

using testing::AddCircle;
using testing::AddHole;
using testing::AddProfile;
using testing::TestDocument;

// One arc about the origin and the box it must produce. The points lie only roughly on the circle,
// (5, 0.5) being about 5.025 away, so the tangent points count as exactly 5.
struct ArcCase {
  const char* name;
  Point start;
  Point end;
  double radius;  // signed: positive counter-clockwise
  Point lowerLeft;
  Point upperRight;
};

TEST(ExtentsTest, GrowBoxByArcAddsTheAxisPointsTheArcPasses) {
  const ArcCase cases[] = {
      {"quarter, ends only", {5, 0.5}, {0.5, 5}, 5, {0.5, 0.5}, {5, 5}},
      {"three quarters the long way", {0.5, 5}, {5, 0.5}, 5, {-5, -5}, {5, 5}},
      {"nearly full, top left bottom", {5, 0.1}, {5, -0.1}, 5, {-5, -5}, {5, 5}},
      {"same quadrant, all the way round", {5, 0.2}, {5, 0.1}, 5, {-5, -5}, {5, 5}},
      {"clockwise quarter through the right", {0.5, 5}, {0.5, -5}, -5, {0.5, -5}, {5, 5}},
      {"clockwise short", {0.5, 5}, {5, 0.5}, -5, {0.5, 0.5}, {5, 5}},
  };
  // Counter-clockwise from (0.5, 5) to (5, 0.5) the arc passes 90, 180, 270 and 0 degrees, which
  // adds all four axis points and gives -5 to 5 both ways. With radius -5 the same two points pass
  // no axis, so the ends alone give 0.5 to 5.
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(c.name);
    Point ll = kEmptyBoxLowerLeft;
    Point ur = kEmptyBoxUpperRight;
    GrowBoxByArc({0, 0}, c.start, c.end, c.radius, ll, ur);
    EXPECT_NEAR(ll.x, c.lowerLeft.x, 1e-9);
    EXPECT_NEAR(ll.y, c.lowerLeft.y, 1e-9);
    EXPECT_NEAR(ur.x, c.upperRight.x, 1e-9);
    EXPECT_NEAR(ur.y, c.upperRight.y, 1e-9);
  }
}

TEST(ExtentsTest, ProfileBoxesFollowTheirArcsAndSingleCircles) {
  TestDocument doc;
  DesignDatabase& d = doc.design;
  // A one-element profile on a quarter arc takes the full circle's box.
  Element* arc = AddCircle(d, {0, 0}, 5);
  arc->circle.arc = 1;
  arc->circle.end = {0, 5};
  Element* single = AddProfile(d, {arc});
  single->profile.first->pfElem.destination = {0, 5};
  UpdateProfileExtents(single);
  EXPECT_EQ(single->profile.lowerLeft, (Point{-5, -5}));
  EXPECT_EQ(single->profile.upperRight, (Point{5, 5}));

  testing::SampleComponent s = testing::MakeSampleComponent(d);
  UpdateProfileExtents(s.profile);
  // The arc on top reaches y = 20 at x = 10.
  EXPECT_NEAR(s.profile->profile.lowerLeft.x, 0, 1e-12);
  EXPECT_NEAR(s.profile->profile.lowerLeft.y, 0, 1e-12);
  EXPECT_NEAR(s.profile->profile.upperRight.x, 20, 1e-12);
  EXPECT_NEAR(s.profile->profile.upperRight.y, 20, 1e-12);

  // An open profile starts from its start point.
  s.profile->profile.flags = kProfileComplete | kProfileOpen;
  // (-3, -4) lies outside the 0 to 20 box of the outline, so this lower left corner can come only
  // from the start point.
  s.profile->profile.startPoint = {-3, -4};
  UpdateProfileExtents(s.profile);
  EXPECT_EQ(s.profile->profile.lowerLeft, (Point{-3, -4}));
}

TEST(ExtentsTest, HoleBoxesByHoleType) {
  TestDocument doc;
  DesignDatabase& d = doc.design;
  struct HoleCase {
    const char* name;
    int holeKind;
    double angle;
    Point half;
  };
  // The slot's 20 is the distance between its end centres, so half its length is 20 / 2 + 10 / 2 =
  // 15, while the rectangle's 20 is the whole length and gives 10. At 90 degrees the long half
  // lies along y. The round hole's 45 degrees must change nothing.
  const HoleCase cases[] = {
      {"points", 0, 0, {0, 0}},
      {"round 6", 1, 45, {3, 3}},
      {"slot 20 x 10 at 90", 2, 90, {5, 15}},
      {"slot 20 x 10 at 0", 2, 0, {15, 5}},
      {"rectangle 20 x 10 at 90", 3, 90, {5, 10}},
  };
  for (const HoleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Element* set = AppendElement(d, kSetKind);
    set->set.params.holeKind = static_cast<std::int8_t>(c.holeKind);
    if (c.holeKind == 1) set->set.params.hole.round.diameter = 6.0f;
    if (c.holeKind == 2) {
      set->set.params.hole.slot.centreDistance = 20.0f;
      set->set.params.hole.slot.width = 10.0f;
    }
    if (c.holeKind == 3) {
      set->set.params.hole.rectangle.length = 20.0f;
      set->set.params.hole.rectangle.height = 10.0f;
    }
    Element* hole = AddHole(d, set, 0, {100, 50});
    hole->setElem.angle = c.angle;
    AddHole(d, set, 0, {0, 0});
    UpdateSetExtents(set);
    EXPECT_NEAR(hole->setElem.upperRight.x - 100, c.half.x, 1e-8);
    EXPECT_NEAR(hole->setElem.upperRight.y - 50, c.half.y, 1e-8);
    EXPECT_NEAR(hole->setElem.lowerLeft.x - 100, -c.half.x, 1e-8);
    EXPECT_NEAR(set->set.upperRight.x, 100 + c.half.x, 1e-8);
  }
}

TEST(ExtentsTest, ComponentAndGroupBoxes) {
  TestDocument doc;
  DesignDatabase& d = doc.design;
  testing::SampleComponent s = testing::MakeSampleComponent(d);
  EXPECT_NEAR(s.component->cmp.upperRight.y, 20, 1e-12);
  EXPECT_NEAR(s.component->cmp.lowerLeft.x, 0, 1e-12);

  // A group of one text and one move spans both.
  Element* group = AppendElement(d, kGroupKind);
  Element* text = AllocateElement(d, kTextKind);
  text->text = "AB";
  text->textData.position = {-10, 5};
  text->textData.height = 5;
  GetPlacedExtents(text);
  testing::AddGroupMember(group, text);
  Element* move = AllocateElement(d, kIcmKind);
  move->icm.start = {30, 40};
  move->icm.end = {35, -20};
  testing::AddGroupMember(group, move);
  GetGroupExtents(group);
  EXPECT_EQ(group->group.lowerLeft.x, -10);
  EXPECT_EQ(group->group.lowerLeft.y, -20);
  EXPECT_EQ(group->group.upperRight.x, 35);
  EXPECT_EQ(group->group.upperRight.y, 40);
  // A placed instance of the group takes the group's stored box as its
  // offsets, and a member that moved widens it on the next refresh.
  group->group.mirror = 1;  // held as made: not mirrored, angle 0
  Element* instance = AllocateElement(d, kNestElemKind);
  instance->nestElem.definition = group;
  instance->nestElem.mirror = 1;
  instance->nestElem.position = {1000, 500};
  RefreshInstance(instance);
  // Offsets are relative to the instance's position, so 1000 and 500 do not appear in them.
  EXPECT_EQ(instance->nestElem.lowerLeftOffset.x, -10);
  EXPECT_EQ(instance->nestElem.upperRightOffset.y, 40);
  move->icm.end = {80, -20};
  // The test does not call GetGroupExtents again: the call on the instance has to bring the
  // group's own box up to date as well, and both right edges go from 35 to 80.
  GetPlacedExtents(instance);
  EXPECT_EQ(group->group.upperRight.x, 80);
  EXPECT_EQ(instance->nestElem.upperRightOffset.x, 80);
  // The instance was allocated but never added to a container or group, so the test frees it
  // itself.
  FreeElementRecord(d, instance);
  // The headless layout makes "AB" 2 × 0.6 × 5 wide and 5 high.
  EXPECT_NEAR(text->textData.width, 6, 1e-9);
  EXPECT_NEAR(text->textData.bottomLeft.y, -5, 1e-9);
}

}  // namespace
}  // namespace korv
