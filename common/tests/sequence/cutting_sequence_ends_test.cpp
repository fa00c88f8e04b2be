/*
 * Builds small nests of placed parts, moves, annotations and groups and checks where the cut
 * enters and leaves them, how moves follow a part that is shifted, and how parts are chained.
 * Points in a definition are relative to it, so an expected point is the instance position plus
 * the definition's pierce point or lead-out end. For example, K1 placed at (100, 100) is entered
 * at (95, 100) and left at (97, 101). The order in which Place, Move and Member are called is the
 * order the walks follow.
 */
#include "common/sequence/cutting_sequence_ends.h"

#include <gtest/gtest.h>

#include "common/component/component.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/model/cutting_sequence.h"
#include "common/tests/profile/profile_fixtures.h"

namespace korv {
namespace {

using testing::Near;
using testing::ProfileDoc;

// A nest with two components: K1 (a plain major) and K2 (a major and a hole).
struct NestDoc : ProfileDoc {
  Element* nest = AppendElement(design, kNestKind);
  Element* k1 = CreateComponent(design, "C:", "P", "K1", nullptr, 0);
  Element* k2 = CreateComponent(design, "C:", "P", "K2", nullptr, 0);
  NestDoc() {
    design.container = nest;
    // One pair of records is refilled for each element. The values are kept per element, as the
    // tests show: K1 is still entered at -5 after in.pierce has been changed.
    LeadInRecord in{};
    LeadOutRecord out{};
    in.pierce = {-5, 0};
    out.end = {-3, 1};
    CreateComponentElement(design, k1, Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), kRoleClosedMajor, &in, &out);
    in.pierce = {-6, 0};
    out.end = {-4, 2};
    CreateComponentElement(design, k2, Polygon({{0, 0}, {20, 0}, {20, 20}, {0, 20}}), kRoleClosedMajor, &in, &out);
    in.pierce = {10, 9};
    out.end = {10, 11};
    CreateComponentElement(design, k2, Polygon({{5, 5}, {15, 5}, {15, 15}, {5, 15}}), kRoleMinor, &in, &out);
  }
  Element* Place(Element* definition, double x, double y) {
    Element* e = AllocateElement(design, kNestElemKind);
    e->nestElem.definition = definition;
    e->nestElem.position = {x, y};
    e->nestElem.mirror = 1;
    AppendToContainer(design, e);
    ++nest->nest.count;
    return e;
  }
  Element* Move(bool feed = false) {
    Element* e = AllocateElement(design, kIcmKind);
    // 1 marks a cutting move, which lets the parts on either side chain; 0 is a plain move, which
    // breaks the chain.
    e->icm.feed = feed ? 1 : 0;
    AppendToContainer(design, e);
    ++nest->nest.count;
    return e;
  }
  Element* Member(int kind) {
    Element* e = AllocateElement(design, kind);
    AppendToContainer(design, e);
    ++nest->nest.count;
    return e;
  }
};

TEST(CuttingSequenceTest, MovesFollowAPlacedPartSkippingTexts) {
  NestDoc doc;
  Element* a = doc.Place(doc.k1, 100, 100);
  Element* m1 = doc.Move();
  Element* text = doc.Member(kTextKind);
  Element* b = doc.Place(doc.k1, 200, 100);
  Element* dim = doc.Member(kDimLineKind);
  Element* m2 = doc.Move();
  Element* c = doc.Place(doc.k1, 300, 100);
  (void)a;
  (void)c;
  EXPECT_EQ(ProfileNextElement(m1), b);
  EXPECT_EQ(ProfilePrevElement(b), m1);
  EXPECT_EQ(SkipMovesForward(a), b);
  EXPECT_EQ(SkipMovesBackward(b), a);
  (void)text;
  (void)dim;

  b->nestElem.position = {250, 150};
  // The move before b takes b's pierce point as its end, 250 - 5 = 245, and the move after it
  // takes b's lead-out end as its start, 250 - 3 = 247 and 150 + 1 = 151. The dimension between b
  // and m2 does not stop the search.
  UpdateAdjacentMoves(nullptr, doc.design, b);
  EXPECT_TRUE(Near(m1->icm.end, {245, 150}));    // K1's pierce point moved with the part
  EXPECT_TRUE(Near(m2->icm.start, {247, 151}));  // and its lead-out end
  // A value differs from itself only when it is NaN, so this fails if the direction came out as no
  // number.
  EXPECT_EQ(m1->icm.cos, m1->icm.cos);           // normal form recomputed
  EXPECT_NEAR(std::hypot(m1->icm.cos, m1->icm.sin), 1.0, 1e-12);

  // A selected move is left alone.
  AddToActiveSet(nullptr, doc.design, m2, false);
  b->nestElem.position = {0, 0};
  UpdateAdjacentMoves(nullptr, doc.design, b);
  // m1 follows to 0 - 5 = -5, while the selected m2 keeps the point it had instead of going to
  // (-3, 1).
  EXPECT_TRUE(Near(m1->icm.end, {-5, 0}));
  EXPECT_TRUE(Near(m2->icm.start, {247, 151}));
  // Annotations are ignored.
  UpdateAdjacentMoves(nullptr, doc.design, text);
}

TEST(CuttingSequenceTest, StartAndEndPointsByKind) {
  NestDoc doc;
  struct Case {
    int kind;
    Point start;
    Point end;
  };
  Element* hs = doc.Member(kHeadSpacingKind);
  hs->headSpacing.position = {1, 2};
  Element* stop = doc.Member(kStopKind);
  stop->marker.position = {3, 4};
  Element* dl = doc.Member(kDimLineKind);
  // The two points differ so that the check can tell them apart: a dimension line answers with its
  // second point for both start and end.
  dl->dimLine.firstPoint = {5, 6};
  dl->dimLine.secondPoint = {7, 8};
  Element* dr = doc.Member(kDimRadiusKind);
  dr->dimRadius.centre = {9, 10};
  Element* mv = doc.Move();
  mv->icm.start = {11, 12};
  mv->icm.end = {13, 14};
  const std::pair<Element*, std::pair<Point, Point>> cases[] = {
      {hs, {{1, 2}, {1, 2}}},  {stop, {{3, 4}, {3, 4}}},     {dl, {{7, 8}, {7, 8}}},
      {dr, {{9, 10}, {9, 10}}}, {mv, {{11, 12}, {13, 14}}},
  };
  for (const auto& [element, points] : cases) {
    EXPECT_TRUE(Near(GetElementStartPoint(element, 0, false, false, false), points.first)) << int(element->kind);
    EXPECT_TRUE(Near(GetElementEndPoint(element), points.second)) << int(element->kind);
  }
  EXPECT_TRUE(Near(GetElementStartPoint(nullptr, 0, false, false, false), {0, 0}));
}

TEST(CuttingSequenceTest, FirstCutOfAPartWithHoles) {
  NestDoc doc;
  Element* b = doc.Place(doc.k2, 100, 0);
  struct Case {
    int firstCut;
    Point start;
  };
  // K2 stands at (100, 0). Its hole is pierced at (10, 9), giving (110, 9), and its major at (-6,
  // 0), giving (94, 0).
  const Case cases[] = {
      {0, {110, 9}},   // the hole first
      {1, {110, 9}},
      {-1, {110, 9}},
      {2, {94, 0}},    // other choices start at the major
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Near(GetElementStartPoint(b, c.firstCut, false, false, false), c.start)) << c.firstCut;
  }
  // An own lead-in of the instance wins for the major.
  b->nestElem.leadIn.type = 123;
  b->nestElem.leadIn.pierce = {-1, -1};
  EXPECT_TRUE(Near(GetElementStartPoint(b, 2, false, false, false), {99, -1}));
  b->nestElem.leadIn.type = 125;  // means none of its own
  EXPECT_TRUE(Near(GetElementStartPoint(b, 2, false, false, false), {94, 0}));
  EXPECT_EQ(HasMinorProfiles(b), 1);
}

