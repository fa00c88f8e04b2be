/*
 * Tests hole sets from creation to clearing, and the component and group helpers that go with
 * them. The first test makes a set from a parameter block, adds holes to it and compares the boxes
 * kept on the hole and on the set with boxes worked out by hand. The second builds a component by
 * hand to check which hole set record is found, then checks the group definition that the bare
 * hooks make.
 */
#include <gtest/gtest.h>

#include "common/model/empty_box.h"
#include "common/model/hole_sets.h"
#include "model_fixtures.h"

namespace korv {
namespace {

TEST(HoleSetsTest, HoleBoxesBySetHoleKind) {
  struct Case {
    const char* name;
    std::int8_t holeKind;
    // The lambdas below capture nothing, so they convert to a plain function pointer. Each fills
    // only the part of the hole parameters that belongs to its hole kind.
    void (*setUp)(HoleSetParams&);
    Point lowerLeft;
    Point upperRight;
  };
  const Case cases[] = {
      {"points", kPointHoles, [](HoleSetParams&) {}, {10, 20}, {10, 20}},
      {"round", kRoundHole, [](HoleSetParams& p) { p.hole.round.diameter = 6; }, {7, 17}, {13, 23}},
      {"mark only", kRoundHole,
       [](HoleSetParams& p) {
         // A diameter of 6 alone gives a box 3 to each side of (10, 20), as in the row above. With
         // the mark flag set the box must shrink to the point itself.
         p.hole.round.diameter = 6;
         p.hole.round.markOnly = 1;
       },
       {10, 20}, {10, 20}},
      {"slot", kSlotHole,
       [](HoleSetParams& p) {
         // The centre distance runs between the two end arcs, so the slot is 8 + 2 = 10 long and 2
         // high: 10 - 5 to 10 + 5 in x, 20 - 1 to 20 + 1 in y.
         p.hole.slot.centreDistance = 8;
         p.hole.slot.width = 2;
       },
       {5, 19}, {15, 21}},
      {"rectangle at 90", kRectangleHole,
       [](HoleSetParams& p) {
         // Turned by 90 degrees, the length of 8 lies along y and the height of 2 along x, which
         // gives 9 to 11 and 16 to 24.
         p.hole.rectangle.length = 8;
         p.hole.rectangle.height = 2;
         p.hole.rectangle.angle = 90;
       },
       {9, 16}, {11, 24}},
  };
  for (const Case& c : cases) {
    testing::TestDocument doc;
    HoleSetParameterBlock block{};
    block.basePoint = {1, 2};
    block.params.setKind = 1;
    block.params.holeKind = c.holeKind;
    c.setUp(block.params);
    Element* set = CreateHoleSetEntity(doc.design, block);
    EXPECT_EQ(set->set.params.setKind, kRandomSet) << c.name;
    EXPECT_EQ(set->set.basePoint, (Point{1, 2}));
    EXPECT_EQ(doc.design.setCount, 1);
    Element* hole = CreateHoleElement(doc.design, set, 10, 20);
    EXPECT_EQ(set->set.first, hole);
    EXPECT_NEAR(hole->setElem.lowerLeft.x, c.lowerLeft.x, 1e-6) << c.name;
    EXPECT_NEAR(hole->setElem.lowerLeft.y, c.lowerLeft.y, 1e-6) << c.name;
    EXPECT_NEAR(hole->setElem.upperRight.x, c.upperRight.x, 1e-6) << c.name;
    EXPECT_NEAR(hole->setElem.upperRight.y, c.upperRight.y, 1e-6) << c.name;
    // The second hole lies 20 further along both axes. The restored set box must therefore keep
    // the first hole's lower left and take its upper right from the second.
    CreateHoleElement(doc.design, set, 30, 40);
    RestoreHoleSet(set);
    EXPECT_NEAR(set->set.lowerLeft.x, c.lowerLeft.x, 1e-6);
    EXPECT_NEAR(set->set.upperRight.y, c.upperRight.y + 20, 1e-6);
    ClearDesign(doc.design);
    EXPECT_EQ(doc.design.elementCount, 0);
  }
}

TEST(HoleSetsTest, DrillRecordAndGroupDefinition) {
  testing::TestDocument doc;
  DesignDatabase& d = doc.design;
  Element* drilled = CreateHoleSetEntity(d, {});
  HoleSetParameterBlock marks{};
  marks.params.holeKind = kRoundHole;
  marks.params.hole.round.markOnly = 1;
  Element* marked = CreateHoleSetEntity(d, marks);
  Element* cmp = testing::AddComponent(d, "C");
  Element* profile = testing::AddProfile(d, {testing::AddSegment(d, {0, 0}, {1, 0})});
  // The profile comes first in the component's list under another role, so the search below has to
  // pass over it.
  testing::AddComponentElement(d, cmp, profile, kRoleClosedMajor);
  Element* first = testing::AddComponentElement(d, cmp, drilled, kRoleHoleSet);
  Element* second = testing::AddComponentElement(d, cmp, marked, kRoleHoleSet);
  // The flag picks between the drilled set and the mark-only set. The result is the component's
  // record that points at the set, not the set itself.
  EXPECT_EQ(FindDrillProfileRecord(cmp, false), first);
  EXPECT_EQ(FindDrillProfileRecord(cmp, true), second);

  BareModelHooks hooks;
  // The directory of 60 characters and the description of 90 are both over length and must be cut,
  // to 50 and 79.
  Element* group = hooks.CreateGroupDefinition(d, "C:", std::string(60, 'd'), "G1",
                                               std::string(90, 'x'), 7);
  EXPECT_EQ(group->kind, kGroupKind);
  EXPECT_EQ(group->directory.size(), 50u);
  EXPECT_EQ(group->description.size(), 79u);
  EXPECT_EQ(group->name, "G1");
  // The lookup ignores case: the group was named G1.
  EXPECT_EQ(FindGroupDefinition(d, "g1"), group);
  // The bare hook makes no holes, so the set must be left with the empty box.
  hooks.GenerateSetHoles(d, drilled);
  EXPECT_EQ(drilled->set.lowerLeft, kEmptyBoxLowerLeft);
}

}  // namespace
}  // namespace korv
