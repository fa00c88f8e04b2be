/*
 * Checks the drawing of profiles, arrow heads, holes, plates, head-spacing markers and group texts
 * against recorded GDI calls. Pen choice is shared state: DrawProfile and its like work from
 * CurrentPens, filled by the test, while DrawElement chooses a pen for the element or takes the
 * one passed in. Elements neither appended to the design nor hung in one that is are freed by the
 * test that made them. World (x, y) maps to pixel (x, 700 - y).
 */
#include "common/draw/profile_draw.h"

#include "common/draw/hole_draw.h"
#include "common/draw/nest_draw.h"
#include "common/draw/text_draw.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/tests/draw/draw_fixture.h"

namespace korv {
namespace {

using ProfileDrawTest = testing::DrawFixture;

TEST_F(ProfileDrawTest, MarkedSegmentsShowWhichWayTheChainRuns) {
  Element* arc = Circle({100, 100}, 10, true, {110, 100}, {90, 100});  // the upper half
  Element* line = Line({0, 0}, {100, 0});
  CurrentPens() = {Pens().ProfilePen, Pens().ProfileDotPen, Pens().ProfileDashPen};
  const std::string solid = PenCall(Pens().ProfilePen);
  const std::string dotted = PenCall(Pens().ProfileDotPen);
  struct Case {
    const char* name;
    Element* base;
    Point start, end;
    int direction;
    bool split;
    std::vector<std::string> pens;  // pens in the order selected
  };
  // A split segment is solid up to its middle and dotted after it, in the direction of travel, so
  // the change shows which way the chain runs. GDI arcs run counter-clockwise, so the backward arc
  // is drawn from its end and its dotted half comes first.
  const Case cases[] = {
      {"line whole", line, {0, 0}, {100, 0}, 1, false, {solid}},
      {"line split", line, {0, 0}, {100, 0}, 1, true, {solid, dotted}},
      {"arc split forward", arc, {110, 100}, {90, 100}, 1, true, {solid, dotted}},
      {"arc split backward", arc, {90, 100}, {110, 100}, -1, true, {dotted, solid}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    DrawMarkedSegment(dc_, c.base, c.start, c.end, static_cast<std::int8_t>(c.direction), c.split);
    std::vector<std::string> pens = Only("SelectPen");
    EXPECT_EQ(pens, c.pens);
  }
  // A backward arc is drawn from its end: the solid half starts at the
  // element's start of travel.
  Reset();
  DrawMarkedSegment(dc_, arc, {90, 100}, {110, 100}, -1, true);
  // The first arc is the dotted half: from the end of travel (110, 100), pixel (110, 600), to the
  // top (100, 110), pixel (100, 590). The solid half follows, from the top to (90, 100).
  ASSERT_EQ(Only("Arc").size(), 2u);
  EXPECT_EQ(Only("Arc")[0], "Arc 90 590 110 610 110 600 100 590");
}

TEST_F(ProfileDrawTest, SecondaryProfilesAndPreCutPieces) {
  Element* square = Square(100, 100, 100);
  // This piece runs from (200, 100) to (200, 200), so its line ends at pixel (200, 500).
  square->profile.first->next->pfElem.preCut = 1;  // the second piece
  CurrentPens() = {Pens().ComponentPen, Pens().BlackDotPen, Pens().ComponentDashPen};
  DrawProfile(dc_, square, {0, 0}, false, 0, true, kProfileModeNormal);
  EXPECT_TRUE(Has(PenCall(Pens().ComponentDashPen)));
  // Only the pre-cut piece in mode 2.
  Reset();
  DrawProfile(dc_, square, {0, 0}, false, 0, true, kProfileModePreCutOnly);
  EXPECT_EQ(Only("LineTo"), (std::vector<std::string>{"LineTo 200 500"}));
  // Secondary with the alternative pen: the fixed one-pixel component pen.
  SetAltProfilePen(true);
  CurrentPens() = {Pens().ComponentPen, Pens().BlackDotPen, Pens().ComponentDashPen};
  Reset();
  DrawProfile(dc_, square, {0, 0}, true, 0, true, kProfileModeNormal);
  // Selected once, and around the pre-cut piece.
  EXPECT_EQ(Only("SelectPen"), std::vector<std::string>(3, PenCall(Pens().ComponentThinPen)));
  // The setting belongs to no single profile; left on, it would change the draws that follow.
  SetAltProfilePen(false);
  // Mode -2: the whole profile in the lead pen.
  CurrentPens() = {Pens().ComponentPen, Pens().BlackDotPen, Pens().ComponentDashPen};
  Reset();
  DrawProfile(dc_, square, {0, 0}, false, 0, true, kProfileModeLeadPen);
  EXPECT_FALSE(Has(PenCall(Pens().ComponentPen)));
  // An offset moves every point.
  Reset();
  // The corner (200, 200) moves to (210, 220), and 700 - 220 = 480.
  DrawProfile(dc_, square, {10, 20}, false, 0, true, kProfileModePreCutOnly);
  EXPECT_EQ(Only("LineTo"), (std::vector<std::string>{"LineTo 210 480"}));
}

TEST_F(ProfileDrawTest, MembersOfASelectedProfileInTheirOwnLooks) {
  Element* square = Square(100, 100, 100);
  // Selecting one side only shows that a member is drawn in its own look: the first pen is the
  // active one, the second the plain one.
  AddToActiveSet(nullptr, design_, square->profile.first->pfElem.base, true);
  DrawMemberElements(dc_, square);
  const std::vector<std::string> pens = Only("SelectPen");
  ASSERT_EQ(pens.size(), 4u);
  EXPECT_EQ(pens[0], PenCall(Pens().ActivePen));
  EXPECT_EQ(pens[1], PenCall(Pens().ElementPen));
  Reset();
  DrawMemberElements(dc_, Line({0, 0}, {1, 1}));
  EXPECT_TRUE(Calls().empty());
}

TEST_F(ProfileDrawTest, PlatesHeadSpacingAndGroupTexts) {
  // Head spacing: label height 10, spacing 500 about (500, 350).
  Element* marker = AllocateElement(design_, kHeadSpacingKind);
  marker->headSpacing.position = {500, 350};
  marker->headSpacing.labelHeight = 10;
  marker->headSpacing.spacing = 500;
  marker->headSpacing.frameLeft = -5;
  marker->headSpacing.frameRight = 5;
  marker->headSpacing.frameBottom = -250;
  marker->headSpacing.frameTop = 250;
  DrawElement(dc_, marker, nullptr);
  EXPECT_EQ(Calls().front(), PenCall(Pens().ComponentDashPen));
  const std::vector<std::string> lines = Only("LineTo");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "LineTo 500 100");  // 500 mm long, centred
  EXPECT_EQ(Only("MoveToEx")[1], "MoveToEx 495 100");
  const std::vector<std::string> texts = Only("TextOut");
  ASSERT_EQ(texts.size(), 2u);
  // The labels one and three label heights right of the frame's left edge
  // (the refresh lays the frame out again), running downward.
  int x1 = 0;
  int x2 = 0;
  ASSERT_EQ(std::sscanf(texts[0].c_str(), "TextOut %d 350 \"HEAD SPACING\"", &x1), 1);
  ASSERT_EQ(std::sscanf(texts[1].c_str(), "TextOut %d 350 \"500.0mm\"", &x2), 1);
  EXPECT_EQ(x2 - x1, 20);
  // The first label is one label height, 10, from the frame's left edge; the 20 between the labels
  // then puts the second at three. frameLeft is read after drawing, since the refresh may have
  // changed the -5 set above.
  EXPECT_EQ(x1 - 10, 500 + static_cast<int>(marker->headSpacing.frameLeft));
  FreeElementRecord(design_, marker);

  // A group text: black in the normal look, white when erased.
  Element* group = AppendElement(design_, kGroupKind);
  group->group.mirror = 1;
  Element* text = AllocateElement(design_, kTextKind);
  text->text = "G";
  text->textData.height = 5;
  text->textData.topRight = {5, 0};
  text->textData.bottomLeft = {0, -5};
  group->group.first = group->group.last = text;
  Element* item = AllocateElement(design_, kNestElemKind);
  item->nestElem.definition = group;
  item->nestElem.position = {100, 100};
  item->nestElem.mirror = 1;
  // The cast gives both list entries the type HPEN; with a bare nullptr the element type could not
  // be deduced. The second pass also relies on the first having put the text back: a shift left in
  // place would draw it at pixel (200, 500).
  for (HPEN pen : {static_cast<HPEN>(nullptr), Pens().ErasePen}) {
    Reset();
    DrawElement(dc_, item, pen);
    const std::vector<std::string> colours = Only("SetTextColor");
    ASSERT_FALSE(colours.empty());
    EXPECT_EQ(colours.front(), pen == nullptr ? "SetTextColor 0" : FormatC("SetTextColor %d", 0xFFFFFF));
    ASSERT_EQ(Only("TextOut").size(), 1u);
    EXPECT_EQ(Only("TextOut")[0], "TextOut 100 600 \"G\"");
  }
  EXPECT_DOUBLE_EQ(text->textData.position.x, 0.0);  // put back after drawing
  FreeElementRecord(design_, item);
}

TEST_F(ProfileDrawTest, ArrowHeadsExactly) {
  Element* line = Line({0, 0}, {100, 0});
  Element* circle = Circle({300, 300}, 50);
  struct Case {
    const char* name;
    Element* base;
    int direction;
    ArrowHeadPosition position;
    std::vector<std::string> calls;
  };
  // Barbs of 10 mm at 45 degrees each side of the reversed travel.
  const Case cases[] = {
      {"line at its midpoint", line, 1, ArrowHeadPosition::kAtMidpoint,
       {"MoveToEx 50 700", "LineTo 43 707", "MoveToEx 50 700", "LineTo 43 693"}},
      {"line reversed at its start", line, -1, ArrowHeadPosition::kAtStart,
       {"MoveToEx 100 700", "LineTo 107 693", "MoveToEx 100 700", "LineTo 107 707"}},
      {"full circle at its east point, upward", circle, 1, ArrowHeadPosition::kAtEnd,
       {"MoveToEx 350 400", "LineTo 357 407", "MoveToEx 350 400", "LineTo 343 407"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    DrawArrowHead(dc_, c.base, c.direction, true, c.position, {0, 0});
    EXPECT_EQ(Calls(), c.calls);
  }
  Reset();
  // A point has no direction of travel, so there is no arrow head.
  DrawArrowHead(dc_, PointAt({5, 5}), 1, true, ArrowHeadPosition::kAtMidpoint, {0, 0});
  EXPECT_TRUE(Calls().empty());
}

TEST_F(ProfileDrawTest, SlotRectangleAndPlateOutlines) {
  Element* set = AppendElement(design_, kSetKind);
  Element* hole = AllocateElement(design_, kSetElemKind);
  hole->setElem.position = {100, 100};
  hole->setElem.lowerLeft = {80, 80};
  hole->setElem.upperRight = {120, 120};
  set->set.first = set->set.last = hole;
  set->set.params.holeKind = 2;
  set->set.params.hole.slot.centreDistance = 20;
  set->set.params.hole.slot.width = 10;
  CurrentPens() = {Pens().SetPen, Pens().BlackDotPen, Pens().ComponentDashPen};
  DrawHoleSets(dc_, set, {0, 0});
  std::vector<std::string> calls = Calls();
  ASSERT_EQ(calls.size(), 1u + 4u + 6u);
  // The end centres lie 10 either side of (100, 100) and the long sides 5 above and below. The
  // outline goes left along the lower side, round the left end, back along the upper side and
  // round the right end, with both arcs counter-clockwise. The five calls skipped come before the
  // outline.
  EXPECT_EQ(std::vector<std::string>(calls.begin() + 5, calls.end()),
            (std::vector<std::string>{"MoveToEx 110 605", "LineTo 90 605", "Arc 85 595 95 605 90 595 90 605",
                                      "MoveToEx 90 595", "LineTo 110 595", "Arc 105 595 115 605 110 605 110 595"}));
  set->set.params.holeKind = 3;
  set->set.params.hole.rectangle.length = 20;
  set->set.params.hole.rectangle.height = 10;
  set->set.params.hole.rectangle.cornerSize = 2;
  struct Case {
    std::uint8_t cornerType;
    std::size_t lines, arcs;
  };
  // Two lines are drawn besides the outline. Type 0 has square corners, type 1 adds an arc at each
  // corner, and type 2 a straight line instead, 4 + 4 = 8.
  for (const Case& c : {Case{0, 4, 0}, Case{1, 4, 4}, Case{2, 8, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.cornerType));
    set->set.params.hole.rectangle.cornerType = c.cornerType;
    Reset();
    DrawHoleSets(dc_, set, {0, 0});
    EXPECT_EQ(Only("LineTo").size(), 2u + c.lines);
    EXPECT_EQ(Only("Arc").size(), c.arcs);
  }
  set->set.params.hole.rectangle.cornerType = 0;
  Reset();
  DrawHoleSets(dc_, set, {0, 0});
  // cornerSize is still 2 but does not shorten this side, which runs from 90 to 110 and not from
  // 92 to 108.
  EXPECT_EQ(Only("MoveToEx")[2], "MoveToEx 90 605");  // the first side: the full length at square corners
  EXPECT_EQ(Only("LineTo")[2], "LineTo 110 605");

  Element* outline = Square(0, 0, 200);
  Element* plate = AllocateElement(design_, kPlateKind);
  Element* member = AllocateElement(design_, kComponentElemKind);
  member->cmpElem.target = outline;
  // A plate holds its outline the way a component does, as the target of a member element in cmp.
  plate->cmp.first = plate->cmp.last = member;
  Reset();
  DrawElement(dc_, plate, nullptr);
  EXPECT_EQ(Calls().front(), PenCall(Pens().ElementPen));
  EXPECT_EQ(Only("LineTo"), (std::vector<std::string>{"LineTo 200 700", "LineTo 200 500", "LineTo 0 500",
                                                      "LineTo 0 700"}));
  FreeElementRecord(design_, member);
  FreeElementRecord(design_, plate);
}

TEST_F(ProfileDrawTest, MarkersAndTextsFarOffScreenAtDeepZoom) {
  // A window 1e-6 mm wide: everything else lies billions of pixels away and
  // its coordinates saturate; nothing overflows.
  Point p{0, 0};
  Point q{1e-6, 0.7e-6};
  ViewMapping& v = View();
  v.xmin = p.x;
  v.xmax = q.x;
  v.ymin = p.y;
  v.ymax = q.y;
  // 1e-6 mm at 1e9 pixels per mm is 1000 pixels, the usual window width. At that scale 500 mm is
  // 5e11 pixels, far past the 2147483647 a 32-bit int holds, and converting such a double to int
  // is undefined in C++, so coordinates have to be clamped first.
  v.scale = 1e9;
  // The scale was written straight into the view, so the sizes derived from it must be brought up
  // to date before drawing.
  RecomputePixelSizes();
  Element* stop = AllocateElement(design_, kStopKind);
  stop->marker.position = {500, -300};
  stop->marker.size = 5;
  stop->marker.frameLeft = -10;
  stop->marker.frameRight = 10;
  stop->marker.frameBottom = -10;
  Element* spacing = AllocateElement(design_, kHeadSpacingKind);
  spacing->headSpacing.position = {-500, 300};
  spacing->headSpacing.labelHeight = 10;
  spacing->headSpacing.spacing = 100;
  Element* text = AppendElement(design_, kTextKind);
  text->text = "far";
  text->textData.height = 5;
  text->textData.position = {1e6, 1e6};
  for (Element* e : {stop, spacing, text}) DrawElement(dc_, e, nullptr);
  Switches().showCuttingOrder = true;
  for (const std::string& call : Only("TextOut")) EXPECT_FALSE(call.empty());
  FreeElementRecord(design_, stop);
  FreeElementRecord(design_, spacing);
}

}  // namespace
}  // namespace korv
