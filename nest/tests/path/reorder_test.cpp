// The cutting-order state on a nest with entities that are not cut: what
// is entered at the start (archived parts, parts without a lead-in, plain
// texts, then the start marker), what a pick accepts, and the list built
// from the picks.
#include "nest/path/reorder.h"

#include <gtest/gtest.h>

#include "common/annot/texts.h"
#include "nest/path/moves.h"
#include "nest/tests/files/nest_files_fixture.h"

namespace korv::testing {
namespace {

class ReorderTest : public NestFilesTest {
 protected:
  void SetUp() override {
    NestFilesTest::SetUp();
    header_ = NewNest(design_, "r.nst");
    component_ = Component(design_, "a.cmp", false);
  }
  void TearDown() override {
    EndReorder();
    NestFilesTest::TearDown();
  }
  Element* Part(double x, std::uint8_t archived = 0) {
    return CreatePlacedInstance(design_, component_, {x, 100}, 0, 1, 0, archived, 0);
  }
  Element* header_ = nullptr;
  Element* component_ = nullptr;
};

TEST_F(ReorderTest, FixedEntriesComeFirstAndCannotBeUndone) {
  Element* archived = Part(100, 1);
  Element* a = Part(300);
  Element* start = CreateStartMarkerElement(design_, {50, 50}, 5);
  Element* b = Part(500);
  Element* mark = CreateStartMarkerElement(design_, {60, 60}, 5);
  mark->kind = kStopKind;
  InsertMissingMoves(nullptr, design_);
  ASSERT_EQ(BeginReorder(header_), 1);
  EXPECT_EQ(ReorderPicks().picks, (std::vector<Element*>{archived, start}));
  EXPECT_EQ(ReorderPicks().fixed, 2u);
  EXPECT_EQ(ReorderPicks().capacity, 5u);
  EXPECT_EQ(IsReorderEntry(start), 1);
  EXPECT_EQ(UndoLastPick(nullptr, design_), 0);
  // What cannot be cut is refused: the archived part, a move, nothing.
  EXPECT_EQ(PickForReorder(nullptr, design_, archived, 0), 0);
  EXPECT_EQ(PickForReorder(nullptr, design_, a->next, 0), 0);
  EXPECT_EQ(PickForReorder(nullptr, design_, nullptr, 0), 0);
  EXPECT_EQ(PickForReorder(nullptr, design_, mark, 0), 1);
  EXPECT_EQ(IsReorderComplete(), 0);
  EXPECT_EQ(PickForReorder(nullptr, design_, b, 0), 1);
  EXPECT_EQ(IsReorderComplete(), 1);
  ASSERT_EQ(FinishReorder(nullptr, design_, header_), 1);
  InsertMissingMoves(nullptr, design_);
  std::vector<Element*> cut;
  int moves = 0;
  for (Element* e = header_->nest.first->next; e != nullptr; e = e->next) {
    if (e->kind != kIcmKind) cut.push_back(e);
    moves += e->kind == kIcmKind;
  }
  EXPECT_EQ(cut, (std::vector<Element*>{archived, start, mark, b, a}));
  EXPECT_EQ(header_->nest.last, a);
  // One move for each cut neighbour: start-mark, mark-b, b-a.
  EXPECT_EQ(moves, 3);
  EXPECT_EQ(header_->nest.count, 9);
  EXPECT_FALSE(ReorderPicks().running);
}

TEST_F(ReorderTest, EndingWithoutPicksLeavesTheListAlone) {
  Element* a = Part(300);
  Element* b = Part(500);
  EXPECT_EQ(FinishReorder(nullptr, design_, header_), 0);
  ASSERT_EQ(BeginReorder(header_), 1);
  EXPECT_EQ(FinishReorder(nullptr, design_, header_), 0);
  EXPECT_EQ(header_->nest.first->next, a);
  EXPECT_EQ(header_->nest.last, b);
}

}  // namespace
}  // namespace korv::testing
