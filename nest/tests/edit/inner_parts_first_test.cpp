// Parts in an opening of another part go ahead of it in the nest list: the
// order worked out from which part lies in which, and the list rebuilt from
// it with its moves and numbers, on nests of a ring (its hole of radius 200
// about (1300, 800)), a frame and discs placed before and after them.
#include "nest/edit/inner_parts_first.h"

#include "common/model/containers.h"
#include "nest/path/moves.h"
#include "nest/tests/edit/edit_fixture.h"
#include "nest/tests/edit/opening_parts.h"

namespace korv::testing {
namespace {

TEST(InnerPartsFirstOrderTest, InnerPartsMoveJustAheadOfTheirHostsAndNothingElseMoves) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::size_t>> hostsOf;
    std::vector<std::size_t> order;
  };
  const std::vector<Case> cases = {
      {"no part in another", {{}, {}, {}}, {0, 1, 2}},
      {"already ahead of its host", {{1}, {}}, {0, 1}},
      {"placed after its host", {{}, {0}}, {1, 0}},
      {"a part between them stays after the host", {{}, {}, {0}}, {2, 0, 1}},
      {"two levels deep, placed outside in", {{}, {0}, {0, 1}}, {2, 1, 0}},
      {"two levels deep, the ring first", {{2}, {0, 2}, {}}, {1, 0, 2}},
      {"two parts in one host keep their order", {{}, {0}, {0}}, {1, 2, 0}},
      {"two parts lying in each other", {{1}, {0}}, {0, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(InnerPartsFirstOrder(c.hostsOf), c.order) << c.name;
}

class InnerPartsFirstTest : public NestEditTest {
 public:
  // The nest list after the plate, moves left out.
  std::vector<Element*> Cut() const {
    std::vector<Element*> cut;
    for (Element* e = header_->nest.first->next; e != nullptr; e = e->next) {
      if (e->kind != kIcmKind) cut.push_back(e);
    }
    return cut;
  }
  std::vector<Element*> Whole() const {
    std::vector<Element*> all;
    for (Element* e = header_->nest.first; e != nullptr; e = e->next) all.push_back(e);
    return all;
  }
  // A part placed and joined to the one before it by a move.
  Element* PlaceJoined(Element* definition, double x, double y) {
    Element* part = Place(definition, x, y);
    InsertMissingMoves(nullptr, design_);
    return part;
  }
  // Every cut neighbour is joined by one move that runs from the end of
  // the one to the start of the next.
  void ExpectJoinedByMoves() {
    Element* previous = nullptr;
    for (Element* e = header_->nest.first->next; e != nullptr; e = e->next) {
      if (e->kind == kIcmKind) continue;
      if (previous != nullptr) {
        ASSERT_EQ(e->prev->kind, kIcmKind);
        EXPECT_EQ(e->prev->prev, previous);
      }
      previous = e;
    }
  }
};

TEST_F(InnerPartsFirstTest, ADiscPlacedAfterTheRingGoesAheadOfItWithItsMovesAndNumbers) {
  Element* ring = PlaceJoined(RingComponent(design_), 1000, 500);
  Element* far = PlaceJoined(Rectangle(100, 50), 2500, 200);
  Element* disc = PlaceJoined(DiscComponent(design_), 1225, 725);
  ASSERT_EQ(Cut(), (std::vector<Element*>{ring, far, disc}));
  EXPECT_TRUE(KeepInnerPartsFirst(design_));
  EXPECT_EQ(Cut(), (std::vector<Element*>{disc, ring, far}));
  ExpectJoinedByMoves();
  EXPECT_EQ(header_->nest.last, far);
  EXPECT_EQ(disc->order, 1u);
  EXPECT_EQ(ring->order, 2u);
  EXPECT_EQ(far->order, 3u);
  EXPECT_EQ(design_.modified, 1);
  // The rule holds now: nothing more to do.
  const std::vector<Element*> kept = Whole();
  EXPECT_FALSE(KeepInnerPartsFirst(design_));
  EXPECT_EQ(Whole(), kept);
}

TEST_F(InnerPartsFirstTest, ANestWithNoPartInAnOpeningIsLeftAsItWas) {
  // The disc lies beside the ring, a square on the ring's material (a
  // clearance fault, but in no opening), parts placed after each other.
  PlaceJoined(RingComponent(design_), 1000, 500);
  PlaceJoined(DiscComponent(design_), 1700, 500);
  PlaceJoined(Rectangle(30, 30, "square.cmp"), 1285, 1035);
  PlaceJoined(FrameComponent(design_), 100, 100);
  design_.modified = 0;
  const std::vector<Element*> before = Whole();
  std::vector<std::uint32_t> orders;
  for (Element* e : before) orders.push_back(e->order);
  EXPECT_FALSE(KeepInnerPartsFirst(design_));
  EXPECT_EQ(Whole(), before);
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i]->order, orders[i]);
  EXPECT_EQ(design_.modified, 0);
}

TEST_F(InnerPartsFirstTest, ADiscInARingInTheFramesWindowIsCutFirstAtAnyDepth) {
  // The window's middle is (1250, 700).
  Element* frame = PlaceJoined(FrameComponent(design_), 1000, 500);
  Element* ring = PlaceJoined(RingComponent(design_, "small.cmp", 260, 200), 1120, 570);
  Element* disc = PlaceJoined(DiscComponent(design_), 1175, 625);
  EXPECT_TRUE(KeepInnerPartsFirst(design_));
  EXPECT_EQ(Cut(), (std::vector<Element*>{disc, ring, frame}));
  ExpectJoinedByMoves();
}

TEST_F(InnerPartsFirstTest, AGroupInTheFramesWindowAndPartsThatAreNotCut) {
  Element* archived = Place(Rectangle(100, 50), 2500, 1000);
  archived->nestElem.archived = 1;
  Element* frame = PlaceJoined(FrameComponent(design_), 1000, 500);
  Element* pair = PlaceJoined(BracketPairGroup(design_), 1100, 650);
  // A disc without a lead-in is not cut: it keeps its place.
  Element* bare = DiscComponent(design_, "bare.cmp");
  bare->cmp.first->cmpElem.leadIn.type = 0;
  Element* uncut = Place(bare, 1200, 700);
  EXPECT_TRUE(KeepInnerPartsFirst(design_));
  EXPECT_EQ(Cut(), (std::vector<Element*>{archived, uncut, pair, frame}));
}

}  // namespace
}  // namespace korv::testing
