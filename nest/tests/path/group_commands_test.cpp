// Group/Create and Group/Dissolve on a nest of 100 x 50 parts: what happens
// to the moves on Create, members left where the turned and mirrored group
// showed them, and the definition kept while a placed instance remains.
#include "nest/path/group_commands.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/model/active_set.h"
#include "common/model/tolerances.h"
#include "nest/path/group_definition.h"
#include "nest/path/moves.h"
#include "nest/tests/files/nest_files_fixture.h"

namespace korv::testing {
namespace {

std::vector<Element*> Listed(const Element* first) {
  std::vector<Element*> out;
  for (Element* e = const_cast<Element*>(first); e != nullptr; e = e->next) out.push_back(e);
  return out;
}

class GroupCommandsTest : public NestFilesTest {
 protected:
  void SetUp() override {
    NestFilesTest::SetUp();
    header_ = NewNest(design_, "g.nst");
    component_ = Component(design_, "a.cmp", false);
    a_ = CreatePlacedInstance(design_, component_, {100, 100}, 0, 1, 0, 0, 0);
    ab_ = CreateInterCutMove(design_, 300, 125, 0);
    b_ = CreatePlacedInstance(design_, component_, {300, 100}, 0, 1, 0, 0, 0);
    bc_ = CreateInterCutMove(design_, 500, 125, 0);
    c_ = CreatePlacedInstance(design_, component_, {500, 100}, 0, 1, 0, 0, 0);
  }
  void Select(std::initializer_list<Element*> elements) {
    ClearActiveSet(nullptr, design_);
    for (Element* e : elements) AddToActiveSet(nullptr, design_, e, false);
  }
  Element* Create(const char* name) {
    return CreateGroupFromSelection(design_, "c:", "job1", name, "made here", files_);
  }
  Element* header_ = nullptr;
  Element* component_ = nullptr;
  Element *a_ = nullptr, *ab_ = nullptr, *b_ = nullptr, *bc_ = nullptr, *c_ = nullptr;
};

TEST_F(GroupCommandsTest, MovesAreKeptDeletedOrReplacedOnCreate) {
  Select({a_, b_});
  Element* placed = Create("ab.grp");
  ASSERT_NE(placed, nullptr);
  const Element* group = placed->nestElem.definition;
  // The move between the two members went with them.
  EXPECT_EQ(Listed(group->group.first), (std::vector<Element*>{a_, ab_, b_}));
  // The move from b to c had one end in the group: deleted, and a new
  // rapid move joins what is left.
  const std::vector<Element*> nest = Listed(header_->nest.first);
  ASSERT_EQ(nest.size(), 4u);
  EXPECT_EQ(nest[1], c_);
  EXPECT_EQ(nest[2]->kind, kIcmKind);
  EXPECT_EQ(nest[2]->icm.feed, 0);
  EXPECT_EQ(nest[3], placed);
  EXPECT_EQ(header_->nest.count, 4);
  EXPECT_TRUE(std::filesystem::exists(Folder("group") / "AB.GRP")) << "written at once";
  EXPECT_EQ(group->group.flagM, 0);
  EXPECT_EQ(GetActiveCount(design_), 0);
}

TEST_F(GroupCommandsTest, ADissolvedTurnedMirroredGroupLeavesItsMembersWhereShown) {
  Select({a_, ab_, b_});
  Element* placed = Create("ab.grp");
  ASSERT_NE(placed, nullptr);
  placed->nestElem.position = {1000, 500};
  placed->nestElem.angle = PI / 2;
  placed->nestElem.mirror = -1;
  Select({placed});
  DissolveGroups(design_);
  std::vector<Element*> parts;
  for (Element* e = header_->nest.first; e != nullptr; e = e->next) {
    if (e->kind == kNestElemKind && e != c_) parts.push_back(e);
  }
  ASSERT_EQ(parts.size(), 2u);
  // As a mirrored instance is shown: x negated, then turned by its angle
  // less a half turn (-90 degrees here), then moved. (100, 100) becomes
  // (-100, 100), then (100, 100), then (1100, 600); (300, 100) ends at
  // (1100, 800).
  EXPECT_NEAR(parts[0]->nestElem.position.x, 1100, 1e-6);
  EXPECT_NEAR(parts[0]->nestElem.position.y, 600, 1e-6);
  EXPECT_EQ(parts[0]->nestElem.mirror, -1);
  EXPECT_NEAR(parts[1]->nestElem.position.x, 1100, 1e-6);
  EXPECT_NEAR(parts[1]->nestElem.position.y, 800, 1e-6);
  // The move between them went along.
  ASSERT_EQ(parts[0]->next->kind, kIcmKind);
  EXPECT_EQ(parts[0]->next->next, parts[1]);
  EXPECT_EQ(FindGroupDefinition(design_, "ab.grp"), nullptr) << "its last instance dissolved";
}

TEST_F(GroupCommandsTest, DissolvingOneOfTwoKeepsTheDefinition) {
  Select({a_, ab_, b_});
  Element* placed = Create("ab.grp");
  Element* group = placed->nestElem.definition;
  Element* again = CreatePlacedInstance(design_, group, {0, 800}, 0, 1, 0, 0, 0);
  Select({placed});
  DissolveGroups(design_);
  EXPECT_EQ(FindGroupDefinition(design_, "ab.grp"), group);
  Select({again});
  DissolveGroups(design_);
  EXPECT_EQ(FindGroupDefinition(design_, "ab.grp"), nullptr);
}

TEST_F(GroupCommandsTest, AnEmptySelectionMakesNothing) {
  ClearActiveSet(nullptr, design_);
  EXPECT_EQ(Create("none.grp"), nullptr);
  EXPECT_EQ(header_->nest.count, 6);
}

}  // namespace
}  // namespace korv::testing
