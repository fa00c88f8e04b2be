// Enslave, Free, Archive, Unarchive, Reset Lead-in and the drop of added
// parts on a nest of rectangles: the moves they delete and make, the
// fixed run at the head of the list, and a seeded random run of them that
// keeps the nest's order sound after every step.
#include "nest/edit/cutting_state.h"

#include <random>

#include "common/model/active_set.h"
#include "common/instances/sequence_services.h"
#include "common/model/cutting_sequence.h"
#include "nest/edit/add_component.h"
#include "nest/edit/selection_filters.h"
#include "nest/path/moves.h"
#include "nest/path/nest_order.h"
#include "nest/tests/edit/edit_fixture.h"

namespace korv::testing {
namespace {

class CuttingStateTest : public NestEditTest {
 public:
  void SetUp() override {
    NestEditTest::SetUp();
    rect_ = Rectangle(100, 50, "rect.cmp");
    bare_ = Rectangle(80, 40, "bare.cmp", 0);
  }
  void Select(std::initializer_list<Element*> elements) {
    ClearActiveSet(nullptr, design_);
    for (Element* e : elements) AddToActiveSet(nullptr, design_, e, false);
  }
  // What the shell does after each cutting-state command.
  void Renumber() {
    InsertMissingMoves(nullptr, design_);
    RenumberNest(design_);
  }
  // Adds a part as Edit/Add Component does and drops it where it is.
  Element* AddAndDrop(const char* name, double x, double y) {
    Element* placed = PlaceComponentByName(design_, name);
    if (placed == nullptr) return nullptr;
    placed->nestElem.position = {x, y};
    FinishPlacing(nullptr, design_, placed);
    Renumber();
    return placed;
  }
  // The plate; the fixed run (no moves, its end the insertion point); then
  // the entities that are cut, each joined to the one before by a move;
  // cutting-order numbers as RenumberNest gives them.
  void ExpectSoundOrder(const std::string& step) {
    const std::vector<Element*> nest = Nest();
    ASSERT_FALSE(nest.empty());
    ASSERT_EQ(nest[0]->kind, kPlateKind) << step;
    std::size_t i = 1;
    while (i < nest.size() && IsFixedRunEntity(nest[i])) {
      EXPECT_NE(nest[i]->kind, kIcmKind) << step;
      ++i;
    }
    EXPECT_EQ(program_.cuttingInsertionPoint, nest[i - 1]) << step << ": the fixed run ends on its last element";
    bool moveSince = true;
    bool first = true;
    for (; i < nest.size(); ++i) {
      const Element* e = nest[i];
      EXPECT_FALSE(IsFixedRunEntity(e)) << step << ": fixed-run entity at " << i;
      if (e->kind == kIcmKind) {
        moveSince = true;
        continue;
      }
      if (!IsMoveJoinedEntity(e)) continue;
      if (!first) {
        EXPECT_TRUE(moveSince) << step << ": no move before entity " << i;
      }
      first = false;
      moveSince = false;
    }
    EXPECT_EQ(header_->nest.count, static_cast<int>(nest.size())) << step;
    std::vector<std::uint32_t> orders;
    for (Element* e : nest) orders.push_back(e->order);
    RenumberNest(design_);
    std::vector<std::uint32_t> renumbered;
    for (Element* e : Nest()) renumbered.push_back(e->order);
    EXPECT_EQ(orders, renumbered) << step;
  }
  Element* rect_ = nullptr;
  Element* bare_ = nullptr;
};

TEST_F(CuttingStateTest, EnslaveDeletesTheMovesAroundAndJoinsTheFixedRun) {
  Element* a = Place(rect_, 100, 100);
  Element* b = Place(rect_, 300, 100);
  Element* c = Place(rect_, 500, 100);
  Renumber();
  ASSERT_EQ(Nest().size(), 6u) << "plate a move b move c";
  Select({b});
  ASSERT_EQ(EnslaveSelection(nullptr, design_), 1);
  Renumber();
  EXPECT_EQ(messages_.CaptionsAndTexts("|").back(),
            "Korvaline Lite|Enslaving these elements will delete all inter-component moves between components");
  std::vector<Element*> nest = Nest();
  ASSERT_EQ(nest.size(), 5u);
  EXPECT_EQ(nest[1], b);
  EXPECT_EQ(nest[2], a);
  EXPECT_EQ(nest[3]->kind, kIcmKind);
  EXPECT_EQ(nest[4], c);
  EXPECT_EQ(program_.cuttingInsertionPoint, b);
  ExpectSoundOrder("enslaved b");

  // A second one goes right after the first.
  Select({c});
  EnslaveSelection(nullptr, design_);
  Renumber();
  nest = Nest();
  EXPECT_EQ(nest[2], c);
  EXPECT_EQ(program_.cuttingInsertionPoint, c);

  // Cancel changes nothing.
  messages_.answers = {IDCANCEL};
  Select({a});
  EXPECT_EQ(EnslaveSelection(nullptr, design_), 0);
  EXPECT_EQ(a->nestElem.enslaved, 0);
}

TEST_F(CuttingStateTest, FreeStepsTheFixedRunBackAndLinksTheFreedPart) {
  Element* a = Place(rect_, 100, 100);
  Element* b = Place(rect_, 300, 100);
  Renumber();
  Select({a});
  EnslaveSelection(nullptr, design_);
  Renumber();
  ASSERT_EQ(program_.cuttingInsertionPoint, a);
  // The nest ends with a move: it is pointed at the freed part instead of a
  // new one being made.
  Element* tail = CreateInterCutMove(design_, 900, 900, 0);
  Select({a});
  FreeSelection(nullptr, design_);
  EXPECT_EQ(program_.cuttingInsertionPoint, header_->nest.first) << "back to the plate";
  std::vector<Element*> nest = Nest();
  ASSERT_EQ(nest.size(), 4u);
  EXPECT_EQ(nest[1], b);
  EXPECT_EQ(nest[2], tail);
  EXPECT_EQ(nest[3], a);
  const Point start = Sequence().GetElementStartPoint(a, 0);
  EXPECT_NEAR(tail->icm.end.x, start.x, 1e-9);
  EXPECT_NEAR(tail->icm.end.y, start.y, 1e-9);
  EXPECT_EQ(a->nestElem.enslaved, 0);
  Renumber();
  ExpectSoundOrder("freed a");
}

TEST_F(CuttingStateTest, ArchiveAndUnarchive) {
  Element* a = Place(rect_, 100, 100);
  Element* b = Place(bare_, 300, 100);
  Element* c = Place(rect_, 500, 100);
  Renumber();
  Select({a, b});
  ASSERT_EQ(SetArchived(nullptr, design_, true, true), 1);
  Renumber();
  EXPECT_EQ(messages_.CaptionsAndTexts("|").back(),
            "Korvaline Lite|Archiving these elements will delete all inter-component moves between components");
  std::vector<Element*> nest = Nest();
  ASSERT_EQ(nest.size(), 4u);
  EXPECT_EQ(nest[1], a);
  EXPECT_EQ(nest[2], b);
  EXPECT_EQ(nest[3], c);
  EXPECT_EQ(a->nestElem.archived, 1);
  ExpectSoundOrder("archived a and b");

  // Unarchive: a part without a lead-in stays archived.
  Select({a, b, c});
  EXPECT_EQ(DeselectWithoutLeadIn(nullptr, design_), 1);
  SetArchived(nullptr, design_, false, true);
  Renumber();
  EXPECT_EQ(a->nestElem.archived, 0);
  EXPECT_EQ(b->nestElem.archived, 1);
  EXPECT_FALSE(IsElementActive(c)) << "not archived: left the selection";
  nest = Nest();
  EXPECT_EQ(nest[1], b);
  EXPECT_EQ(nest.back(), a);
  ExpectSoundOrder("unarchived a");
}

TEST_F(CuttingStateTest, AddedPartsGetTheirMoveOnTheDropAndPartsWithoutLeadInAreArchived) {
  Place(rect_, 100, 100);
  Element* second = AddAndDrop("rect", 300, 100);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->nestElem.definition, rect_) << "the definition in the nest is reused";
  std::vector<Element*> nest = Nest();
  ASSERT_EQ(nest.size(), 4u);
  const Element* move = nest[2];
  ASSERT_EQ(move->kind, kIcmKind);
  const Point start = Sequence().GetElementStartPoint(second, 0);
  EXPECT_NEAR(move->icm.end.x, start.x, 1e-9);
  EXPECT_NEAR(move->icm.end.y, start.y, 1e-9);

