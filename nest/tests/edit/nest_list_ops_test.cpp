// The nest's own members of the shared editing family: box selection over
// the nest list, lengths along profiles, self-crossing profiles, list
// operations, the selection kept over an abandoned drag and a segment's
// crossings with arcs.
#include "nest/edit/nest_list_ops.h"

#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "nest/edit/profile_crossing.h"
#include "nest/edit/selection_filters.h"
#include "nest/path/group_definition.h"
#include "nest/tests/edit/edit_fixture.h"

namespace korv::testing {
namespace {

using NestListTest = NestEditTest;

// The 4 is the Shift flag. With it, elements in the box change state, so a leaves and b joins,
// while those outside are not touched.
TEST_F(NestListTest, BoxSelectionWithShiftSwapsInsideAndKeepsOutside) {
  Element* c = Rectangle(100, 50);
  Element* a = Place(c, 100, 100);
  Element* b = Place(c, 300, 100);
  Element* outside = Place(c, 1000, 1000);
  AddToActiveSet(nullptr, design_, a, false);
  AddToActiveSet(nullptr, design_, outside, false);
  SelectBoxedNestElements(nullptr, design_, 4, {50, 50}, {450, 200});
  EXPECT_FALSE(IsElementActive(a));
  EXPECT_TRUE(IsElementActive(b));
  EXPECT_TRUE(IsElementActive(outside));
  // The same box with its corners given in reverse must still catch a, so the order of the corners
  // does not matter.
  SelectBoxedNestElements(nullptr, design_, 0, {450, 200}, {50, 50});
  EXPECT_TRUE(IsElementActive(a));
  EXPECT_FALSE(IsElementActive(outside)) << "without Shift the rest leaves the selection";
}

TEST_F(NestListTest, LengthsAlongProfiles) {
  Element* square = RectangleProfile(100, 100);
  EXPECT_DOUBLE_EQ(ProfileLengthToPoint(square, 0, {0, 0}), 0);
  // The walk covers the whole bottom side and half of the right one: 100 + 50.
  EXPECT_NEAR(ProfileLengthToPoint(square, 0, {100, 50}), 150, 1e-9);
  square->profile.first->pfElem.preCut = 1;
  // With the bottom side marked as pre-cut, mode 1 measures just the marked pieces (100) and mode
  // 2 just the others (50). Together they make the 150 of mode 0.
  EXPECT_NEAR(ProfileLengthToPoint(square, 1, {100, 50}), 100, 1e-9);
  EXPECT_NEAR(ProfileLengthToPoint(square, 2, {100, 50}), 50, 1e-9);
  // Open: from its start to its end is all of it.
  Element* open = Profile({0, 0}, {{{100, 0}}, {{100, 100}}, {{0, 100}}});
  // This walk does not come back to its start, so the open flag and the start point are set by
  // hand.
  open->profile.flags = kProfileComplete | kProfileOpen;
  open->profile.startPoint = {0, 0};
  EXPECT_NEAR(ProfileLengthToPoint(open, 0, {0, 100}), 300, 1e-9);
  Element* disc = Disc(10);
  // The disc starts at (10, 0) and runs anticlockwise, so (0, 10) is a quarter turn away; the
  // other way round would give three quarters.
  EXPECT_NEAR(ProfileLengthToPoint(disc, 0, {0, 10}), 10 * PI / 2, 1e-6);
}

TEST_F(NestListTest, SquareVersusFigureOfEight) {
  EXPECT_EQ(ProfileSelfIntersects(RectangleProfile(100, 100)), 0);
  // The two diagonals cross at (50, 50). The square shows that neighbouring sides sharing a corner
  // do not count as crossing.
  EXPECT_EQ(ProfileSelfIntersects(Profile({0, 0}, {{{100, 100}}, {{100, 0}}, {{0, 100}}, {{0, 0}}})), 1);
}

TEST_F(NestListTest, AnAbandonedDragOfFreshCopiesGivesTheSelectionBack) {
  Element* c = Rectangle(100, 50);
  Element* a = Place(c, 100, 100);
  Element* b = Place(c, 300, 100);
  AddToActiveSet(nullptr, design_, a, false);
  AddToActiveSet(nullptr, design_, b, false);
  const int members = header_->nest.count;
  // The selection has to be saved before it is cleared, since the copies then take its place as
  // the active elements.
  SaveSelectionForDrag(design_);
  ClearActiveSet(nullptr, design_);
  for (Element* from : {a, b}) {
    Element* copy = Place(c, from->nestElem.position.x, 400);
    AddToActiveSet(nullptr, design_, copy, false);
  }
  // The offset part is set without a design, so it is state apart from the document; null means
  // none goes with this drag.
  SetDragOffsetPart(nullptr);
  EndDragRestore(nullptr, design_, header_, false);
  EXPECT_EQ(header_->nest.count, members) << "the copies went";
  EXPECT_EQ(GetActiveCount(design_), 2);
  EXPECT_TRUE(IsElementActive(a));
  EXPECT_TRUE(IsElementActive(b));
  EXPECT_TRUE(DragSelection().empty());
}

// The calls lay the list out as move, part, move, part, move, all selected. A move at either end
// joins a selected part to nothing else selected, so only the middle one stays.
TEST_F(NestListTest, TrimmingKeepsWhatLiesBetweenTheParts) {
  Element* c = Rectangle(100, 50);
  Element* move1 = AllocateElement(design_, kIcmKind);
  AppendToContainer(design_, move1);
  Element* a = Place(c, 100, 100);
  Element* move2 = AllocateElement(design_, kIcmKind);
  AppendToContainer(design_, move2);
  Element* b = Place(c, 300, 100);
  Element* move3 = AllocateElement(design_, kIcmKind);
  AppendToContainer(design_, move3);
  for (Element* e : {move1, a, move2, b, move3}) AddToActiveSet(nullptr, design_, e, false);
  TrimSelectionForDrag(nullptr, design_);
  EXPECT_FALSE(IsElementActive(move1));
  EXPECT_TRUE(IsElementActive(move2));
  EXPECT_FALSE(IsElementActive(move3));
}

TEST_F(NestListTest, ListOperations) {
  Element* c = Rectangle(100, 50);
  Element* a = Place(c, 100, 100);
  Element* b = Place(c, 300, 100);
  Element* d = Place(c, 500, 100);
  // Both ends of the run are included. The elements are unlinked but not freed, which lets a and b
  // serve as group members below.
  UnlinkNestRun(design_, a, b);
  const std::vector<Element*> left = Nest();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[1], d);
  // The back link must be mended too, or a walk from the end would still reach the removed run.
  EXPECT_EQ(d->prev, header_->nest.first);

