// The group path editor driven by clicks on a group of two 100 x 50 parts
// (a at (500, 500), b at (700, 500), the group placed at the plate's
// origin): lead-ins, cuts along the profile, lead-outs, rapid nodes, every
// Backspace case, the cut across members, Delete Path and the path read
// back from the group file.
#include "nest/path/group_path_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "common/component/lead_settings.h"
#include "common/model/active_set.h"
#include "nest/files/group_file.h"
#include "nest/path/group_commands.h"
#include "nest/path/group_definition.h"
#include "nest/path/moves.h"
#include "nest/tests/files/nest_files_fixture.h"

namespace korv::testing {
namespace {

// A segment as a short text: R rapid, L lead, C cut; then its end.
std::string Describe(const Element* group) {
  std::string out;
  for (const Element* s = group->group.pathFirst; s != nullptr; s = s->next) {
    const GroupPathData& d = s->groupPath;
    out += d.flag1 == 0 ? 'R' : (d.flag2 != 0 ? 'L' : 'C');
    char end[64];
    std::snprintf(end, sizeof end, "(%g,%g) ", d.end.x, d.end.y);
    out += end;
  }
  return out;
}

class GroupPathEditorTest : public NestFilesTest {
 protected:
  void SetUp() override {
    NestFilesTest::SetUp();
    header_ = NewNest(design_, "p.nst");
    component_ = Component(design_, "a.cmp");
    Element* a = CreatePlacedInstance(design_, component_, {500, 500}, 0, 1, 0, 0, 0);
    Element* b = CreatePlacedInstance(design_, component_, {700, 500}, 0, 1, 0, 0, 0);
    InsertMissingMoves(nullptr, design_);
    AddToActiveSet(nullptr, design_, a, false);
    AddToActiveSet(nullptr, design_, b, false);
    placed_ = CreateGroupFromSelection(design_, "c:", "job1", "pair.grp", "two", files_);
    ASSERT_NE(placed_, nullptr);
    group_ = placed_->nestElem.definition;
    ProcessParameters& p = GetLeadSettings().process;
    p.leadInType = kLeadInLine;
    p.leadInLength = 5;
    p.leadInAngle = 0;
    p.leadInExtension = 0;
    p.leadOutType = kLeadOutNone;
    EXPECT_EQ(BeginEditGroupPath(nullptr, design_, placed_), kPathFirstLeadIn);
  }
  void TearDown() override {
    EndEditGroupPath();
    NestFilesTest::TearDown();
  }
  int Click(double x, double y) { return EditGroupPathPick(nullptr, design_, {x, y}, 1.0); }
  // The lead-in at a's lower edge, cut to the middle of its right edge.
  void LeadInAndFirstCut() {
    EXPECT_EQ(Click(550, 500), kPathNextCut);
    EXPECT_EQ(Click(600, 525), kPathNextCut);
  }
  Element* header_ = nullptr;
  Element* component_ = nullptr;
  Element* placed_ = nullptr;
  Element* group_ = nullptr;
};

TEST_F(GroupPathEditorTest, LeadInCutsLeadOutAndRapidNodes) {
  LeadInAndFirstCut();
  // The lead-in ends at the pick, 5 outside the lower edge; the cut runs
  // the shorter way round (anticlockwise here).
  EXPECT_EQ(Describe(group_), "L(550,500) C(600,500) C(600,525) ");
  const Element* lead = group_->group.pathFirst;
  EXPECT_DOUBLE_EQ(lead->groupPath.start.x, 550);
  EXPECT_DOUBLE_EQ(lead->groupPath.start.y, 495);
  EXPECT_EQ(group_->group.flagC, 1);
  EXPECT_EQ(group_->group.flagM, 1);

  // The second cut keeps the direction although clockwise would be shorter.
  EXPECT_EQ(Click(500, 510), kPathNextCut);
  EXPECT_EQ(Describe(group_), "L(550,500) C(600,500) C(600,525) C(600,550) C(500,550) C(500,510) ");

  // Empty space: the lead-out (None: of no length), then rapid nodes.
  EXPECT_EQ(Click(400, 300), kPathNodeOrLeadIn);
  EXPECT_EQ(Click(650, 300), kPathNodeOrLeadIn);
  const std::string before = Describe(group_);
  const std::string tail = "C(500,510) L(500,510) R(650,300) ";
  EXPECT_EQ(before.substr(before.size() - tail.size()), tail);

  // A lead-in on b: the rapid runs on to where the lead-in starts.
  EXPECT_EQ(Click(750, 500), kPathNextCut);
  EXPECT_EQ(Click(780, 500), kPathNextCut);
  const Element* rapid = group_->group.pathLast->prev->prev;
  EXPECT_EQ(rapid->groupPath.flag1, 0);
  EXPECT_DOUBLE_EQ(rapid->groupPath.end.x, 750);
  EXPECT_DOUBLE_EQ(rapid->groupPath.end.y, 495);
  EXPECT_EQ(Describe(group_).substr(before.size()), "R(750,495) L(750,500) C(780,500) ");

  // Backspace after a rapid, a lead-in and one cut: all three go.
  RemoveLastPathSegment(nullptr, design_);
  EXPECT_EQ(Describe(group_), before);
  EXPECT_EQ(PathEditor().step, kPathNodeOrLeadIn);
}

TEST_F(GroupPathEditorTest, BackspaceKeepsWhatStillHasItsCut) {
  LeadInAndFirstCut();
  EXPECT_EQ(Click(500, 510), kPathNextCut);
  // After other cuts, only the last cut goes.
  RemoveLastPathSegment(nullptr, design_);
  EXPECT_EQ(Describe(group_), "L(550,500) C(600,500) C(600,525) C(600,550) C(500,550) ");
  EXPECT_EQ(PathEditor().step, kPathNextCut);
  EXPECT_DOUBLE_EQ(PathEditor().pen.y, 550);

  // Right after a lead-out, only the lead-out goes.
  GetLeadSettings().process.leadOutType = kLeadOutLine;
  GetLeadSettings().process.leadOutLength = 5;
  EXPECT_EQ(Click(400, 300), kPathNodeOrLeadIn);
  EXPECT_EQ(group_->group.pathLast->groupPath.flag2, 1);
  EXPECT_NE(group_->group.pathLast->groupPath.start.y, group_->group.pathLast->groupPath.end.y);
  RemoveLastPathSegment(nullptr, design_);
  EXPECT_EQ(Describe(group_), "L(550,500) C(600,500) C(600,525) C(600,550) C(500,550) ");

  // Down to a lead-in with nothing before it: it goes with its cut.
  RemoveLastPathSegment(nullptr, design_);
  RemoveLastPathSegment(nullptr, design_);
  RemoveLastPathSegment(nullptr, design_);
  EXPECT_EQ(Describe(group_), "L(550,500) C(600,500) ");
  RemoveLastPathSegment(nullptr, design_);
  EXPECT_EQ(Describe(group_), "");
  EXPECT_EQ(group_->group.flagC, 0);
  EXPECT_EQ(PathEditor().step, kPathFirstLeadIn);
  RemoveLastPathSegment(nullptr, design_);
  EXPECT_EQ(Describe(group_), "");
}

TEST_F(GroupPathEditorTest, ACutAcrossMembersNeedsTheTorchAtThePen) {
  // Without a feed segment ending at the pen nothing is drawn across.
  EXPECT_EQ(Click(550, 500), kPathNextCut);
  EXPECT_EQ(Click(750, 500), kPathNextCut);
  EXPECT_EQ(Describe(group_), "");
  // After a cut ending at the pen: one straight feed line.
  EndEditGroupPath();
  BeginEditGroupPath(nullptr, design_, placed_);
  LeadInAndFirstCut();
  EXPECT_EQ(Click(700, 525), kPathNextCut);
  EXPECT_EQ(Describe(group_), "L(550,500) C(600,500) C(600,525) C(700,525) ");
  const GroupPathData& across = group_->group.pathLast->groupPath;
  EXPECT_EQ(across.segmentType, 2);
  EXPECT_DOUBLE_EQ(across.start.x, 600);
  // A pick off the group's profiles, or at the pen with the torch on, ends
  // the cut with a lead of no length.
  EXPECT_EQ(Click(700, 525), kPathNodeOrLeadIn);
  EXPECT_EQ(Describe(group_).substr(Describe(group_).size() - 11), "L(700,525) ");
}

TEST_F(GroupPathEditorTest, DeleteAndTheGroupFileKeepThePath) {
  LeadInAndFirstCut();
  const std::string drawn = Describe(group_);
  ASSERT_EQ(WriteGroupFile(design_, group_, files_), 1);
  Element* copy = CreateGroupDefinition(design_, "c:", "job1", "pair.grp", "", 0);
  ASSERT_EQ(LoadGroupDefinition(design_, copy, files_), 1);
  EXPECT_EQ(Describe(copy), drawn);
  EXPECT_EQ(copy->group.flagC, 1);

  // Delete Path frees every segment and marks the group changed; on a
  // group without a path it still marks it changed.
  const int count = design_.elementCount;
  DeleteGroupPath(nullptr, design_, placed_);
  EXPECT_EQ(Describe(group_), "");
  EXPECT_EQ(design_.elementCount, count - 3);
  EXPECT_EQ(group_->group.flagC, 0);
  group_->group.flagM = 0;
  DeleteGroupPath(nullptr, design_, placed_);
  EXPECT_EQ(group_->group.flagM, 1);
}

TEST_F(GroupPathEditorTest, ShorterWayFollowsTheProfile) {
  const Element* profile = component_->cmp.first->cmpElem.target;
  EXPECT_DOUBLE_EQ(ProfileLengthToPoint(profile, {100, 25}), 125);
  EXPECT_EQ(ShorterWayDirection(profile, {50, 0}, {100, 25}), 1);
  EXPECT_EQ(ShorterWayDirection(profile, {100, 25}, {50, 0}), -1);
  EXPECT_EQ(ShorterWayDirection(profile, {10, 0}, {0, 10}), -1);
}

}  // namespace
}  // namespace korv::testing
