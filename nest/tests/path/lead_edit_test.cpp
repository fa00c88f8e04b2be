// Own lead-ins of a placed 100 x 50 part (at (500, 500), its component led
// in half way up its left edge): the records a pick takes with and without
// Ctrl, the refusals that leave the instance as it was, the cutting
// direction toggled twice, and an own lead point off the profile in a nest
// file.
#include "common/resource_ids/message_ids.h"
#include "nest/edit/lead_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/component/lead_settings.h"
#include "nest/edit/lead_restore.h"
#include "nest/files/nest_file.h"
#include "nest/tests/files/nest_files_fixture.h"

namespace korv::testing {
namespace {

class LeadEditTest : public NestFilesTest {
 protected:
  void SetUp() override {
    NestFilesTest::SetUp();
    program_.status = &errors_;
    header_ = NewNest(design_, "l.nst");
    component_ = Component(design_, "a.cmp");
    part_ = CreatePlacedInstance(design_, component_, {500, 500}, 0, 1, 0, 0, 0);
    LeadSettings& s = GetLeadSettings();
    s.proximityCheck = 0;
    s.process.leadInType = kLeadInA180;
    s.process.leadInLength = 8;
    s.process.leadInAngle = 0.5;
    s.process.leadInExtension = 0;
    s.process.leadOutType = kLeadOutNone;
    s.process.majorDirection = 1;
  }
  RecordingStatusSink errors_;
  Element* header_ = nullptr;
  Element* component_ = nullptr;
  Element* part_ = nullptr;
};

TEST_F(LeadEditTest, APickTakesTheComponentsLeadAndCtrlTheProcesss) {
  LeadInRecord& componentIn = component_->cmp.first->cmpElem.leadIn;
  componentIn.type = kLeadInArc;
  componentIn.angle = 0.25;
  const NestElemData& n = part_->nestElem;

  // On the right edge, without Ctrl: the component's Arc 90 with its values.
  ASSERT_EQ(SetInstanceLeadIn(nullptr, design_, part_, 0, {600.4, 510}, 1.0, true), 1);
  EXPECT_EQ(n.leadIn.type & 0xFF, kLeadInArc);
  EXPECT_DOUBLE_EQ(n.leadIn.angle, 0.25);
  EXPECT_EQ(n.leadIn.side, componentIn.side);
  EXPECT_DOUBLE_EQ(n.leadIn.entry.x, 100);
  EXPECT_DOUBLE_EQ(n.leadIn.entry.y, 10);
  EXPECT_EQ(design_.modified, 1);

  // With Ctrl: the process's Arc 180, its angle taken as 0, the side from
  // the process's major direction.
  ASSERT_EQ(SetInstanceLeadIn(nullptr, design_, part_, kLeadKeyControl, {550, 550.3}, 1.0, true), 1);
  EXPECT_EQ(n.leadIn.type & 0xFF, kLeadInA180);
  EXPECT_DOUBLE_EQ(n.leadIn.angle, 0);
  EXPECT_DOUBLE_EQ(n.leadIn.length, 8);
  EXPECT_EQ(n.leadIn.side, -1);
  EXPECT_DOUBLE_EQ(n.leadIn.entry.y, 50);
  // A half turn: the lead starts a diameter (the length) off the profile.
  EXPECT_NEAR(std::hypot(n.leadIn.pierce.x - n.leadIn.entry.x, n.leadIn.pierce.y - n.leadIn.entry.y), 8, 1e-9);
}

TEST_F(LeadEditTest, RefusedPicksLeaveTheInstanceAsItWas) {
  ASSERT_EQ(SetInstanceLeadIn(nullptr, design_, part_, 0, {600, 510}, 1.0, true), 1);
  const LeadInRecord before = part_->nestElem.leadIn;
  // 1.5 mm off the profile with a gravity of 1 mm.
  EXPECT_EQ(SetInstanceLeadIn(nullptr, design_, part_, 0, {601.5, 530}, 1.0, true), 0);
  EXPECT_EQ(errors_.ErrorsShown(), (std::vector<int>{50230}));
  EXPECT_DOUBLE_EQ(part_->nestElem.leadIn.entry.y, before.entry.y);
  // The lead-in would start within the proximity distance of the profile.
  GetLeadSettings().proximityCheck = 1;
  GetLeadSettings().proximityDistance = 10;
  EXPECT_EQ(SetInstanceLeadIn(nullptr, design_, part_, 0, {600, 530}, 1.0, true), 0);
  EXPECT_EQ(errors_.ErrorsShown(), (std::vector<int>{50230, 50083})) << "too short, lengthen it";
  EXPECT_DOUBLE_EQ(part_->nestElem.leadIn.entry.y, before.entry.y);
  EXPECT_DOUBLE_EQ(part_->nestElem.leadIn.pierce.x, before.pierce.x);
  // Lengthened in Options/Component, the lead-in a Ctrl-Pick takes stands
  // clear of the profile.
  GetLeadSettings().process.leadInLength = 12;
  EXPECT_EQ(SetInstanceLeadIn(nullptr, design_, part_, kLeadKeyControl, {600, 530}, 1.0, true), 1);
  EXPECT_DOUBLE_EQ(part_->nestElem.leadIn.length, 12);
}

TEST_F(LeadEditTest, PickErrorsNameWhatCannotBeLed) {
  Element* precut = Component(design_, "p.cmp", false);
  precut->cmp.first->cmpElem.role = kRoleMajorWithPreCut;
  Element* bare = Component(design_, "b.cmp", false);
  bare->cmp.first->cmpElem.leadIn.type = 0;
  Element* archivedBare = CreatePlacedInstance(design_, bare, {900, 500}, 0, 1, 0, 1, 0);
  Element* archivedLed = CreatePlacedInstance(design_, component_, {1100, 500}, 0, 1, 0, 1, 0);
  Element* precutPart = CreatePlacedInstance(design_, precut, {1300, 500}, 0, 1, 0, 0, 0);
  EXPECT_EQ(LeadInPickError(nullptr), kErrorNoComponent);
  EXPECT_EQ(LeadInPickError(part_), 0);
  EXPECT_EQ(LeadInPickError(archivedBare), 0);
  EXPECT_EQ(LeadInPickError(archivedLed), kErrorNoComponent);
  EXPECT_EQ(LeadInPickError(precutPart), kErrorPreCutLeadIn);
  EXPECT_EQ(DirectionPickError(precutPart), kErrorPreCutDirection);
  EXPECT_EQ(SetInstanceLeadIn(nullptr, design_, precutPart, 0, {1300, 510}, 1.0, true), 0);
}

TEST_F(LeadEditTest, DirectionTwiceComesBack) {
  const std::int8_t side = component_->cmp.first->cmpElem.leadIn.side;
  ToggleCuttingDirection(nullptr, design_, part_, 1.0);
  EXPECT_EQ(part_->nestElem.leadIn.side, -side);
  EXPECT_EQ(part_->nestElem.leadIn.type & 0xFF, kLeadInLine);
  const LeadInRecord once = part_->nestElem.leadIn;
  ToggleCuttingDirection(nullptr, design_, part_, 1.0);
  const LeadInRecord& twice = part_->nestElem.leadIn;
  EXPECT_EQ(twice.side, side);
  EXPECT_EQ(twice.type & 0xFF, kLeadInLine);
  EXPECT_DOUBLE_EQ(twice.entry.x, once.entry.x);
  EXPECT_DOUBLE_EQ(twice.entry.y, once.entry.y);
  // A straight lead square to the left edge, outside the part.
  EXPECT_DOUBLE_EQ(twice.pierce.x, -5);
  EXPECT_DOUBLE_EQ(twice.pierce.y, 25);
}

TEST_F(LeadEditTest, AnOwnLeadPointOffTheProfileIsNotRestored) {
  ASSERT_EQ(SetInstanceLeadIn(nullptr, design_, part_, 0, {600, 510}, 1.0, true), 1);
  part_->nestElem.leadIn.entry = {50, 30};  // inside the part
  const std::string bytes = BuildNestFileBytes(design_, header_, files_, {});
  DestroyDesign(design_);
  ConstructDesign(design_, &program_);
  Element* header = NewNestHeaderOnly(design_, "l.nst");
  ASSERT_EQ(LoadNestFileBytes(nullptr, design_, bytes, files_), 1);
  const auto& texts = errors_.texts;
  EXPECT_NE(std::find(texts.begin(), texts.end(), std::string(kPointNotOnMajorText)), texts.end());
  Element* read = nullptr;
  for (Element* e = header->nest.first; e != nullptr; e = e->next) {
    if (e->kind == kNestElemKind) read = e;
  }
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->nestElem.leadIn.type & 0xFF, 0);
}

}  // namespace
}  // namespace korv::testing