  // The second instance starts at the angle of the one already placed.
  Nest()[1]->nestElem.angle = PI / 2;
  Element* turned = PlaceComponentByName(design_, "rect.cmp");
  EXPECT_NEAR(turned->nestElem.angle, second->nestElem.angle, 1e-12);
  FinishPlacing(nullptr, design_, turned);

  Place(bare_, 700, 700);
  const std::size_t before = messages_.CaptionsAndTexts("|").size();
  Element* bare = AddAndDrop("bare", 900, 700);
  EXPECT_EQ(bare->nestElem.archived, 1);
  EXPECT_EQ(messages_.CaptionsAndTexts("|").size(), before) << "archived without a question";
  ExpectSoundOrder("bare part dropped");
}

TEST_F(CuttingStateTest, ResetLeadInGivesBackTheComponentsLeads) {
  Element* a = Place(rect_, 100, 100);
  Element* b = Place(rect_, 300, 100);
  Renumber();
  b->nestElem.leadIn.type = 123;
  b->nestElem.leadIn.entry = {100, 25};
  b->nestElem.leadIn.pierce = {105, 25};
  b->nestElem.leadFlag = 1;
  Select({b});
  ResetLeadIns(nullptr, design_);
  EXPECT_EQ(b->nestElem.leadIn.type, 0);
  EXPECT_EQ(b->nestElem.leadOut.type, 133);
  const Element* move = b->prev;
  ASSERT_EQ(move->kind, kIcmKind);
  const Point start = Sequence().GetElementStartPoint(b, 0);
  EXPECT_NEAR(move->icm.end.x, start.x, 1e-9);
  EXPECT_NEAR(start.x, 300 - 5, 1e-9) << "the component's pierce point";
  (void)a;
}

TEST_F(CuttingStateTest, SelectionFiltersAndGroupTests) {
  Element* a = Place(rect_, 100, 100);
  Element* bare = Place(bare_, 300, 100);
  Select({a});
  EXPECT_FALSE(SelectionHasEnslaved(design_));
  a->nestElem.enslaved = 1;
  EXPECT_TRUE(SelectionHasEnslaved(design_)) << "a single enslaved part counts";
  EXPECT_FALSE(CanCreateGroup(design_));
  a->nestElem.enslaved = 0;
  Select({a, bare});
  EXPECT_TRUE(CanCreateGroup(design_));
  EXPECT_EQ(DeselectWithoutLeadIn(nullptr, design_), 1);
  EXPECT_EQ(GetActiveCount(design_), 1);
}

TEST_F(CuttingStateTest, ASeededRandomRunKeepsTheOrderSound) {
  std::mt19937 random(2812);
  for (int i = 0; i < 6; ++i) Place(i % 3 == 2 ? bare_ : rect_, 100 + 150.0 * i, 100);
  Renumber();
  ExpectSoundOrder("start");
  for (int step = 0; step < 200; ++step) {
    std::vector<Element*> candidates;
    for (Element* e : Nest()) {
      if (e->kind != kPlateKind) candidates.push_back(e);
    }
    ClearActiveSet(nullptr, design_);
    for (Element* e : candidates) {
      if (random() % 3 == 0) AddToActiveSet(nullptr, design_, e, false);
    }
    const int op = static_cast<int>(random() % 5);
    std::string name;
    switch (op) {
      case 0:
        name = "enslave";
        DeselectArchived(nullptr, design_);
        DeselectStartEntity(nullptr, design_);
        if (GetActiveCount(design_) > 0) EnslaveSelection(nullptr, design_);
        break;
      case 1:
        name = "free";
        DeselectArchived(nullptr, design_);
        if (GetActiveCount(design_) > 0) FreeSelection(nullptr, design_);
        break;
      case 2:
        name = "archive";
        DeselectArchived(nullptr, design_);
        if (GetActiveCount(design_) > 0) SetArchived(nullptr, design_, true, true);
        break;
      case 3:
        name = "unarchive";
        DeselectWithoutLeadIn(nullptr, design_);
        if (GetActiveCount(design_) > 0) SetArchived(nullptr, design_, false, true);
        break;
      default:
        name = "drop";
        if (Nest().size() < 40) AddAndDrop(random() % 3 == 0 ? "bare" : "rect", 50.0 + random() % 2800, 50.0 + random() % 1400);
        break;
    }
    Renumber();
    ExpectSoundOrder("step " + std::to_string(step) + " " + name);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace korv::testing
