/*
 * Tests reflection about the y axis, which negates x and keeps y, at three levels: a placed
 * instance, a single profile or hole set, and a whole component definition. Reflecting an instance
 * changes its own orientation and leads, while reflecting a definition rewrites the geometry its
 * instances share. A second reflection has to undo the first.
 */
#include <gtest/gtest.h>

#include "common/instances/mirror.h"
#include "common/instances/reference_state.h"
#include "common/instances/refresh.h"
#include "common/model/tolerances.h"
#include "instance_fixtures.h"

namespace korv {
namespace {

using testing::AddContainer;
using testing::AddPlaced;
using testing::TestDocument;

TEST(MirrorTest, InstanceAngleAndLeadsReflect) {
  TestDocument doc;
  DesignDatabase& d = doc.design;
  testing::SampleComponent s = testing::MakeSampleComponent(d);
  Element* group = AppendElement(d, kGroupKind);
  AddContainer(d);
  Element* part = testing::Place(d, s.component);
  part->nestElem.mirror = 1;
  part->nestElem.angle = 0.5;
  part->nestElem.leadFlag = 1;
  part->nestElem.leadIn.pierce = {3, 4};
  part->nestElem.leadIn.side = 1;
  part->nestElem.leadOut.exit = {-2, 1};
  MirrorInstance(part);
  EXPECT_EQ(part->nestElem.mirror, -1);
  // Reflection turns an angle a into half a turn minus a. The expected 2.641592654 is 3.141592654
  // - 0.5, so half a turn is rounded to nine decimals here; full-precision pi would differ by
  // about 4e-10 and miss the 1e-12 tolerance.
  EXPECT_NEAR(part->nestElem.angle, 2.641592654, 1e-12);
  EXPECT_EQ(part->nestElem.leadIn.pierce, (Point{-3, 4}));
  EXPECT_EQ(part->nestElem.leadOut.exit, (Point{2, 1}));
  EXPECT_EQ(part->nestElem.leadIn.side, -1);
  MirrorInstance(part);
  EXPECT_EQ(part->nestElem.mirror, 1);
  EXPECT_NEAR(part->nestElem.angle, 0.5, 1e-12);
  EXPECT_EQ(part->nestElem.leadIn.pierce, (Point{3, 4}));

  // A group instance keeps its lead data; other kinds are left alone.
  Element* placedGroup = AddPlaced(d, group);
  placedGroup->nestElem.mirror = 1;
  placedGroup->nestElem.leadFlag = 1;
  placedGroup->nestElem.leadIn.pierce = {3, 4};
  MirrorInstance(placedGroup);
  EXPECT_EQ(placedGroup->nestElem.mirror, -1);
  EXPECT_EQ(placedGroup->nestElem.leadIn.pierce, (Point{3, 4}));
  MirrorInstance(s.line);
  EXPECT_EQ(s.line->line.end, (Point{20, 0}));
}

TEST(MirrorTest, DefinitionGeometryReflectsAboutItsYAxis) {
  TestDocument doc;
  DesignDatabase& d = doc.design;
  Element* line = testing::AddSegment(d, {1, 2}, {4, 6});
  Element* profile = testing::AddProfile(d, {line});
  profile->profile.first->pfElem.destination = {4, 6};
  // A single line encloses nothing; 50 is there to show the sign flip, since reflection reverses
  // the sense in which an outline runs.
  profile->profile.area = 50;
  const double sinBefore = line->line.sin;
  const double cosBefore = line->line.cos;
  MirrorProfileX(profile);
  EXPECT_EQ(line->line.start, (Point{-1, 2}));
  EXPECT_EQ(line->line.end, (Point{-4, 6}));
  // The direction from (1, 2) to (4, 6) is (3, 4) / 5, so cos goes from 0.6 to -0.6 while sin
  // stays 0.8. With d = cos * y - sin * x, d goes from 0.4 to -0.4.
  EXPECT_EQ(line->line.cos, -cosBefore);
  EXPECT_EQ(line->line.sin, sinBefore);
  EXPECT_EQ(profile->profile.area, -50);
  // The stored normal form still describes the mirrored line.
  EXPECT_NEAR(line->line.cos * line->line.start.y - line->line.sin * line->line.start.x,
              line->line.d, 1e-12);

  Element* set = AppendElement(d, kSetKind);
  Element* hole = testing::AddHole(d, set, 0, {7, 1});
  hole->setElem.angle = 30;
  MirrorHoleSetX(set);
  EXPECT_EQ(hole->setElem.position, (Point{-7, 1}));
  // Hole angles are in degrees, so the same rule reads 180 - 30 = 150.
  EXPECT_EQ(hole->setElem.angle, 150);
}

TEST(MirrorTest, MirroringTwiceIsTheIdentityOnAComponentWithLeadsAndHoles) {
  // Reference copies are kept outside the document, so they are dropped at both ends of the test
  // to keep them from reaching another one.
  ForgetReferenceState(nullptr);
  TestDocument doc;
  DesignDatabase& d = doc.design;
  testing::SampleComponent s = testing::MakeSampleComponent(d);
  AddContainer(d);
  Element* part = testing::Place(d, s.component);
  part->nestElem.mirror = -1;
  const LineData line = s.line->line;
  const CircleData arc = s.arc->circle;
  const ComponentElemData major = s.component->cmp.first->cmpElem;
  const double area = s.profile->profile.area;
  const Point upperRight = s.component->cmp.upperRight;
  const std::int8_t arcDirection = s.profile->profile.first->next->next->pfElem.direction;

  MirrorComponentDefinition(part);
  EXPECT_EQ(s.component->cmp.mirror, -1);
  EXPECT_EQ(s.line->line.end, (Point{-20, 0}));
  EXPECT_EQ(s.arc->circle.centre, (Point{-10, 10}));
  // The third profile element is the arc; its counter-clockwise run becomes clockwise in the
  // mirror, so its direction changes sign.
  EXPECT_EQ(s.profile->profile.first->next->next->pfElem.direction, -arcDirection);
  EXPECT_EQ(s.component->cmp.first->cmpElem.leadIn.pierce, (Point{-5, -3}));
  EXPECT_EQ(s.component->cmp.first->cmpElem.leadIn.side, -1);
  EXPECT_EQ(s.hole->setElem.angle, 150);
  EXPECT_NEAR(s.component->cmp.lowerLeft.x, -20, 1e-12);
  EXPECT_NEAR(s.component->cmp.upperRight.y, 20, 1e-12);

  // The instance still asks for mirror -1, yet this call brings the definition back to 1:
  // MirrorComponentDefinition flips the definition on both calls, and matching it to the instance
  // is the job of RefreshInstance.
  MirrorComponentDefinition(part);
  EXPECT_EQ(s.component->cmp.mirror, 1);
  EXPECT_NEAR(s.component->cmp.angle, 0, 1e-12);
  EXPECT_EQ(s.line->line.start, line.start);
  EXPECT_EQ(s.line->line.end, line.end);
  // Negating a double loses nothing, so d, cos and the area are compared exactly, while the
  // component's angle and box get a tolerance.
  EXPECT_EQ(s.line->line.d, line.d);
  EXPECT_EQ(s.line->line.cos, line.cos);
  EXPECT_EQ(s.arc->circle.centre, arc.centre);
  EXPECT_EQ(s.arc->circle.start, arc.start);
  EXPECT_EQ(s.profile->profile.first->next->next->pfElem.direction, arcDirection);
  EXPECT_EQ(s.component->cmp.first->cmpElem.leadIn.pierce, major.leadIn.pierce);
  EXPECT_EQ(s.component->cmp.first->cmpElem.leadOut.exit, major.leadOut.exit);
  EXPECT_EQ(s.component->cmp.first->cmpElem.leadIn.side, major.leadIn.side);
  EXPECT_EQ(s.hole->setElem.angle, 30);
  EXPECT_EQ(s.profile->profile.area, area);
  EXPECT_NEAR(s.component->cmp.upperRight.x, upperRight.x, 1e-12);

  // Through the refresh: a mirrored instance and back.
  RefreshInstance(part);
  EXPECT_EQ(s.component->cmp.mirror, -1);
  part->nestElem.mirror = 1;
  RefreshInstance(part);
  EXPECT_EQ(s.line->line.end, line.end);
  EXPECT_EQ(s.component->cmp.first->cmpElem.leadIn.pierce, major.leadIn.pierce);
  ForgetReferenceState(nullptr);
}

}  // namespace
}  // namespace korv
