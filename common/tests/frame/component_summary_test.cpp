/*
 * Checks the figures a component summary adds up from the component's elements: areas, lengths,
 * and counts of cuts, marks and holes. Helpers build a component from a table of roles, each with
 * a profile whose measures are simply assigned, so the expected sums can be worked out by hand.
 * GetComponentSummary then fills a ComponentSummary that is compared field by field. Hole sets get
 * their own table, since their holes are counted by kind and not as cuts.
 */
#include "common/frame/query/component_summary.h"

#include <gtest/gtest.h>

#include "common/component/component.h"
#include "common/tests/frame/frame_fixtures.h"

namespace korv::testing {
namespace {

// A profile record standing for one whose area and perimeter were measured.
Element* MeasuredProfile(FrameDoc& doc, double area, double perimeter) {
  Element* p = CreateProfile(doc.design);
  p->profile.area = area;
  p->profile.perimeter = perimeter;
  return p;
}

// One element to build: its role in the component and the measures its profile is to carry.
struct Role {
  std::int8_t role;
  double area;
  double perimeter;
};

// Each role gets a profile of its own, attached in the order of the table.
Element* MakeComponent(FrameDoc& doc, const std::vector<Role>& roles) {
  Element* c = CreateComponent(doc.design, "C", "PROD", "PART", "", 0);
  for (const Role& r : roles) {
    CreateComponentElement(doc.design, c, MeasuredProfile(doc, r.area, r.perimeter), r.role, nullptr, nullptr);
  }
  return c;
}

// Minor areas are subtracted and perimeters added: 100 - 10 = 90 and 40 + 12 = 52. A line-marked
// profile adds its 8 to the perimeter (60) but not to the cut length (52), and its area of 4
// changes nothing. With a pre-cut outline the perimeter stays 40, not 60 with the pieces; the cut
// and pre-cut lengths are 20 each, and the three records count as two elements.
TEST(ComponentSummaryTest, WorkedExamples) {
  struct Case {
    const char* name;
    std::vector<Role> roles;
    double area, perimeter, cutLength, lineMarkLength, preCutLength;
    int cutCount, elementCount, lineMarkCount, hasLineMarking;
  };
  const Case cases[] = {
      {"major and minor", {{kRoleClosedMajor, 100, 40}, {kRoleMinor, 10, 12}}, 90, 52, 52, 0, 0, 2, 2, 0, 0},
      {"with a line-marked profile",
       {{kRoleClosedMajor, 100, 40}, {kRoleMinor, 10, 12}, {kRoleLineMarked, 4, 8}},
       90, 60, 52, 8, 0, 2, 3, 1, 1},
      {"minor area stored negative counts the same",
       {{kRoleClosedMajor, -100, 40}, {kRoleMinor, -10, 12}}, 90, 52, 52, 0, 0, 2, 2, 0, 0},
      {"pre-cut outline and its pieces",
       {{kRoleMajorWithPreCut, 100, 40}, {kRoleOpenMajorPiece, 0, 15}, {kRoleOpenMajorPiece, 0, 5}},
       100, 40, 20, 0, 20, 2, 2, 0, 0},
  };
  for (const Case& c : cases) {
    FrameDoc doc;
    Element* component = MakeComponent(doc, c.roles);
    ComponentSummary s;
    // Stops the test on failure, as the fields below mean nothing unless the call returned 1.
    ASSERT_EQ(GetComponentSummary(component, &s, true), 1) << c.name;
    EXPECT_DOUBLE_EQ(s.area, c.area) << c.name;
    EXPECT_DOUBLE_EQ(s.perimeter, c.perimeter) << c.name;
    EXPECT_DOUBLE_EQ(s.cutLength, c.cutLength) << c.name;
    EXPECT_DOUBLE_EQ(s.lineMarkLength, c.lineMarkLength) << c.name;
    EXPECT_DOUBLE_EQ(s.preCutLength, c.preCutLength) << c.name;
    EXPECT_EQ(s.cutCount, c.cutCount) << c.name;
    EXPECT_EQ(s.elementCount, c.elementCount) << c.name;
    EXPECT_EQ(s.lineMarkCount, c.lineMarkCount) << c.name;
    EXPECT_EQ(s.hasLineMarking, c.hasLineMarking) << c.name;
    EXPECT_EQ(s.lineMarkingAvailable, 1) << c.name;
  }
}

// Each set has ten holes, so two excluded leave 8, and a mark-only set moves all ten from holes to
// marks. The closed major outline alone accounts for the one cut, the one element and the area of
// 100.
TEST(ComponentSummaryTest, HoleSetsCountTheirHolesByType) {
  struct Case {
    const char* name;
    std::int8_t holeKind;
    bool markOnly;
    int excluded;
    int marks, holes, slots, rectangles;
  };
  const Case cases[] = {
      {"round holes, two excluded", kRoundHole, false, 2, 0, 8, 0, 0},
      {"marks only", kRoundHole, true, 0, 10, 0, 0, 0},
      {"slots", kSlotHole, false, 1, 0, 0, 9, 0},
      {"rectangles", kRectangleHole, false, 0, 0, 0, 0, 10},
      {"plain points count nothing", kPointHoles, false, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    FrameDoc doc;
    Element* component = MakeComponent(doc, {{kRoleClosedMajor, 100, 40}});
    std::vector<Point> positions;
    for (int i = 0; i < 10; ++i) positions.push_back({10.0 * i, 0});
    Element* set = doc.HoleSet(positions, c.holeKind);
    set->set.params.hole.round.markOnly = c.markOnly ? 1 : 0;
    int n = 0;
    // Excludes holes from the head of the list until the wanted number is reached.
    for (Element* h = set->set.first; h != nullptr && n < c.excluded; h = h->next, ++n) h->setElem.excluded = 1;
    CreateComponentElement(doc.design, component, set, kRoleHoleSet, nullptr, nullptr);
    ComponentSummary s;
    ASSERT_EQ(GetComponentSummary(component, &s, false), 1);
    EXPECT_EQ(s.holeSetCount, 1) << c.name;
    EXPECT_EQ(s.markCount, c.marks) << c.name;
    EXPECT_EQ(s.holeCount, c.holes) << c.name;
    EXPECT_EQ(s.slotCount, c.slots) << c.name;
    EXPECT_EQ(s.rectangleCount, c.rectangles) << c.name;
    EXPECT_EQ(s.cutCount, 1) << c.name;
    EXPECT_EQ(s.elementCount, 1) << c.name;
    EXPECT_DOUBLE_EQ(s.area, 100) << c.name << ": a hole set adds nothing else";
    // CountHoles goes by exclusion alone: the plain points give 10 here though the summary counts
    // none of them.
    EXPECT_EQ(CountHoles(set), 10 - c.excluded) << c.name;
  }
}

// An element of another kind and a null pointer both return 0. The preset 42 shows that the
// refused call does not even clear the summary.
TEST(ComponentSummaryTest, OtherKindsLeaveTheSummaryUntouched) {
  FrameDoc doc;
  Element* instance = AppendElement(doc.design, kNestElemKind);
  ComponentSummary s;
  s.area = 42;
  EXPECT_EQ(GetComponentSummary(instance, &s, true), 0);
  EXPECT_EQ(s.area, 42);
  EXPECT_EQ(GetComponentSummary(nullptr, &s, true), 0);
}

}  // namespace
}  // namespace korv::testing
