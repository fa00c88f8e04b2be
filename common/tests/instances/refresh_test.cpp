/*
 * Tests how one shared definition serves instances with different orientations. RefreshInstance
 * mirrors and turns the definition's geometry to match the given instance, then stores the
 * resulting box in that instance, so the geometry shows whichever instance was refreshed last. To
 * avoid adding up rounding errors it works from a reference copy of the definition, which must be
 * dropped when the definition is freed and replaced when it is edited. These copies and the hook
 * pointer outlast a single test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "common/geom/numeric.h"
#include "common/instances/mirror.h"
#include "common/instances/reference_state.h"
#include "common/instances/refresh.h"
#include "instance_fixtures.h"

namespace korv {
namespace {

using testing::AddContainer;
using testing::AddGroupMember;
using testing::AddPlaced;
using testing::TestDocument;

// Stricter than a comparison of values: there is no tolerance, and 0.0 and -0.0 count as
// different.
bool SameBits(const Point& a, const Point& b) { return std::memcmp(&a, &b, sizeof(Point)) == 0; }

class SwapCounter : public BareModelHooks {
 public:
  int SwapComponentGeometry(Element*) override {
    ++swaps;
    return 1;
  }
  int swaps = 0;
};

// Gives each test an empty reference store. The hooks are reset afterwards because a test may
// install an object that lives on its own stack, and the pointer must not reach the next test.
class RefreshTest : public ::testing::Test {
 protected:
  void SetUp() override { ForgetReferenceState(nullptr); }
  void TearDown() override {
    ForgetReferenceState(nullptr);
    SetRefreshHooks(nullptr);
  }
};

TEST_F(RefreshTest, InstancesTakeTheirOwnOrientationABA) {
  TestDocument doc;
  DesignDatabase& d = doc.design;
  testing::SampleComponent s = testing::MakeSampleComponent(d);
  AddContainer(d);
  Element* a = testing::Place(d, s.component);
  Element* b = testing::Place(d, s.component);
  b->nestElem.angle = PI / 2;
  const Point lineEnd = s.line->line.end;
  const Point pierce = s.component->cmp.first->cmpElem.leadIn.pierce;

  RefreshInstance(a);
  EXPECT_TRUE(SameBits(s.line->line.end, lineEnd));
  EXPECT_EQ(a->nestElem.upperRightOffset, s.component->cmp.upperRight);

  RefreshInstance(b);
  EXPECT_EQ(s.component->cmp.angle, PI / 2);
  // A quarter turn takes (x, y) to (-y, x): the line's end (20, 0) goes to (0, 20) and the pierce
  // point (5, -3) to (3, 5). The box from 0 to 20 in x becomes -20 to 0.
  EXPECT_NEAR(s.line->line.end.x, 0, 1e-8);
  EXPECT_NEAR(s.line->line.end.y, 20, 1e-8);
  EXPECT_NEAR(s.line->line.cos, 0, 1e-8);
  EXPECT_NEAR(s.line->line.sin, 1, 1e-8);
  // Holes gain the turn in degrees; the lead points turn with the profile.
  EXPECT_NEAR(s.hole->setElem.angle, 120, 1e-6);
  EXPECT_NEAR(s.component->cmp.first->cmpElem.leadIn.pierce.x, 3, 1e-8);
  EXPECT_NEAR(b->nestElem.lowerLeftOffset.x, -20, 1e-8);

  RefreshInstance(a);
  EXPECT_EQ(s.component->cmp.angle, 0);
  // Turning back by minus a quarter would leave rounding errors in the last bits; an identical bit
  // pattern shows that the original values were put back from the reference copy.
  EXPECT_TRUE(SameBits(s.line->line.end, lineEnd));
  EXPECT_TRUE(SameBits(s.component->cmp.first->cmpElem.leadIn.pierce, pierce));
  EXPECT_EQ(s.hole->setElem.angle, 30);
}

TEST_F(RefreshTest, AFreedDefinitionTakesItsReferenceWithIt) {
  // Every way the model frees a definition drops its reference copy.
  struct Case {
    const char* name;
    void (*free)(DesignDatabase& d, Element* component, Element* instance);
  };
  const Case cases[] = {
      {"last placed instance deleted",
       [](DesignDatabase& d, Element*, Element* instance) { DeleteContainerElement(d, instance, false); }},
      {"component deleted",
       [](DesignDatabase& d, Element* component, Element* instance) {
         // The placed instance points at the component, so it is released before the component is
         // deleted.
         ReleaseContainerRecord(d, instance);
         DeleteComponent(d, component);
       }},
      {"design cleared", [](DesignDatabase& d, Element*, Element*) { ClearDesign(d); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDocument doc;
    DesignDatabase& d = doc.design;
    testing::SampleComponent s = testing::MakeSampleComponent(d);
    AddContainer(d);
    Element* b = testing::Place(d, s.component);
    b->nestElem.angle = PI / 2;
    RefreshInstance(b);
    // Without a stored copy at this point, the zero count after the free would prove nothing.
    ASSERT_EQ(ReferenceStateCount(), 1u);
    c.free(d, s.component, b);
    EXPECT_EQ(ReferenceStateCount(), 0u);
  }

  // A new definition made in the record of a freed one, holding exactly what
  // the last refresh wrote into the old one, is not put back to the old
  // one's orientation: its present state becomes its own reference.
  TestDocument doc;
  DesignDatabase& d = doc.design;
  testing::SampleComponent s = testing::MakeSampleComponent(d);
  AddContainer(d);
  Element* b = testing::Place(d, s.component);
  b->nestElem.angle = PI / 2;
  RefreshInstance(b);
  const Point turnedEnd = s.line->line.end;
  // Only the notification is sent and the record stays alive, so its address and contents are the
  // same as before, the hardest case for telling an old definition from a new one. A copy wrongly
  // kept would move the line's end from (0, 20) back to (20, 0).
  NotifyDefinitionFreed(s.component);  // what freeing the record reports
  EXPECT_FALSE(RestoreReferenceState(s.component));
  EXPECT_TRUE(SameBits(s.line->line.end, turnedEnd));
  EXPECT_EQ(s.component->cmp.angle, PI / 2);
}

TEST_F(RefreshTest, AngleToleranceDecidesWhetherTheDefinitionTurns) {
  struct Case {
    double angle;
    bool turns;
  };
  // The threshold, in radians, lies above 0.0004 and no higher than 0.0005, and negative
  // differences turn the definition too. Below it the definition's angle stays exactly 0 instead
  // of taking the small value.
  for (Case c : {Case{0.0004, false}, Case{0.0005, true}, Case{-0.0004, false}, Case{-0.0006, true}}) {
    SCOPED_TRACE(c.angle);
    TestDocument doc;
    DesignDatabase& d = doc.design;
    testing::SampleComponent s = testing::MakeSampleComponent(d);
    AddContainer(d);
    Element* a = testing::Place(d, s.component);
    a->nestElem.angle = c.angle;
    RefreshInstance(a);
    EXPECT_EQ(s.component->cmp.angle != 0.0, c.turns);
    // TearDown runs only after the whole loop, so the copy is dropped here, before this round's
    // document goes away.
    ForgetReferenceState(nullptr);
  }
}

TEST_F(RefreshTest, ManyBackAndForthRefreshesDoNotDrift) {
  TestDocument doc;
  DesignDatabase& d = doc.design;
  testing::SampleComponent s = testing::MakeSampleComponent(d);
  AddContainer(d);
  Element* a = testing::Place(d, s.component);
  Element* b = testing::Place(d, s.component);
  Element* c = testing::Place(d, s.component);
  a->nestElem.angle = 0.3;
  b->nestElem.angle = 1.1;
  c->nestElem.angle = 2.0;
  c->nestElem.mirror = -1;
  a->nestElem.mirror = 1;
  b->nestElem.mirror = 1;
  RefreshInstance(a);
  const LineData atA = s.line->line;
  const CircleData arcAtA = s.arc->circle;
  const LeadInRecord leadAtA = s.component->cmp.first->cmpElem.leadIn;
  // Each round ends with a, so the final state can be compared with the copies taken after the
  // first refresh of a. If each refresh turned the result of the one before, 1500 steps would add
  // up rounding errors and the bit comparisons would fail.
  for (int i = 0; i < 500; ++i) {
    RefreshInstance(b);
    RefreshInstance(c);
    RefreshInstance(a);
  }
  EXPECT_TRUE(SameBits(s.line->line.start, atA.start));
  EXPECT_TRUE(SameBits(s.line->line.end, atA.end));
  EXPECT_EQ(s.line->line.cos, atA.cos);
  EXPECT_EQ(s.line->line.d, atA.d);
  EXPECT_TRUE(SameBits(s.arc->circle.centre, arcAtA.centre));
  EXPECT_TRUE(SameBits(s.component->cmp.first->cmpElem.leadIn.pierce, leadAtA.pierce));
  EXPECT_EQ(s.component->cmp.first->cmpElem.leadIn.side, leadAtA.side);
  EXPECT_EQ(s.component->cmp.mirror, 1);

  // An edit between refreshes becomes the new reference.
  s.line->line.end.x += 1.0;
  const Point edited = s.line->line.end;
  RefreshInstance(b);
  // Nothing announces the edit, so the refresh has to notice that the geometry is no longer what
  // it last wrote. Going back to the old reference would lose the added 1.0.
  RefreshInstance(a);
  EXPECT_NEAR(s.line->line.end.x, edited.x, 1e-9);
  EXPECT_NEAR(s.line->line.end.y, edited.y, 1e-9);
}

TEST_F(RefreshTest, GeometrySetHookRunsWhenTheSetsDiffer) {
  TestDocument doc;
  DesignDatabase& d = doc.design;
  testing::SampleComponent s = testing::MakeSampleComponent(d);
  AddContainer(d);
  Element* a = testing::Place(d, s.component);
  SwapCounter hooks;
  SetRefreshHooks(&hooks);
  RefreshInstance(a);
  EXPECT_EQ(hooks.swaps, 0);
  a->nestElem.geometrySet = 1;
  RefreshInstance(a);
  EXPECT_EQ(hooks.swaps, 1);
}

TEST_F(RefreshTest, GroupInstanceMirrorsAndTurnsItsMembersAndPath) {
  TestDocument doc;
  DesignDatabase& d = doc.design;
  testing::SampleComponent s = testing::MakeSampleComponent(d);
  Element* group = AppendElement(d, kGroupKind);
  group->group.mirror = 1;
  group->group.flagC = 1;
  Element* member = AllocateElement(d, kNestElemKind);
  member->nestElem.definition = s.component;
  member->nestElem.position = {30, 5};
  member->nestElem.mirror = 1;
  AddGroupMember(group, member);
  Element* stop = AllocateElement(d, kStopKind);
  stop->marker.position = {12, 3};
  stop->marker.size = 1;
  AddGroupMember(group, stop);
  Element* move = AllocateElement(d, kIcmKind);
  move->icm.start = {1, 2};
  move->icm.end = {4, 6};
  AddGroupMember(group, move);
  Element* path = AllocateElement(d, kGroupPathKind);
  path->groupPath.segmentType = 3;
  path->groupPath.start = {2, 0};
  path->groupPath.end = {0, 2};
  path->groupPath.centre = {1, 1};
  path->groupPath.kFlag = 1;
  path->groupPath.dFlag = 1;
  group->group.pathFirst = group->group.pathLast = path;

  AddContainer(d);
  Element* placed = AddPlaced(d, group);
  placed->nestElem.mirror = -1;
  // Mirroring takes the group's angle from 0 to PI - 0, which is already what the instance asks
  // for, so no turn follows and the coordinates below change only in the sign of x.
  placed->nestElem.angle = PI;  // mirrored with delta 0: a pure reflection
  RefreshInstance(placed);
  EXPECT_EQ(group->group.mirror, -1);
  EXPECT_EQ(member->nestElem.position, (Point{-30, 5}));
  EXPECT_EQ(member->nestElem.mirror, -1);
  EXPECT_EQ(stop->marker.position, (Point{-12, 3}));
  EXPECT_EQ(move->icm.start, (Point{-1, 2}));
  EXPECT_EQ(move->icm.end, (Point{-4, 6}));
  EXPECT_EQ(path->groupPath.centre, (Point{-1, 1}));
  EXPECT_EQ(path->groupPath.kFlag, -1);
  EXPECT_EQ(path->groupPath.dFlag, -1);
  // The test never sets cos. The move ran 3 to the right and now runs 3 to the left, so the
  // direction worked out for it must be negative.
  EXPECT_LT(move->icm.cos, 0.0);

  // Turning the same instance by a quarter turns the members about the origin.
  placed->nestElem.angle = PI + PI / 2;
  RefreshInstance(placed);
  // The mirrored marker at (-12, 3) turns by a quarter to (-3, -12). The member's own angle went
  // from 0 to PI in the mirror and gains the same quarter.
  EXPECT_NEAR(stop->marker.position.x, -3, 1e-8);
  EXPECT_NEAR(stop->marker.position.y, -12, 1e-8);
  EXPECT_NEAR(member->nestElem.angle, NormaliseAngle(PI + PI / 2), 1e-8);

  // Back to the unmirrored state: exactly where it started.
  placed->nestElem.mirror = 1;
  placed->nestElem.angle = 0;
  RefreshInstance(placed);
  EXPECT_EQ(member->nestElem.position, (Point{30, 5}));
  EXPECT_EQ(stop->marker.position, (Point{12, 3}));
  EXPECT_EQ(path->groupPath.start, (Point{2, 0}));
}

}  // namespace
}  // namespace korv