TEST(CuttingSequenceTest, ChainBytesAndFeedMovePairs) {
  NestDoc doc;
  Element* a = doc.Place(doc.k1, 0, 0);
  Element* m1 = doc.Move(true);
  Element* b = doc.Place(doc.k1, 50, 0);
  Element* m2 = doc.Move(false);
  Element* c = doc.Place(doc.k1, 100, 0);
  Element* m3 = doc.Move(true);
  Element* d = doc.Place(doc.k1, 150, 0);
  // All: walking back, each part chains to the one after it when only
  // cutting moves lie between.
  MarkInstanceChains(doc.design, true);
  EXPECT_EQ(d->nestElem.chain, 0);
  EXPECT_EQ(c->nestElem.chain, 1);
  EXPECT_EQ(b->nestElem.chain, 0);  // a plain move breaks the chain
  EXPECT_EQ(a->nestElem.chain, 1);
  EXPECT_EQ(IsPrecededByChainedInstance(d), 1);
  EXPECT_EQ(IsPrecededByChainedInstance(c), 0);

  // Without the all flag only the last two parts are marked.
  for (Element* e : {a, b, c, d}) e->nestElem.chain = 7;
  // The 7 put in the parts beforehand is neither 0 nor 1, so a 7 found afterwards means the
  // marking did not touch that part.
  MarkInstanceChains(doc.design, false);
  EXPECT_EQ(d->nestElem.chain, 0);
  EXPECT_EQ(c->nestElem.chain, 1);
  EXPECT_EQ(b->nestElem.chain, 7);
  EXPECT_EQ(a->nestElem.chain, 7);

  // m3 is a cutting move, so the walk goes back to c; m2 is a plain one, so the walk stays where
  // it is.
  EXPECT_EQ(SkipFeedMovesBackward(m3), c);
  EXPECT_EQ(SkipFeedMovesBackward(m2), m2);
  // Feed-move pair: a plain move, then cutting moves up to a part with holes.
  NestDoc holes;
  holes.Place(holes.k1, 0, 0);
  Element* plain = holes.Move(false);
  Element* feed = holes.Move(true);
  holes.Place(holes.k2, 50, 0);
  EXPECT_EQ(IsFeedMovePair(plain, feed), 1);
  EXPECT_EQ(IsFeedMovePair(feed, plain), 0);
  (void)m1;
}

