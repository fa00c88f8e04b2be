// Offset parts: the grown outline of rectangles, notches, tangent joints
// and groups, the plain copy where the distance comes to nothing, and the
// document as it was once the part is freed.
#include "nest/edit/offset_part.h"

#include "common/model/containers.h"
#include "nest/edit/part_outline.h"
#include "nest/path/group_definition.h"
#include "nest/tests/edit/edit_fixture.h"
#include "nest/tests/edit/member_group.h"

namespace korv::testing {
namespace {

class OffsetPartTest : public NestEditTest {
 protected:
  static const Element* ProfileOf(const Element* offset) { return MajorProfileOf(offset->nestElem.definition); }
  // Pieces are in the definition's own coordinates, with no shift, so tests name corners as the
  // part was drawn and not where it is placed.
  static Outline PiecesOf(const Element* offset) {
    Outline out;
    AppendProfileOutline(ProfileOf(offset), Point{0, 0}, out);
    return out;
  }
  // Counts arcs by centre and radius alone. Their sweep is not compared, so the tests that need
  // joined ends also call ExpectClosed.
  static int Arcs(const Outline& o, Point centre, double r) {
    int n = 0;
    for (const OutlinePiece& p : o) {
      n += p.arc && std::fabs(p.c.x - centre.x) < 1e-6 && std::fabs(p.c.y - centre.y) < 1e-6 &&
           std::fabs(p.r - r) < 1e-6;
    }
    return n;
  }
  static int Lines(const Outline& o) {
    int n = 0;
    for (const OutlinePiece& p : o) n += !p.arc;
    return n;
  }
  // Consecutive pieces meet: the outline is closed.
  static void ExpectClosed(const Outline& o) {
    for (std::size_t i = 0; i < o.size(); ++i) {
      const OutlinePiece& p = o[i];
      const OutlinePiece& q = o[(i + 1) % o.size()];
      const Point pEnd = p.b;
      const Point qStart = q.a;
      // Arcs are stored anticlockwise; compare the travelled ends.
      const bool meets = std::hypot(pEnd.x - qStart.x, pEnd.y - qStart.y) < 1e-6 ||
                         std::hypot(p.a.x - qStart.x, p.a.y - qStart.y) < 1e-6 ||
                         std::hypot(pEnd.x - q.b.x, pEnd.y - q.b.y) < 1e-6 ||
                         std::hypot(p.a.x - q.b.x, p.a.y - q.b.y) < 1e-6;
      EXPECT_TRUE(meets) << "piece " << i;
    }
  }
};

// Each side moves out by the distance and each corner becomes a quarter circle about the old
// corner, so four sides give eight pieces. Kerf is not programmed here, so the distance counts in
// full: 12.5 takes the upper right corner to (112.5, 62.5).
TEST_F(OffsetPartTest, ARectangleGrowsByLinesAndQuarterCircles) {
  Element* part = Place(Rectangle(100, 50), 300, 200);
  for (double d : {5.0, 12.5}) {
    Element* offset = MakeOffsetPart(design_, header_, part, d);
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->nestElem.definition->name, "*OFFSET*");
    const Outline o = PiecesOf(offset);
    ASSERT_EQ(o.size(), 8u);
    EXPECT_EQ(Lines(o), 4);
    for (Point corner : {Point{0, 0}, Point{100, 0}, Point{100, 50}, Point{0, 50}}) {
      EXPECT_EQ(Arcs(o, corner, d), 1) << corner.x << "," << corner.y;
    }
    ExpectClosed(o);
    const Element* definition = offset->nestElem.definition;
    EXPECT_NEAR(definition->cmp.lowerLeft.x, -d, 1e-6);
    EXPECT_NEAR(definition->cmp.lowerLeft.y, -d, 1e-6);
    EXPECT_NEAR(definition->cmp.upperRight.x, 100 + d, 1e-6);
    EXPECT_NEAR(definition->cmp.upperRight.y, 50 + d, 1e-6);
    // The instance keeps the part's place. The growth to the left and below shows in the
    // definition, whose lower left corner goes negative.
    EXPECT_EQ(offset->nestElem.position.x, 300);
    // The offset is an outline only: the part's 5 mm lead-in is not carried over.
    EXPECT_EQ(definition->cmp.first->cmpElem.leadIn.type, 0);
    EXPECT_EQ(definition->cmp.first->cmpElem.leadOut.type, kLeadOutNone);
    FreeOffsetPart(design_, header_, offset);
  }
}

// The notch runs clockwise from (53, 50) through (50, 47) to (47, 50), so growing the part shrinks
// its radius by the distance.
TEST_F(OffsetPartTest, AConcaveNotchVanishesOrShrinks) {
  // A 100 x 50 plate with a half-round notch of radius 3 in its top edge.
  Element* profile = Profile({0, 0}, {{{100, 0}},
                                      {{100, 50}},
                                      {{53, 50}},
                                      {{47, 50}, true, {50, 50}, -1},
                                      {{0, 50}},
                                      {{0, 0}}});
  Element* part = Place(Component(profile, "notch.cmp", 5, {0, 25}), 0, 0);
  Element* wide = MakeOffsetPart(design_, header_, part, 5);
  const Outline gone = PiecesOf(wide);
  // 3 - 5 is below zero, so no arc can remain about the notch's centre. Radius 8 is looked for as
  // well, since that is what growing the arc the wrong way would give.
  EXPECT_EQ(Arcs(gone, {50, 50}, 3) + Arcs(gone, {50, 50}, 8), 0) << "the notch is swallowed";
  // The arcs about the notch's two ends now close the gap: they meet above its centre at (50, 54),
  // as 5 and 3 leave a height of 4. The top of the box is still 50 + 5, from the straight edges.
  EXPECT_EQ(Arcs(gone, {53, 50}, 5), 1);
  EXPECT_EQ(Arcs(gone, {47, 50}, 5), 1);
  EXPECT_NEAR(wide->nestElem.definition->cmp.upperRight.y, 55, 1e-6);
  FreeOffsetPart(design_, header_, wide);

  Element* narrow = MakeOffsetPart(design_, header_, part, 2);
  const Outline kept = PiecesOf(narrow);
  // 3 - 2 leaves radius 1. The arc runs from (51, 50) to (49, 50) and is joined to the top edge by
  // corner arcs of radius 2.
  EXPECT_EQ(Arcs(kept, {50, 50}, 1), 1) << "a concentric arc of radius 1";
  ExpectClosed(kept);
  FreeOffsetPart(design_, header_, narrow);
}

TEST_F(OffsetPartTest, ATangentJointGetsNoCorner) {
  // A slot: two lines joined by half circles, every joint tangent.
  Element* profile = Profile({0, 0}, {{{100, 0}},
                                      {{100, 50}, true, {100, 25}, 1},
                                      {{0, 50}},
                                      {{0, 0}, true, {0, 25}, 1}});
  Element* part = Place(Component(profile, "slot.cmp", 5, {50, 0}), 500, 500);
  Element* offset = MakeOffsetPart(design_, header_, part, 4);
  const Outline o = PiecesOf(offset);
  // The moved line and the moved arc already share an end, such as (100, -4), so a corner arc
  // there would have no length. The radii just grow from 25 to 29.
  EXPECT_EQ(o.size(), 4u);
  EXPECT_EQ(Arcs(o, {100, 25}, 29), 1);
  EXPECT_EQ(Arcs(o, {0, 25}, 29), 1);
  FreeOffsetPart(design_, header_, offset);
}

// A programmed kerf is taken off the distance first: 0 gives -3, -2 gives -5 and 3.0002 leaves
// only 0.0002, too little to offset. Each yields the four plain sides instead of a failure or a
// shrunken part.
TEST_F(OffsetPartTest, NothingToOffsetGivesAnExactCopy) {
  Element* part = Place(Rectangle(100, 50), 10, 10);
  // The program's setting and the nest's own flag are both switched on for the kerf to be taken
  // off.
  ProgramConfiguration().user.Nest.AllowKerfProg = true;
  header_->nest.kerfProgrammed = 1;
  header_->nest.kerf = 3;
  for (double d : {0.0, -2.0, 3.0002}) {
    Element* copy = MakeOffsetPart(design_, header_, part, d);
    const Outline o = PiecesOf(copy);
    ASSERT_EQ(o.size(), 4u) << d;
    EXPECT_EQ(Lines(o), 4);
    EXPECT_NEAR(copy->nestElem.definition->cmp.upperRight.x, 100, 1e-9);
    FreeOffsetPart(design_, header_, copy);
  }
  // 10 less the nozzle's 3.
  Element* grown = MakeOffsetPart(design_, header_, part, 10);
  EXPECT_NEAR(grown->nestElem.definition->cmp.upperRight.x, 107, 1e-6);
  FreeOffsetPart(design_, header_, grown);
}

TEST_F(OffsetPartTest, AGroupGivesOneGroupOfMemberOffsetsAndFreeingLeavesNothing) {
  Element* c = Rectangle(100, 50);
  Element* group = GroupAlongX(design_, "pair.grp", c, {0, 150});
  Element* text = AllocateElement(design_, kTextKind);
  AppendGroupMember(group, text);
  Element* placed = Place(group, 400, 300);
  Element* move = AllocateElement(design_, kIcmKind);
  AppendToContainer(design_, move);

  // Taken once the whole nest is built, so that any difference after the offset is freed comes
  // from the offset itself.
  const int elements = design_.elementCount;
  const int members = header_->nest.count;
  const std::vector<Element*> before = Nest();
  Element* offset = MakeOffsetPart(design_, header_, placed, 5);
  ASSERT_NE(offset, nullptr);
  const Element* definition = offset->nestElem.definition;
  EXPECT_EQ(definition->name, "*G_OFFSET*");
  int count = 0;
  // Each placed member gets an offset definition of its own kind, gathered under one group, so the
  // nest gains a single instance however many members there are.
  for (const Element* m = definition->group.first; m != nullptr; m = m->next) {
    ++count;
    EXPECT_EQ(m->nestElem.definition->name, "*OFFSET*");
  }
  EXPECT_EQ(count, 2) << "the text is not offset";
  EXPECT_EQ(header_->nest.count, members + 1) << "only the group's instance is in the nest";
  // Shows that the offset did add elements, which gives the equal counts after freeing their
  // meaning.
  EXPECT_GT(design_.elementCount, elements);
  FreeOffsetPart(design_, header_, offset);
  EXPECT_EQ(design_.elementCount, elements);
  EXPECT_EQ(header_->nest.count, members);
  // Comparing the lists also checks the order and that the move after the group is still linked.
  EXPECT_EQ(Nest(), before);
  EXPECT_EQ(FindComponentByName(design_, "*OFFSET*"), nullptr);

  // A move has no outline to grow, so the result is null and callers must check for it.
  EXPECT_EQ(MakeOffsetPart(design_, header_, move, 5), nullptr);
}

}  // namespace
}  // namespace korv::testing