  Element* group = CreateGroupDefinition(design_, "c:", "job1", "g.grp", "", 0);
  AppendGroupMember(group, a);
  EXPECT_EQ(group->group.flagM, 1);  // the group file must be written again
  // Cleared so that the next check sees the mark set by the insertion and not the one left by the
  // append.
  group->group.flagM = 0;
  // Inserting after the last member must also move the group's end pointer to b.
  InsertGroupMemberAfter(group, a, b);
  EXPECT_EQ(group->group.last, b);
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(group->group.flagM, 1);
}

TEST_F(NestListTest, SegmentCrossingsWithAnArc) {
  Element* disc = Disc(10);
  Element* circle = disc->profile.first;
  Point p1;
  Point p2;
  // The crossings come in order along the segment. (10, 0) is also where the circle starts and
  // ends, and it still counts once.
  EXPECT_EQ(IntersectSegmentElement({-20, 0}, {20, 0}, circle, disc, p1, p2), 2);
  EXPECT_NEAR(p1.x, -10, 1e-9);
  EXPECT_NEAR(p2.x, 10, 1e-9);
  // Only the far crossing lies on the segment: it comes first.
  EXPECT_EQ(IntersectSegmentElement({0, 0}, {20, 0}, circle, disc, p1, p2), 1);
  EXPECT_NEAR(p1.x, 10, 1e-9);
  EXPECT_EQ(IntersectSegmentElement({-20, 10}, {20, 10}, circle, disc, p1, p2), 1) << "a touch";
  EXPECT_EQ(IntersectSegmentElement({-20, 11}, {20, 11}, circle, disc, p1, p2), 0);
}

}  // namespace
}  // namespace korv::testing
