// The cutting path edited through the nesting program's own window: the
// Feed toggle and Edit ICM by clicks, Path/Clear after its question, a
// stop marker dragged to where the mouse lets go, and the cutting order
// picked by clicks, double clicks and keys.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/frame/window/status_window.h"
#include "common/model/active_set.h"
#include "common/resource_ids/message_ids.h"
#include "common/view/view_mapping.h"
#include "nest/model/nest_model.h"
#include "common/component/lead_settings.h"
#include "common/instances/sequence_services.h"
#include "nest/edit/lead_edit.h"
#include "nest/files/group_file.h"
#include "nest/path/group_commands.h"
#include "nest/path/group_definition.h"
#include "nest/path/group_path_editor.h"
#include "nest/path/moves.h"
#include "nest/path/reorder.h"
#include "nest/path/nest_order.h"
#include "nest/shell/nest_shell.h"
#include "nest/shell/path_tools.h"
#include "nest/tests/edit/opening_parts.h"
#include "nest/tests/shell/nest_fixture.h"
#include "nest/tests/shell/test_nest.h"

namespace korv::testing {
namespace {

std::string Kinds(const Element* header) {
  std::string out;
  for (Element* e = header->nest.first; e != nullptr; e = e->next) {
    switch (e->kind) {
      case kPlateKind: out += 'P'; break;
      case kIcmKind: out += e->icm.feed != 0 ? 'f' : 'r'; break;
      case kNestElemKind: out += 'N'; break;
      case kStartKind: out += 'S'; break;
      case kStopKind: out += 'T'; break;
      case kTextKind: out += 'X'; break;
      default: out += '?'; break;
    }
  }
  return out;
}

class PathSessionTest : public NestProgramTest {
 protected:
  // Parts of the test component placed along y = 500 from x = 500 on,
  // 1000 apart, with rapid moves between them.
  void Open(int parts) {
    header_ = MakeTestNest(CurrentDocument());
    component_ = header_->nest.last->nestElem.definition;
    parts_.push_back(header_->nest.last);
    for (int i = 1; i < parts; ++i) {
      const double x = 500 + 1000.0 * i;
      CreateInterCutMove(CurrentDocument(), x, 500, 0);
      parts_.push_back(CreatePlacedInstance(CurrentDocument(), component_, {x, 500}, 0, 1, 0, 0, 0));
    }
    Command(650);
  }
  POINT At(double x, double y) {
    const PixelPoint p = WorldToScreen(Point{x, y});
    return POINT{p.x, p.y};
  }
  void Down(POINT p, unsigned keys = 0, bool twice = false) {
    SendMouseInput(shell_.mainWindow, twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON | keys);
    Pump();
  }
  void Up(POINT p, unsigned keys = 0) {
    SendMouseInput(shell_.mainWindow, WM_LBUTTONUP, p.x, p.y, keys);
    Pump();
  }
  void Move(POINT p) {
    SendMouseInput(shell_.mainWindow, WM_MOUSEMOVE, p.x, p.y, 0);
    Pump();
  }
  void Click(POINT p, unsigned keys = 0) {
    Down(p, keys);
    Up(p, keys);
  }
  void Key(unsigned virtualKey, unsigned modifiers = 0) {
    SetFocus(shell_.mainWindow);
    SendKeyInput(virtualKey, modifiers);
    Pump();
  }
  // Parts are picked by their upper edges (the moves run along the lower).
  void Pick(int part, bool twice = false) {
    const Point at = parts_[static_cast<std::size_t>(part)]->nestElem.position;
    const POINT p = At(at.x + 50, at.y + 50);
    Down(p);
    Up(p);
    if (twice) {
      Down(p, 0, true);
      Up(p);
    }
  }
  // The parts and moves after the plate: a part by its letter (a, b, ...),
  // a move kept from before by its old place ('=' ), a new move by '+'.
  std::string Order(const std::vector<Element*>& oldMoves) {
    std::string out;
    for (Element* e = header_->nest.first->next; e != nullptr; e = e->next) {
      if (e->kind == kNestElemKind) {
        for (std::size_t i = 0; i < parts_.size(); ++i) {
          if (parts_[i] == e) out += static_cast<char>('a' + i);
        }
      } else if (e->kind == kIcmKind) {
        // A freed move's memory may hold a new move at the same address,
        // so the old moves are known by the tag Moves() gave them.
        bool kept = false;
        for (Element* m : oldMoves) kept = kept || (m == e && e->spare[1] == kOldMoveTag);
        out += kept ? '=' : '+';
      } else {
        out += '?';
      }
    }
    return out;
  }
  // The moves now in the nest, tagged so that Order() can tell them from
  // moves made later.
  std::vector<Element*> Moves() {
    std::vector<Element*> out;
    for (Element* e = header_->nest.first; e != nullptr; e = e->next) {
      if (e->kind == kIcmKind) {
        e->spare[1] = kOldMoveTag;
        out.push_back(e);
      }
    }
    return out;
  }
  static constexpr std::uint32_t kOldMoveTag = 0x6f6c64u;
  std::string Numbers() {
    std::string out;
    for (Element* part : parts_) out += std::to_string(part->order);
    return out;
  }
  Element* header_ = nullptr;
  Element* component_ = nullptr;
  std::vector<Element*> parts_;
};

TEST_F(PathSessionTest, MovesAreToggledSplitAndClearedByTheUser) {
  ASSERT_TRUE(Start());
  Open(2);
  ASSERT_EQ(Kinds(header_), "PNrN");
  Element* move = parts_[1]->prev;

  // Rapid/Feed: a click on the move makes it a feed move and chains the
  // part before it; a click on nothing changes nothing.
  Command(kCommandRapidFeed);
  EXPECT_EQ(CurrentNestCommand(), kCommandRapidFeed);
  Click(At(1000, 500));
  EXPECT_EQ(move->icm.feed, 1);
  EXPECT_EQ(parts_[0]->nestElem.chain, 1);
  Click(At(1000, 900));
  EXPECT_EQ(Kinds(header_), "PNfN");

  // Ctrl+E: picked in the middle and let go above it, the move splits.
  Key('E', MK_CONTROL);
  EXPECT_EQ(CurrentNestCommand(), kCommandEditIcm);
  Down(At(1000, 500));
  Move(At(1000, 800));
  Up(At(1000, 800));
  EXPECT_EQ(Kinds(header_), "PNffN");
  const Element* piece = move->next;
  EXPECT_NEAR(move->icm.end.y, ScreenToWorld(PixelPoint{At(1000, 800).x, At(1000, 800).y}).y, 1e-6);
  EXPECT_DOUBLE_EQ(piece->icm.end.x, 1500);

  // Path/Clear asks first; Cancel keeps the moves, OK leaves one rapid.
  Key(VK_ESCAPE);
  ScriptMessageBoxAnswer(IDCANCEL);
  Command(kCommandClearPath);
  EXPECT_EQ(Kinds(header_), "PNffN");
  ScriptMessageBoxAnswer(IDOK);
  Command(kCommandClearPath);
  EXPECT_EQ(Kinds(header_), "PNrN");
  EXPECT_EQ(parts_[0]->nestElem.chain, 0);
  EXPECT_DOUBLE_EQ(move->icm.end.x, 1500);
  EXPECT_DOUBLE_EQ(move->icm.end.y, 500);
}

TEST_F(PathSessionTest, AStopMarkerIsDroppedWhereTheMouseLetsGo) {
  ASSERT_TRUE(Start());
  Open(1);
  Move(At(2000, 1000));
  Command(kCommandAddStop);
  EXPECT_EQ(CurrentNestCommand(), kCommandDrag);
  Move(At(2200, 1100));
  Down(At(2200, 1100));
  Up(At(2200, 1100));
  EXPECT_EQ(CurrentNestCommand(), 0);
  EXPECT_EQ(Kinds(header_), "PNrT");
  const Element* marker = header_->nest.last;
  const Point dropped = ScreenToWorld(PixelPoint{At(2200, 1100).x, At(2200, 1100).y});
  EXPECT_NEAR(marker->marker.position.x, dropped.x, 1e-6);
  // The move into it followed the marker.
  EXPECT_NEAR(marker->prev->icm.end.x, dropped.x, 1e-6);
  EXPECT_NEAR(marker->prev->icm.end.y, dropped.y, 1e-6);
}

TEST_F(PathSessionTest, ReorderByClicksBackspaceAndTab) {
  ASSERT_TRUE(Start());
  Open(3);
  parts_.push_back(CreatePlacedInstance(CurrentDocument(), component_, {500, 1000}, 0, 1, 0, 0, 0));
  InsertMissingMoves(nullptr, CurrentDocument());
  const std::vector<Element*> old = Moves();
  ASSERT_EQ(Order(old), "a=b=c=d");

  Command(kCommandChangeCuttingOrder);
  EXPECT_EQ(CurrentNestCommand(), kCommandChangeCuttingOrder);
  Pick(2);
  Pick(0);
  EXPECT_EQ(ReorderPicks().picks, (std::vector<Element*>{parts_[2], parts_[0]}));
  // A second pick of the same part, and a pick of nothing, are refused.
  Pick(0);
  EXPECT_EQ(StatusState().errorId, kErrorAlreadyPicked);
  Click(At(2000, 1200));
  EXPECT_EQ(StatusState().errorId, kErrorNoComponent);
  EXPECT_EQ(ReorderPicks().picks.size(), 2u);
  // Backspace undoes down to the start, then says so.
  Key(VK_BACK);
  Key(VK_BACK);
  EXPECT_TRUE(ReorderPicks().picks.empty());
  Key(VK_BACK);
  EXPECT_EQ(StatusState().errorId, kErrorCannotUndo);
  EXPECT_EQ(CurrentNestCommand(), kCommandChangeCuttingOrder);

  // c, a, then Tab takes the next in list order (b); with one part left
  // the order is ended at once and d comes last.
  Pick(2);
  Pick(0);
  Key(VK_TAB);
  EXPECT_EQ(CurrentNestCommand(), 0);
  EXPECT_FALSE(ReorderPicks().running);
  // The move between a and b still joins them; every other part got a new
  // neighbour and a new rapid move.
  EXPECT_EQ(Order(old), "c+a=b+d");
  EXPECT_EQ(Numbers(), "2314");
  EXPECT_EQ(CurrentDocument().modified, 1);
  const Element* joined = parts_[0]->prev;
  EXPECT_DOUBLE_EQ(joined->icm.start.x, 2500);
  EXPECT_DOUBLE_EQ(joined->icm.end.x, 500);
}

TEST_F(PathSessionTest, ReorderByDoubleClickEnterAndEsc) {
  ASSERT_TRUE(Start());
  Open(3);
  parts_.push_back(CreatePlacedInstance(CurrentDocument(), component_, {500, 1000}, 0, 1, 0, 0, 0));
  InsertMissingMoves(nullptr, CurrentDocument());
  std::vector<Element*> old = Moves();

  // Esc leaves the list as it was.
  Command(kCommandChangeCuttingOrder);
  Pick(3);
  Pick(1);
  Key(VK_ESCAPE);
  EXPECT_EQ(CurrentNestCommand(), 0);
  EXPECT_FALSE(ReorderPicks().running);
  EXPECT_EQ(Order(old), "a=b=c=d");

  // Enter after one pick: d first, the rest as they were.
  Command(kCommandChangeCuttingOrder);
  Pick(3);
  Key(VK_RETURN);
  EXPECT_EQ(CurrentNestCommand(), 0);
  EXPECT_EQ(Order(old), "d+a=b=c");
  EXPECT_EQ(Numbers(), "2341");

  // a, then a double click on c picks everything from a up to it in list
  // order (b, c), which leaves one part: the order ends by itself.
  old = Moves();
  Command(kCommandChangeCuttingOrder);
  Pick(0);
  Pick(2, true);
  EXPECT_EQ(CurrentNestCommand(), 0);
  EXPECT_EQ(Order(old), "a=b=c+d");
  EXPECT_EQ(Numbers(), "1234");
}

// Picks that would cut the ring's hole before the disc placed in it: the
// disc is kept just ahead of the ring, the rest as picked, and the status
// window says so.
TEST_F(PathSessionTest, AReorderThatCutsAnOpeningBeforeThePartInItKeepsThePartFirst) {
  ASSERT_TRUE(Start());
  Open(1);
  DesignDatabase& document = CurrentDocument();
  // The ring's hole has a radius of 200 about (1300, 800).
  Element* disc = CreatePlacedInstance(document, DiscComponent(document), {1225, 725}, 0, 1, 0, 0, 0);
  Element* ring = CreatePlacedInstance(document, RingComponent(document), {1000, 500}, 0, 1, 0, 0, 0);
  InsertMissingMoves(nullptr, document);
  RenumberNest(document);
  Element* part = parts_[0];

  // The ring, then the part: one is left, and the order ends by itself.
  Command(kCommandChangeCuttingOrder);
  Click(At(1300, 1100));
  Click(At(550, 550));
  EXPECT_EQ(CurrentNestCommand(), 0);
  EXPECT_EQ(Placed(header_), (std::vector<Element*>{disc, ring, part}));
  EXPECT_EQ(disc->order, 1u);
  EXPECT_STREQ(StatusState().promptText, kInnerPartsKeptFirst);

  // Picks that keep the disc ahead of the ring are taken as they are.
  Command(kCommandChangeCuttingOrder);
  Click(At(550, 550));
  Key(VK_RETURN);
  EXPECT_EQ(Placed(header_), (std::vector<Element*>{part, disc, ring}));
  EXPECT_STREQ(StatusState().promptText, kNestReordered);
}

TEST_F(PathSessionTest, ACommandThatChangesTheListEndsTheReorderFirst) {
  ASSERT_TRUE(Start());
  Open(3);
  const std::vector<Element*> old = Moves();
  Command(kCommandChangeCuttingOrder);
  Pick(2);
  ASSERT_TRUE(ReorderPicks().running);
  AddToActiveSet(nullptr, CurrentDocument(), parts_[2], false);
  ScriptMessageBoxAnswer(IDOK);
  Command(kCommandDelete);
  EXPECT_FALSE(ReorderPicks().running);
  EXPECT_EQ(CurrentNestCommand(), 0);
  // Enter now finds no reorder to finish; the list holds what is left.
  Key(VK_RETURN);
  parts_.pop_back();
  const std::string left = Order(old);
  EXPECT_EQ(left.find('?'), std::string::npos) << left;
  EXPECT_EQ(left.substr(0, 3), "a=b") << left;
}

std::string PathText(const Element* group) {
  std::string out;
  for (const Element* s = group->group.pathFirst; s != nullptr; s = s->next) {
    const GroupPathData& d = s->groupPath;
    out += d.flag1 == 0 ? 'R' : (d.flag2 != 0 ? 'L' : 'C');
  }
  return out;
}

TEST_F(PathSessionTest, AGroupPathIsDrawnByClicksAndSavedWithTheGroup) {
  ASSERT_TRUE(Start());
  Open(1);
  parts_.push_back(CreatePlacedInstance(CurrentDocument(), component_, {700, 500}, 0, 1, 0, 0, 0));
  InsertMissingMoves(nullptr, CurrentDocument());
  AddToActiveSet(nullptr, CurrentDocument(), parts_[0], false);
  AddToActiveSet(nullptr, CurrentDocument(), parts_[1], false);
  Element* placed =
      CreateGroupFromSelection(CurrentDocument(), "c:", "job1", "pair.grp", "two", NestPartFiles());
  ASSERT_NE(placed, nullptr);
  Element* group = placed->nestElem.definition;
  ClearActiveSet(nullptr, CurrentDocument());
  AddToActiveSet(nullptr, CurrentDocument(), placed, false);
  ProcessParameters& process = GetLeadSettings().process;
  process.leadInType = kLeadInLine;
  process.leadInLength = 5;
  process.leadInAngle = 0;
  process.leadOutType = kLeadOutNone;

  Command(kCommandGroupPathEdit);
  EXPECT_EQ(CurrentNestCommand(), kCommandGroupPathEdit);
  EXPECT_EQ(StatusState().promptId, 1935);
  // The clicks snap onto the members' outlines: a lead-in on the lower
  // edge of the first part, a cut to its right edge, a lead-out in empty
  // space, a rapid node.
  Click(At(550, 500));
  EXPECT_EQ(NestCommandStep(), kPathNextCut);
  EXPECT_EQ(StatusState().promptId, 1945);
  Click(At(600, 525));
  EXPECT_EQ(PathText(group), "LCC");
  Click(At(550, 300));
  EXPECT_EQ(NestCommandStep(), kPathNodeOrLeadIn);
  Click(At(650, 300));
  EXPECT_EQ(PathText(group), "LCCLR");
  // Backspace takes the node, then the lead-out.
  Key(VK_BACK);
  Key(VK_BACK);
  EXPECT_EQ(PathText(group), "LCC");
  EXPECT_EQ(NestCommandStep(), kPathNextCut);
  Key(VK_ESCAPE);
  EXPECT_EQ(CurrentNestCommand(), 0);

  // Saving the nest writes the changed group's file with its path.
  ScriptMessageBoxAnswer(IDOK);
  Key('S', MK_CONTROL);
  Element* copy = CreateGroupDefinition(CurrentDocument(), "c:", "job1", "pair.grp", "", 0);
  ASSERT_EQ(LoadGroupDefinition(CurrentDocument(), copy, NestPartFiles()), 1);
  EXPECT_EQ(PathText(copy), "LCC");

  // Group/Delete Path on the selected group.
  AddToActiveSet(nullptr, CurrentDocument(), placed, false);
  Command(kCommandDeleteGroupPath);
  EXPECT_EQ(PathText(group), "");
  EXPECT_EQ(group->group.flagC, 0);
  EXPECT_EQ(group->group.flagM, 1);
}

TEST_F(PathSessionTest, LeadInAndDirectionByPicks) {
  ASSERT_TRUE(Start());
  Open(1);
  // A part whose component has no lead-in, placed archived.
  Element* bare = MakeTestComponent(CurrentDocument(), "bare.cmp");
  bare->cmp.first->cmpElem.leadIn.type = 0;
  Element* part = CreatePlacedInstance(CurrentDocument(), bare, {1500, 500}, 0, 1, 0, 1, 0);
  parts_.push_back(part);
  ProcessParameters& process = GetLeadSettings().process;
  process.leadInType = kLeadInLine;
  process.leadInLength = 5;
  process.leadInAngle = 0;
  process.leadOutType = kLeadOutNone;
  GetLeadSettings().proximityCheck = 0;

  Command(kCommandLeadIn);
  EXPECT_EQ(CurrentNestCommand(), kCommandLeadIn);
  // Nothing there: no component.
  Click(At(2500, 1200));
  EXPECT_EQ(StatusState().errorId, kErrorNoComponent);
  // The first pick selects, the second sets the lead-in where it is.
  const POINT edge = At(1600, 520);
  Click(edge);
  EXPECT_TRUE(IsElementActive(part));
  EXPECT_EQ(part->nestElem.leadIn.type & 0xFF, 0);
  Click(edge);
  EXPECT_EQ(part->nestElem.leadIn.type & 0xFF, kLeadInLine);
  EXPECT_DOUBLE_EQ(part->nestElem.leadIn.entry.x, 100);
  EXPECT_EQ(part->nestElem.archived, 0);
  EXPECT_EQ(Kinds(header_), "PNrN");
  // The move into it ends where its cutting now starts.
  const LeadInRecord& lead = part->nestElem.leadIn;
  EXPECT_NEAR(std::hypot(lead.pierce.x - lead.entry.x, lead.pierce.y - lead.entry.y), 5, 1e-9);
  const Point start = Sequence().GetElementStartPoint(part, 0);
  EXPECT_DOUBLE_EQ(part->prev->icm.end.x, start.x);
  EXPECT_DOUBLE_EQ(part->prev->icm.end.y, start.y);
  EXPECT_NE(start.x, 1500);
  EXPECT_EQ(CurrentDocument().modified, 1);

  // Path/Direction twice: the part cuts the other way, then as before.
  Key(VK_ESCAPE);
  Command(kCommandCuttingDirection);
  const std::int8_t side = part->nestElem.leadIn.side;
  Click(edge);
  EXPECT_EQ(part->nestElem.leadIn.side, -side);
  Click(edge);
  EXPECT_EQ(part->nestElem.leadIn.side, side);
  EXPECT_EQ(part->nestElem.leadIn.type & 0xFF, kLeadInLine);
}

}  // namespace
}  // namespace korv::testing