TEST(CuttingSequenceTest, PreCutMajorEndsAtItsLastPiece) {
  NestDoc doc;
  Element* k = CreateComponent(doc.design, "C:", "P", "K3", nullptr, 0);
  LeadInRecord in{};
  LeadOutRecord out{};
  // Each piece gets its own lead-out end, so the result shows which one answered: the last made,
  // (3, 3), plus the position (10, 20) gives (13, 23).
  out.end = {1, 1};
  Element* outline = doc.Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  CreateComponentElement(doc.design, k, outline, kRoleMajorWithPreCut, &in, &out);
  out.end = {2, 2};
  CreateComponentElement(doc.design, k, outline, kRoleOpenMajorPiece, &in, &out);
  out.end = {3, 3};
  CreateComponentElement(doc.design, k, outline, kRoleOpenMajorPiece, &in, &out);
  Element* placed = doc.Place(k, 10, 20);
  EXPECT_TRUE(Near(GetElementEndPoint(placed), {13, 23}));
}

// A group definition whose members lie in its own list.
Element* Group(NestDoc& doc, bool ownPath) {
  Element* g = AppendElement(doc.design, kGroupKind);
  g->name = ownPath ? "G1" : "G2";
  g->group.mirror = 1;  // the orientation its instances are placed in
  // Links e at the tail of the list held by first and last, and is used for both the members and
  // the path. The next pointer of e is not set here, so it must come null from AllocateElement.
  auto append = [](Element*& first, Element*& last, Element* e) {
    e->prev = last;
    if (last != nullptr) {
      last->next = e;
    } else {
      first = e;
    }
    last = e;
  };
  Element* stop = AllocateElement(doc.design, kStopKind);
  stop->marker.position = {5, 5};
  append(g->group.first, g->group.last, stop);
  Element* member = AllocateElement(doc.design, kNestElemKind);
  member->nestElem.definition = doc.k1;
  member->nestElem.position = {10, 0};
  member->nestElem.mirror = 1;
  append(g->group.first, g->group.last, member);
  if (ownPath) {
    // Set together with the path list. p1 is given only a start and p2 only an end, so the test
    // shows that the entry comes from the first path element and the exit from the last.
    g->group.flagC = 1;
    Element* p1 = AllocateElement(doc.design, kGroupPathKind);
    p1->groupPath.start = {1, 2};
    Element* p2 = AllocateElement(doc.design, kGroupPathKind);
    p2->groupPath.end = {3, 4};
    append(g->group.pathFirst, g->group.pathLast, p1);
    append(g->group.pathFirst, g->group.pathLast, p2);
  }
  return g;
}

TEST(CuttingSequenceTest, PlacedGroups) {
  struct Case {
    bool ownPath;
    Point start;
    Point end;
  };
  // Both groups are placed at (100, 0). Without a path, the stop at (5, 5) gives (105, 5), and the
  // exit adds up three levels: 100 for the group, 10 for the member and -3 for K1's lead-out make
  // 107, with y = 1.
  const Case cases[] = {
      {true, {101, 2}, {103, 4}},     // the group's own cutting path
      {false, {105, 5}, {107, 1}},    // its first stop marker; its last placement's lead-out
  };
  for (const Case& c : cases) {
    NestDoc doc;
    Element* g = Group(doc, c.ownPath);
    Element* placed = doc.Place(g, 100, 0);
    EXPECT_TRUE(Near(GetElementStartPoint(placed, 0, false, false, false), c.start)) << c.ownPath;
    EXPECT_TRUE(Near(GetElementEndPoint(placed), c.end)) << c.ownPath;
  }
}

TEST(CuttingSequenceTest, InstalledServicesAnswerForTheSequence) {
  NestDoc doc;
  Element* b = doc.Place(doc.k2, 100, 0);
  // The same part and first cut as in the direct call above, which also gave (110, 9), now asked
  // through Sequence().
  EXPECT_TRUE(Near(Sequence().GetElementStartPoint(b, 0), {110, 9}));
}

}  // namespace
}  // namespace korv
