/*
 * Checks how placed components, groups and their leads are drawn, by comparing recorded GDI calls
 * and the current pens with expected ones. The fixture builds one square component with leads and
 * leaves a nest as the open container; a test then places an instance in it, or closes it to draw
 * the component by itself, and reads the calls. Reset separates one draw's calls from the next.
 * World (x, y) lands on pixel (x, 700 - y).
 */
#include "common/draw/nest_draw.h"

#include "common/component/component.h"
#include "common/draw/component_draw.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/model/lead_types.h"
#include "common/tests/draw/draw_fixture.h"

namespace korv {
namespace {

class NestDrawTest : public testing::DrawFixture {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    // The outline spans -10 to 10 both ways, so the entry (0, -10) is the middle of its lower side
    // and the pierce (0, -5) lies 5 inside, matching the length.
    Element* outline = Square(-10, -10, 20);
    definition_ = CreateComponent(design_, "c:", "root", "PART", "part", 0);
    LeadInRecord in{};
    in.entry = {0, -10};
    in.pierce = {0, -5};
    in.type = 123;
    in.length = 5;
    in.side = 1;
    LeadOutRecord out{};
    out.type = 133;
    CreateComponentElement(design_, definition_, outline, kRoleClosedMajor, &in, &out);
    nest_ = AppendElement(design_, kNestKind);
    design_.container = nest_;
  }
  void TearDown() override {
    design_.container = nullptr;
    DrawFixture::TearDown();
  }
  // Needs the nest as design_.container, since the item is appended through the design while
  // nest.count is raised here by hand. A component passes on its own mirror; a group gets 1.
  Element* Place(Element* definition, Point at, int order) {
    Element* item = AllocateElement(design_, kNestElemKind);
    item->nestElem.definition = definition;
    item->nestElem.position = at;
    item->nestElem.mirror = definition->kind == kComponentKind ? definition->cmp.mirror : 1;
    item->order = static_cast<std::uint32_t>(order);
    AppendToContainer(design_, item);
    ++nest_->nest.count;
    return item;
  }
  // Returns the last colour set before the first TextOut, because a later change cannot affect
  // text already drawn. Without a TextOut the result matches neither black nor white.
  std::string LabelColour() const {
    std::string colour;
    for (const std::string& c : Calls()) {
      if (c.rfind("SetTextColor", 0) == 0) colour = c;
      if (c.rfind("TextOut", 0) == 0) return colour;
    }
    return "no label";
  }
  Element* definition_ = nullptr;
  Element* nest_ = nullptr;
};

TEST_F(NestDrawTest, PlacedComponentLooksAndLabels) {
  UiPens& p = Pens();
  Element* item = Place(definition_, {100, 100}, 7);
  const std::string black = "SetTextColor 0";
  const std::string white = FormatC("SetTextColor %d", static_cast<int>(RGB(255, 255, 255)));
  struct Case {
    const char* name;
    bool active, archived, enslaved;
    std::uint16_t lead, ownLead;  // the component's and the instance's lead-in types
    std::int32_t tooClose, dodgy;
    HPEN pen;
    HPEN outline;
    std::string label;
  };
  // Rows with two states fix which one wins: archived beats too close even when cut. An unselected
  // instance takes the too-close pen only if the component or the instance has a lead-in type,
  // while a selected one needs none.
  const Case cases[] = {
      {"normal", false, false, false, 0, 0, 0, 0, nullptr, p.ComponentPen, black},
      {"selected", true, false, false, 0, 0, 0, 0, nullptr, p.ActiveThickPen, black},
      {"selected too close", true, false, false, 0, 0, 1, 0, nullptr, p.ActiveTooClosePen, black},
      {"archived", false, true, false, 0, 0, 0, 0, nullptr, p.ElementPen, white},
      {"too close but not cut", false, false, false, 0, 0, 1, 0, nullptr, p.ComponentPen, black},
      {"too close, cut from the component's lead-in", false, false, false, kLeadInLine, 0, 1, 0, nullptr,
       p.TooClosePen, black},
      {"too close, cut from its own lead-in", false, false, false, 0, kLeadInArc, 1, 0, nullptr, p.TooClosePen,
       black},
      {"too close and cut but archived", false, true, false, kLeadInLine, 0, 1, 0, nullptr, p.ElementPen, white},
      {"dodgy and cut", false, false, false, kLeadInLine, 0, 0, 1, nullptr, p.DodgyCompPen, black},
      {"enslaved", false, false, true, 0, 0, 0, 0, nullptr, p.ComponentPen, white},
      {"erased", false, false, false, 0, 0, 0, 0, p.ErasePen, p.ErasePen, white},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearActiveSet(nullptr, design_);
    if (c.active) AddToActiveSet(nullptr, design_, item, true);
    item->nestElem.archived = c.archived;
    item->nestElem.enslaved = c.enslaved;
    item->nestElem.tooClose = c.tooClose;
    // A type of 0 also replaces the 123 from SetUp, so those rows count as not cut.
    definition_->cmp.first->cmpElem.leadIn.type = c.lead;
    item->nestElem.leadIn.type = c.ownLead;
    definition_->cmp.dodgy = c.dodgy;
    Reset();
    DrawElement(dc_, item, c.pen);
    EXPECT_EQ(CurrentPens().outlinePen, c.outline);
    EXPECT_EQ(LabelColour(), c.label);
  }
  // No label while dragging, nor with cutting order hidden.
  ClearActiveSet(nullptr, design_);
  // After the last row the states are all off, as in the first row, which did draw a label, so
  // dragging alone accounts for the missing text.
  Switches().dragging = true;
  Reset();
  DrawElement(dc_, item, nullptr);
  EXPECT_TRUE(Only("TextOut").empty());
}

TEST_F(NestDrawTest, DrillingDatumOnlyInTheDesignProgram) {
  Element* set = AppendElement(design_, kSetKind);
  set->set.params.holeKind = 0;
  CreateComponentElement(design_, definition_, set, kRoleHoleSet, nullptr, nullptr);
  design_.container = nullptr;
  DrawElement(dc_, definition_, nullptr);
  EXPECT_EQ(Only("Ellipse").size(), 1u);  // the datum's circle
  UiResources().host = UiHost::Nesting;
  Reset();
  DrawElement(dc_, definition_, nullptr);
  EXPECT_TRUE(Only("Ellipse").empty());
}

TEST_F(NestDrawTest, UnderrunErasesTheUncutStretch) {
  // The negative overrun makes the cut leave the edge at (-5, -10), 5 short of the entry at (0,
  // -10); that gap must not look cut.
  ComponentElemData& m = definition_->cmp.first->cmpElem;
  m.leadOut.type = 131;
  m.leadOut.length = 5;
  m.leadOut.overrun = -5;
  m.leadOut.exit = {-5, -10};
  m.leadOut.end = {-5, -5};
  design_.container = nullptr;
  DrawElement(dc_, definition_, nullptr);
  const std::vector<std::string> calls = Calls();
  const auto erase = std::find(calls.begin(), calls.end(), PenCall(Pens().ErasePen));
  ASSERT_NE(erase, calls.end());
  // From the exit back to the entry on the same edge, then the lead-out again.
  ASSERT_GE(calls.end() - erase, 3);
  // World to pixel adds a half and drops the fraction: x -5 becomes -4.5 and then -4, x 0 becomes
  // 0.5 and then 0, and y -10 gives 700 + 10 = 710.
  EXPECT_EQ(*(erase + 1), "MoveToEx -4 710");  // -4.5 truncated toward zero
  EXPECT_EQ(*(erase + 2), "LineTo 0 710");
  EXPECT_EQ(calls.back(), "LineTo -4 705");
}

// The entry sits on the corner (100, 300), where the second piece leaves going up. The shaft stays
// in pixel row 400, square to that piece: side 1 is to its left, 100 - 8 = 92, and side -1 to its
// right, 108. Side 0 names no side and gives no arrow.
TEST_F(NestDrawTest, KerfSideArrowOfAnOpenProfile) {
  Element* a = Line({0, 300}, {100, 300});
  Element* b = Line({100, 300}, {100, 400});
  Element* open = Profile({{a, {100, 300}}, {b, {100, 400}}}, kProfileComplete | kProfileOpen, {0, 300});
  LeadInRecord in{};
  in.entry = {100, 300};
  CurrentPens() = {Pens().ComponentPen, Pens().BlackDotPen, Pens().ComponentDashPen};
  for (int side : {0, 1, -1}) {
    SCOPED_TRACE(side);
    in.side = static_cast<std::int8_t>(side);
    Reset();
    DrawDirectionArrow(dc_, open, in, {0, 0}, nullptr);
    if (side == 0) {
      EXPECT_TRUE(Calls().empty());
    } else {
      // A shaft of twice the arrow size (4 mm) to the kerf side, two barbs.
      ASSERT_EQ(Only("LineTo").size(), 3u);
      EXPECT_EQ(Only("LineTo")[0], side == 1 ? "LineTo 92 400" : "LineTo 108 400");
    }
  }
  open->profile.flags = kProfileComplete;  // closed: never an arrow
  in.side = 1;
  Reset();
  DrawDirectionArrow(dc_, open, in, {0, 0}, nullptr);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(NestDrawTest, GroupsWithTheirOwnPath) {
  Element* group = AppendElement(design_, kGroupKind);
  group->group.mirror = 1;
  Element* member = AllocateElement(design_, kNestElemKind);
  member->nestElem.definition = definition_;
  member->nestElem.mirror = definition_->cmp.mirror;
  group->group.first = group->group.last = member;
  // Appends to the tail of the group's doubly linked path; the first element also becomes
  // pathFirst. Coordinates are relative to the group, placed at (200, 200) below.
  auto path = [&](std::uint8_t feed, std::uint8_t lead, Point a, Point b, std::int32_t pierce, std::int32_t lowPower) {
    Element* e = AllocateElement(design_, kGroupPathKind);
    e->groupPath.segmentType = 2;
    e->groupPath.start = a;
    e->groupPath.end = b;
    e->groupPath.flag1 = feed;
    e->groupPath.flag2 = lead;
    e->groupPath.pierce = pierce;
    e->groupPath.lowPower = lowPower;
    e->prev = group->group.pathLast;
    if (group->group.pathLast != nullptr) {
      group->group.pathLast->next = e;
    } else {
      group->group.pathFirst = e;
    }
    group->group.pathLast = e;
  };
  path(0, 0, {0, 0}, {0, -20}, 0, 0);
  // This run is 8 long, so its pierce circle has radius 2. It starts at (200, 180), pixel (200,
  // 520), which gives the box 198 518 to 202 522.
  path(1, 1, {0, -20}, {0, -12}, 1, 1);
  path(1, 0, {0, -10}, {10, -10}, 0, 0);
  group->group.flagC = 1;
  Element* item = Place(group, {200, 200}, 3);

  DrawElement(dc_, item, nullptr);
  // The pierce circle at the start of the run: a quarter of the lead's length.
  EXPECT_EQ(Only("Ellipse"), (std::vector<std::string>{"Ellipse 198 518 202 522"}));
  EXPECT_TRUE(Has(PenCall(Pens().LowPowerPen)));
  // The member's outline in the element pen, without its leads.
  EXPECT_TRUE(Has(PenCall(Pens().ElementPen)));
  EXPECT_FALSE(Has(PenCall(Pens().BlackDotPen)));
  // In another look the low-power stretch takes the look's pen.
  AddToActiveSet(nullptr, design_, item, true);
  Reset();
  DrawElement(dc_, item, nullptr);
  EXPECT_FALSE(Has(PenCall(Pens().LowPowerPen)));
  EXPECT_EQ(Pens().LowPowerPen, UiResources().pens.LowPowerPen);
  ClearActiveSet(nullptr, design_);
  // The member's label shows its order plus the instance's.
  Reset();
  DrawElement(dc_, item, nullptr);
  ASSERT_EQ(Only("TextOut").size(), 1u);
  // Cuts out the quoted label after the last space. The test gives the member no order, so the sum
  // is the instance's 3.
  EXPECT_EQ(Only("TextOut")[0].substr(Only("TextOut")[0].rfind(' ') + 1), "\"3\"");
}

}  // namespace
}  // namespace korv
