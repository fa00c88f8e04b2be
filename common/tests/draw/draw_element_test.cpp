/*
 * Checks the drawing code by reading back, as strings, the GDI calls a recording device context
 * receives. The tests build elements in the fixture's document, call DrawElement, one of the
 * narrower drawing functions or RedrawDesign, and compare pens, coordinates or call counts. World
 * x equals pixel x and pixel y is 700 minus world y, so world (100, 100) is recorded as 100 600.
 * Recorded calls pile up until Reset() makes a new context, so a test resets before a drawing it
 * wants to read alone. Selection, display switches and redraw state are shared, and one step's
 * settings reach the next unless changed back.
 */
#include "common/draw/draw_element.h"

#include <memory>

#include "common/draw/component_draw.h"
#include "common/draw/dimension_draw.h"
#include "common/draw/hole_draw.h"
#include "common/draw/nest_draw.h"
#include "common/draw/profile_draw.h"
#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "common/tests/draw/draw_fixture.h"
#include "platform/win/dialog.h"

namespace korv {
namespace {

using DrawElementTest = testing::DrawFixture;

// One table covers lines, texts and rapid moves, because the same two inputs decide the look of
// each: whether the element is selected and which pen the caller passes.
TEST_F(DrawElementTest, PensAndTextColoursFollowTheElementState) {
  UiPens& p = Pens();
  Element* line = Line({10, 10}, {50, 10});
  Element* text = AppendElement(design_, kTextKind);
  text->text = "A";
  text->textData.height = 5;
  text->textData.position = {100, 100};
  text->textData.topRight = {10, 0};
  text->textData.bottomLeft = {0, -5};
  Element* move = AppendElement(design_, kIcmKind);
  move->icm.start = {0, 0};
  move->icm.end = {100, 50};
  // A null pen leaves the choice to the element's state; a given pen overrides it. A text has no
  // pen to show, so the caller's pen turns into a text colour instead.
  struct Case {
    const char* name;
    Element* element;
    bool active;
    HPEN pen;
    std::string expected;  // the first pen or colour call
  };
  // The fixture gives colour slot i the value RGB(i + 1, 0, 0), so normal text at RGB(3, 0, 0)
  // uses slot 2 and erased text at RGB(12, 0, 0) uses slot 11. The pure red and the green are
  // fixed colours outside the thirteen slots.
  const Case cases[] = {
      {"line normal", line, false, nullptr, PenCall(p.ElementPen)},
      {"line selected", line, true, nullptr, PenCall(p.ActivePen)},
      {"line erased", line, false, p.ErasePen, PenCall(p.ErasePen)},
      {"text normal", text, false, nullptr, FormatC("SetTextColor %d", static_cast<int>(RGB(3, 0, 0)))},
      {"text selected is pure red", text, true, nullptr, FormatC("SetTextColor %d", static_cast<int>(RGB(255, 0, 0)))},
      {"text with the post-processor pen is green", text, false, p.PostProcPen,
       FormatC("SetTextColor %d", static_cast<int>(RGB(0, 127, 0)))},
      {"text erased in the background colour", text, false, p.ErasePen,
       FormatC("SetTextColor %d", static_cast<int>(RGB(12, 0, 0)))},
      {"rapid move", move, false, nullptr, PenCall(p.IcmDotPen)},
      {"selected rapid move", move, true, nullptr, PenCall(p.ActiveDotPen)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    // The elements are reused from case to case, so the selection left by the previous case must
    // go first; otherwise "line erased" would run with the line still selected.
    ClearActiveSet(nullptr, design_);
    if (c.active) AddToActiveSet(nullptr, design_, c.element, true);
    DrawElement(dc_, c.element, c.pen);
    std::vector<std::string> calls = Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), c.expected);
  }
  // An archived text is drawn in the archived colour.
  ClearActiveSet(nullptr, design_);
  // Set after the table, since the text cases above share this element and expect the colours of a
  // text that is not archived.
  text->textData.archived = 1;
  Reset();
  DrawElement(dc_, text, nullptr);
  EXPECT_EQ(Calls().front(), FormatC("SetTextColor %d", static_cast<int>(RGB(127, 191, 191))));
}

// Destroying a document clears Drawing().document when it points at that document, and leaves it
// alone when it points at another. Without the first rule later drawing would follow a dangling
// pointer; without the second, a short-lived document would detach the one in use.
TEST(DrawnDocumentTest, ADocumentThatGoesAwayIsNoLongerTheOneDrawn) {
  auto other = std::make_unique<DesignDatabase>();
  Drawing().document = other.get();
  other.reset();
  EXPECT_EQ(Drawing().document, nullptr);
  DesignDatabase kept;
  Drawing().document = &kept;
  { DesignDatabase passing; }
  EXPECT_EQ(Drawing().document, &kept);
  // This test runs without the fixture, so it clears the shared pointer itself.
  Drawing().document = nullptr;
}

// Covers the quiet cases: an archived move, a dimension while dimensions are switched off, a
// group, and a kind that DrawElement does not know how to draw by itself.
TEST_F(DrawElementTest, KindsThatDrawNothing) {
  Element* move = AppendElement(design_, kIcmKind);
  move->icm.start = {0, 0};
  move->icm.end = {100, 50};
  move->icm.archived = 1;
  // Selecting the move shows that the archived state wins over the selection, which would
  // otherwise give it the active dotted pen.
  AddToActiveSet(nullptr, design_, move, true);
  DrawElement(dc_, move, nullptr);
  EXPECT_TRUE(Only("LineTo").empty()) << "an archived move is never drawn";

  Element* dimension = AppendElement(design_, kDimLineKind);
  dimension->dimLine.firstPoint = {0, 0};
  dimension->dimLine.secondPoint = {100, 0};
  dimension->dimLine.anchor = {50, 20};
  dimension->dimLine.direction = {1, 0};
  ProgramDisplay().showDimensions = false;
  Reset();
  // Even an explicit erase pen draws nothing while dimensions are hidden.
  DrawElement(dc_, dimension, Pens().ErasePen);
  EXPECT_TRUE(Calls().empty());
  ProgramDisplay().showDimensions = true;

  // The group lives on the stack and never joins the document, so the fixture does not try to free
  // it. The context has not been reset since the hidden dimension, so the empty call list covers
  // both drawings.
  Element group{};
  group.kind = kGroupKind;
  DrawElement(dc_, &group, nullptr);
  EXPECT_TRUE(Calls().empty());
  EXPECT_TRUE(ShownMessageBoxes().empty());

  // A kind drawn through its owner shows the message box; Ignore returns.
  Element member{};
  member.kind = kProfileElemKind;
  // The answer has to be queued before the draw, because the message box is answered from the
  // script while DrawElement is running. The 4 in the expected text is the element's kind number.
  ScriptMessageBoxAnswer(IDIGNORE);
  DrawElement(dc_, &member, nullptr);
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(ShownMessageBoxes()[0].text, "DrawElement: Unknown Element Type: 4");
  EXPECT_EQ(ShownMessageBoxes()[0].caption, "DrawElement");
  EXPECT_TRUE(Calls().empty());
}

// A profile draws itself only while no component uses it. The second half checks how direction
// arrows are spread along a chain and what they add to the drawing.
TEST_F(DrawElementTest, ProfilesAndDirectionArrows) {
  Element* square = Square(100, 100, 100);
  DrawElement(dc_, square, nullptr);
  ASSERT_FALSE(Calls().empty()) << square->kind << " " << square->profile.users << " " << IsElementActive(square);
  // Four pieces with the profile pen; the first from the tail's end point.
  EXPECT_EQ(Calls().front(), PenCall(Pens().ProfilePen));
  EXPECT_EQ(Only("MoveToEx").size(), 4u);
  // The square starts and ends at world (100, 100), the destination of its last piece, hence pixel
  // (100, 600).
  EXPECT_EQ(Only("MoveToEx").front(), "MoveToEx 100 600");

  // A profile used by a component is its component's to draw.
  square->profile.users = 1;
  Reset();
  DrawElement(dc_, square, nullptr);
  EXPECT_TRUE(Calls().empty());
  square->profile.users = 0;  // a locked profile cannot be selected
  AddToActiveSet(nullptr, design_, square, true);
  Reset();
  DrawElement(dc_, square, nullptr);
  ASSERT_FALSE(Calls().empty());
  EXPECT_EQ(Calls().front(), PenCall(Pens().ActiveThickPen));

  // Arrows in up to N places on a ten-element profile.
  std::vector<Piece> pieces;
  // Ten lines of length 10 end to end along y = 300, each piece's destination being its line's
  // end, so the chain runs left to right.
  for (int i = 0; i < 10; ++i) {
    Element* base = Line({10.0 * i, 300}, {10.0 * i + 10, 300});
    pieces.push_back({base, {10.0 * i + 10, 300}});
  }
  Element* chain = Profile(pieces, kProfileComplete | kProfileOpen, {0, 300});
  Switches().showCuttingDirection = true;
  Switches().arrowPlacement = ArrowPlacement::kUpToN;
  struct Case {
    int n;
    std::vector<int> accepted;
  };
  // With ten elements and n places the spacing is the whole-number step 10 / n: for 3 it is 3,
  // giving elements 3, 6 and 9; for 1 it is 10, giving the last element. Zero places accepts none,
  // and 20 places, more than there are elements, accepts all ten.
  const Case cases[] = {{3, {3, 6, 9}}, {0, {}}, {1, {10}}, {20, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    Switches().arrowPlaces = c.n;
    // Acceptance depends on the position reached along the chain, so each case restarts the
    // placement and then asks for the elements in chain order.
    ResetArrowPlacement();
    std::vector<int> accepted;
    int index = 1;
    for (Element* e = chain->profile.first; e != nullptr; e = e->next, ++index) {
      if (AcceptArrow(chain, e)) accepted.push_back(index);
    }
    EXPECT_EQ(accepted, c.accepted);
  }
  // Drawn arrows: two barbs per accepted element, in mode 4 (own direction).
  Switches().arrowPlaces = 3;
  // DrawProfile is called directly here, without DrawElement to choose the pens, so the test fills
  // in the current solid, dotted and dashed pens first.
  CurrentPens() = {Pens().ProfilePen, Pens().ProfileDotPen, Pens().ProfileDashPen};
  Reset();
  DrawProfile(dc_, chain, {0, 0}, false, 0, true, kProfileModeOwnDirection);
  // Ten lines for the pieces plus 3 arrows of 2 barbs each gives 16.
  EXPECT_EQ(Only("LineTo").size(), 10u + 6u);
  Switches().arrowPlaces = 0;
  Reset();
  DrawProfile(dc_, chain, {0, 0}, false, 0, true, kProfileModeOwnDirection);
  EXPECT_EQ(Only("LineTo").size(), 10u);
}

// The first profile begins on a point instead of a line; the second has neither the complete nor
// the open flag, which marks it as still being built.
TEST_F(DrawElementTest, OpenProfileOnAFixedEndAndProfilesBeingBuilt) {
  Element* fixed = PointAt({200, 200});
  Element* leg = Line({200, 200}, {300, 200});
  CurrentPens() = {Pens().ProfilePen, Pens().ProfileDotPen, Pens().ProfileDashPen};
  Element* open = Profile({{fixed, {200, 200}}, {leg, {300, 200}}}, kProfileComplete | kProfileOpen, {200, 200});
  DrawProfile(dc_, open, {0, 0}, false, 0, true, kProfileModeNormal);
  // A 5-pixel circle at the fixed end, then the line.
  EXPECT_EQ(Only("Ellipse"), (std::vector<std::string>{"Ellipse 195 495 205 505"}));
  // The point piece adds no line of its own, so the single LineTo comes from the leg.
  EXPECT_EQ(Only("LineTo"), (std::vector<std::string>{"LineTo 300 500"}));

  // Being built with one element: the construction element whole, dotted.
  Element* building = Profile({{leg, {300, 200}}}, 0, {200, 200});
  Reset();
  DrawProfile(dc_, building, {0, 0}, false, 0, true, kProfileModeNormal);
  EXPECT_TRUE(Has(PenCall(Pens().ProfileDotPen)));
  EXPECT_EQ(Only("LineTo"), (std::vector<std::string>{"LineTo 300 500"}));
}

// Builds a component around a square by hand, then varies its lead-in to see when an arc appears,
// and finally how the low-power flag and the selection decide the outline pen.
TEST_F(DrawElementTest, ComponentLeadsPensAndDatum) {
  Element* square = Square(100, 100, 100);
  Element* component = AppendElement(design_, kComponentKind);
  Element* member = AllocateElement(design_, kComponentElemKind);
  member->cmpElem.target = square;
  member->cmpElem.role = kRoleClosedMajor;
  member->cmpElem.sense = 1;
  LeadInRecord& in = member->cmpElem.leadIn;
  // The arc centre coincides with the pierce point, 10 above the entry on the square's lower side,
  // so a radius of 10 passes through the entry.
  in.entry = {150, 100};
  in.pierce = {150, 110};
  in.arcCentre = {150, 110};
  in.length = 10;
  in.type = 124;
  in.side = 1;
  member->cmpElem.leadOut.type = 133;
  component->cmp.first = component->cmp.last = member;
  component->cmp.count = 1;
  // Marks the square as used, so that it is drawn through the component and not a second time as a
  // free profile.
  square->profile.users = 1;

  struct Case {
    std::uint16_t type;
    double length;
    bool display;
    int arcs;
    std::string box;  // the Arc call's box
  };
  // The centre (150, 110) is pixel (150, 590). Radius 10 gives the box 140 580 to 160 600; type
  // 126 has the same length but half the radius, giving 145 585 to 155 595.
  const Case cases[] = {
      {124, 10, true, 1, "Arc 140 580 160 600"},  // radius 10 about (150, 110)
      {126, 10, true, 1, "Arc 145 585 155 595"},  // radius 5
      {124, 10, false, 0, ""},                    // lead display off
      {123, 10, true, 0, ""},                     // a line
      {124, 0, true, 0, ""},                      // no length
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    in.type = c.type;
    in.length = c.length;
    Switches().leadDisplay = c.display;
    Reset();
    DrawElement(dc_, component, nullptr);
    std::vector<std::string> arcs = Only("Arc");
    ASSERT_EQ(static_cast<int>(arcs.size()), c.arcs);
    if (c.arcs == 1) {
      // The recorded Arc call carries its start and end points after the box, so the comparison
      // stops at the box.
      EXPECT_EQ(arcs[0].substr(0, c.box.size()), c.box);
    }
    // The outline always shows.
    EXPECT_GE(Only("LineTo").size(), 4u);
  }
  // The low-power cutting flag draws the outline with the low-power pen in
  // the normal look, with the state's pen otherwise.
  in.type = 124 | kLeadLowPowerCutting;
  Reset();
  DrawElement(dc_, component, nullptr);
  EXPECT_TRUE(Has(PenCall(Pens().LowPowerPen)));
  AddToActiveSet(nullptr, design_, component, true);
  Reset();
  DrawElement(dc_, component, nullptr);
  EXPECT_FALSE(Has(PenCall(Pens().LowPowerPen)));
}

// Runs one hole through its symbol variants, then through the rules that hide it: the repaint area
// and the exclusion flag.
TEST_F(DrawElementTest, HoleSymbols) {
  Element* set = AppendElement(design_, kSetKind);
  Element* hole = AllocateElement(design_, kSetElemKind);
  hole->setElem.position = {100, 100};
  hole->setElem.lowerLeft = {90, 90};  // the model keeps world corners
  hole->setElem.upperRight = {110, 110};
  set->set.first = set->set.last = hole;
  set->set.lowerLeft = {90, 90};
  set->set.upperRight = {110, 110};
  struct Case {
    const char* name;
    std::int8_t kind;
    bool tapped, markOnly;
    std::vector<std::string> shapes;  // Ellipse and Arc calls
    std::string outline;
  };
  // The hole's centre is pixel (100, 600), so diameter 10 gives the circle 95 595 to 105 605. The
  // thread arc of a tapped hole lies one pixel outside it, at radius 6. Mark only suppresses both
  // shapes even though tapped is set, but keeps the set pen.
  const Case cases[] = {
      {"points only", 0, false, false, {}, PenCall(Pens().ElementPen)},
      {"hole", 1, false, false, {"Ellipse 95 595 105 605"}, PenCall(Pens().SetPen)},
      {"tapped hole", 1, true, false, {"Ellipse 95 595 105 605", "Arc 94 594 106 606 106 602 106 598"},
       PenCall(Pens().SetPen)},
      {"mark only", 1, true, true, {}, PenCall(Pens().SetPen)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set->set.params.holeKind = c.kind;
    set->set.params.hole.round.diameter = 10;
    set->set.params.hole.round.tapped = c.tapped;
    set->set.params.hole.round.markOnly = c.markOnly;
    Reset();
    DrawElement(dc_, set, nullptr);
    std::vector<std::string> shapes;
    // Both names are gathered in one pass to keep the drawing order between circle and arc, which
    // two separate Only() calls would lose.
    for (const std::string& call : Calls()) {
      if (call.rfind("Ellipse", 0) == 0 || call.rfind("Arc", 0) == 0) shapes.push_back(call);
    }
    EXPECT_EQ(shapes, c.shapes);
    EXPECT_EQ(Calls().front(), c.outline);
    EXPECT_EQ(Only("LineTo").size(), 2u);  // the centre cross
  }
  // During a full redraw a hole outside the repainted area is skipped; a
  // command drawing the set draws it.
  Redraw().fullRedraw = true;
  Redraw().clipBox = {0, 0, 50, 50};
  // Pixel y grows downwards, so the world minimum comes from the lower left pixel (0, 50), which
  // is world (0, 650), and the maximum from (50, 0), world (50, 700). The hole's corners, 90 to
  // 110, lie outside.
  Redraw().clipMin = ScreenToWorld({0, 50});
  Redraw().clipMax = ScreenToWorld({50, 0});
  Reset();
  DrawHoleSets(dc_, set, {0, 0});
  EXPECT_TRUE(Only("LineTo").empty());
  Redraw().fullRedraw = false;
  Reset();
  DrawHoleSets(dc_, set, {0, 0});
  EXPECT_EQ(Only("LineTo").size(), 2u);
  // An excluded hole is hidden, and shown in its own colour while the
  // include/exclude command runs.
  hole->setElem.excluded = 1;
  Reset();
  DrawElement(dc_, set, nullptr);
  EXPECT_TRUE(Only("LineTo").empty());
  // The hole stays excluded; it is the set's flag that brings it back into view.
  set->set.showExcluded = 1;
  Reset();
  DrawElement(dc_, set, nullptr);
  EXPECT_EQ(Calls().front(), PenCall(Pens().SetExcludedPen));
  set->set.showExcluded = 0;
  Reset();
  // With showExcluded off again DrawElement would skip this hole, but DrawFlaggedHoleSets picks
  // out just such holes and draws them with the erase pen, which wipes them from the screen.
  DrawFlaggedHoleSets(dc_, set, {0, 0});
  EXPECT_EQ(Calls().front(), PenCall(Pens().ErasePen));
}

// Checks the skeleton cuts across a 1000 by 600 plate, by size and by quantity, and then the
// plate's cutting pattern.
TEST_F(DrawElementTest, SkeletonsAndPlateGrid) {
  Element* nest = AppendElement(design_, kNestKind);
  nest->nest.size[0] = 1000;
  nest->nest.size[1] = 600;
  Element* skeleton = AllocateElement(design_, kSkeletonKind);
  // The horizontal set cuts across X (lines of constant x), the vertical set
  // across Y (lines of constant y); both end the external clearance short of
  // the plate edges.
  struct Case {
    const char* name;
    std::uint8_t horizontalFlags;
    std::int32_t horizontalQuantity;
    double horizontalSize;
    std::uint8_t verticalFlags;
    std::int32_t verticalQuantity;
    std::vector<std::string> lines;
  };
  const std::uint8_t kBySize = kSkeletonSetOn | kSkeletonBySize;
  // By size, cuts fall at multiples of the size inside the plate: 300, 600 and 900. By quantity,
  // one cut halves it: x = 500, or y = 300, which is pixel 400. The end points 690 and 10 are the
  // clearance of 10 from the edge. A quantity without the on flag draws nothing.
  const Case cases[] = {
      {"by size 300", kBySize, 0, 300, 0, 0, {"LineTo 300 690", "LineTo 600 690", "LineTo 900 690"}},
      {"size 0 draws nothing", kBySize, 0, 0, 0, 0, {}},
      {"by quantity", kSkeletonSetOn, 1, 0, 0, 0, {"LineTo 500 690"}},
      {"quantity 0", kSkeletonSetOn, 0, 0, 0, 0, {}},
      {"off", 0, 3, 0, 0, 0, {}},
      {"size wider than the plate", kBySize, 0, 2000, 0, 0, {}},
      {"vertical set by quantity", 0, 0, 0, kSkeletonSetOn, 1, {"LineTo 10 400"}},
      {"both sets", kSkeletonSetOn, 1, 0, kSkeletonSetOn, 1, {"LineTo 500 690", "LineTo 10 400"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkeletonParameters& s = skeleton->skeleton;
    s = SkeletonParameters{};
    s.horizontalFlags = c.horizontalFlags;
    s.horizontalQuantity = c.horizontalQuantity;
    s.horizontalSize = c.horizontalSize;
    s.verticalFlags = c.verticalFlags;
    s.verticalQuantity = c.verticalQuantity;
    // Larger than the plate, yet the vertical cases still get their middle cut: without the
    // by-size flag the size is ignored.
    s.verticalSize = 2000;
    s.externalClearance = 10;
    // The parameters were just cleared, and the skeleton takes the plate size from this nest, so
    // the link is set again for each case.
    s.nest = nest;
    Reset();
    DrawElement(dc_, skeleton, Pens().ErasePen);
    EXPECT_EQ(Only("LineTo"), c.lines);
    if (!c.lines.empty()) {
      EXPECT_EQ(Calls()[1], PenCall(Pens().ElementDotPen));  // whatever the caller's pen
    }
  }
  // A damaged size cannot stall the drawing: the cuts are capped.
  skeleton->skeleton = SkeletonParameters{};
  skeleton->skeleton.horizontalFlags = kBySize;
  // A step this small would mean about 1e15 cuts across the plate; the drawing stops at 100000.
  skeleton->skeleton.horizontalSize = 1e-12;
  skeleton->skeleton.nest = nest;
  Reset();
  DrawElement(dc_, skeleton, nullptr);
  EXPECT_EQ(Only("LineTo").size(), 100000u);
  Switches().skeletonCutting = false;
  Reset();
  DrawElement(dc_, skeleton, nullptr);
  EXPECT_TRUE(Calls().empty());
  // The skeleton was allocated but never appended to the document, so the test has to free it.
  FreeElementRecord(design_, skeleton);

  // The nest's cutting pattern is drawn only while both counts are above 0;
  // a switched-off pattern keeps its counts negated.
  struct GridCase {
    const char* name;
    std::int32_t columns;
    std::int32_t rows;
    std::size_t moves;
  };
  // Each column and each row contributes two lines, one per side: 2 by 1 gives 4 + 2 = 6 moves and
  // 1 by 3 gives 2 + 6 = 8.
  const GridCase grids[] = {
      {"no rows", 2, 0, 0}, {"switched off", -2, -1, 0}, {"two by one", 2, 1, 6}, {"one by three", 1, 3, 8}};
  for (const GridCase& g : grids) {
    SCOPED_TRACE(g.name);
    nest->nest.patternColumns = g.columns;
    nest->nest.patternRows = g.rows;
    Reset();
    DrawPlateGrid(dc_, nest);
    EXPECT_EQ(Only("MoveToEx").size(), g.moves);
  }
  nest->nest.patternColumns = 2;
  nest->nest.patternRows = 1;
  Reset();
  DrawPlateGrid(dc_, nest);
  std::vector<std::string> moves = Only("MoveToEx");
  ASSERT_EQ(moves.size(), 6u);
  // The columns span 10 to 495 and 505 to 990: both are 485 wide, with 10 kept free at the plate
  // edges and between them. Pixel y 700 is the plate's lower edge, world y = 0.
  EXPECT_EQ(moves[0], "MoveToEx 10 700");
  EXPECT_EQ(moves[1], "MoveToEx 495 700");
  EXPECT_EQ(moves[2], "MoveToEx 505 700");
  EXPECT_EQ(moves[3], "MoveToEx 990 700");
}

// Covers where multi-line text and a stop marker are placed and how dimension values are worded.
TEST_F(DrawElementTest, TextsMarkersAndDimensionValues) {
  Element* text = AppendElement(design_, kTextKind);
  text->text = "AB\nCD";
  text->textData.height = 5;
  text->textData.position = {100, 100};
  text->textData.topRight = {20, 0};
  text->textData.bottomLeft = {0, -10};
  DrawElement(dc_, text, nullptr);
  std::vector<std::string> outs = Only("TextOut");
  ASSERT_EQ(outs.size(), 2u);
  // Sixteen characters hold the call name and both coordinates, so the text itself is not
  // compared.
  EXPECT_EQ(outs[0].substr(0, 16), "TextOut 100 600 ");
  EXPECT_EQ(outs[1].substr(0, 16), "TextOut 100 605 ");
  // After a quarter turn the line step of 5, the text height, moves from y to x: 605 becomes 600
  // and 100 becomes 105.
  text->textData.angle = 3.141592654 / 2;
  Reset();
  DrawElement(dc_, text, nullptr);
  outs = Only("TextOut");
  ASSERT_EQ(outs.size(), 2u);
  EXPECT_EQ(outs[1].substr(0, 16), "TextOut 105 600 ");  // the second line to the right

  Element* stop = AllocateElement(design_, kStopKind);
  stop->marker.position = {200, 200};
  stop->marker.size = 5;
  // The frame values are offsets from the marker's position. From pixel (200, 500) they give 190
  // to 210 across and 500 to 510 down, the box of the circle expected below.
  stop->marker.frameLeft = -10;
  stop->marker.frameRight = 10;
  stop->marker.frameTop = 0;
  stop->marker.frameBottom = -10;
  Switches().showCuttingOrder = false;
  Reset();
  DrawElement(dc_, stop, nullptr);
  EXPECT_EQ(Only("Ellipse"), (std::vector<std::string>{"Ellipse 190 500 210 510"}));
  EXPECT_EQ(Only("MoveToEx"), (std::vector<std::string>{"MoveToEx 200 499"}));
  EXPECT_EQ(Only("LineTo"), (std::vector<std::string>{"LineTo 200 501"}));
  ASSERT_EQ(Only("TextOut").size(), 1u);
  EXPECT_EQ(Only("TextOut")[0], "TextOut 200 503 \"STOP\"");  // 2.5 mm below the point
  FreeElementRecord(design_, stop);

  struct Case {
    double value;
    int kind;
    int places;
    std::string text;
  };
  // The diameter and degree marks are single-byte characters; the space after \xD8 also ends the
  // hex escape, which would otherwise swallow following hex digits. 7.25 is exact in binary, so
  // one decimal place is a true tie and goes to the even digit, 7.2.
  const Case cases[] = {
      {12.5, kDimRadiusKind, 2, "R 12.50"},
      {40, kDimDiameterKind, 1, "\xD8 40.0"},
      {90, kDimAngleKind, 1, "90.0\xBA"},
      {7.25, kDimLineKind, 1, "7.2"},
  };
  for (const Case& c : cases) {
    design_.dimensionStyle.decimalPlaces = c.places;
    // The number format is built from the style's decimal places, so it must be rebuilt whenever
    // they change.
    BuildNumberFormat(design_);
    std::string out = "unchanged";
    FormatDimensionText(out, c.value, c.kind);
    EXPECT_EQ(out, c.text);
  }
  std::string out = "unchanged";
  // A kind that is not a dimension leaves the caller's string as it was.
  FormatDimensionText(out, 1.0, kTextKind);
  EXPECT_EQ(out, "unchanged");
}

// Counts the strokes of radius, linear and diameter dimensions and checks where the leaders begin
// and end.
TEST_F(DrawElementTest, DimensionsDrawArrowsLeadersAndValue) {
  design_.dimensionStyle.decimalPlaces = 2;
  BuildNumberFormat(design_);
  Element* radius = AppendElement(design_, kDimRadiusKind);
  radius->dimRadius.centre = {300, 300};
  radius->dimRadius.anchor = {350, 300};
  radius->dimRadius.value = 12.5;
  radius->dimRadius.direction = {1, 0};
  DrawElement(dc_, radius, nullptr);
  // Leader and two barbs; the value text at the anchor.
  EXPECT_EQ(Only("LineTo").size(), 3u);
  ASSERT_EQ(Only("TextOut").size(), 1u);
  EXPECT_EQ(Only("TextOut")[0], "TextOut 350 400 \"R 12.50\"");

  Element* dimension = AppendElement(design_, kDimLineKind);
  dimension->dimLine.firstPoint = {100, 100};
  dimension->dimLine.secondPoint = {200, 100};
  dimension->dimLine.anchor = {150, 150};
  dimension->dimLine.direction = {1, 0};
  dimension->dimLine.value = 100;
  Reset();
  DrawElement(dc_, dimension, nullptr);
  std::vector<std::string> moves = Only("MoveToEx");
  // Leaders start 2 mm above the points and end 3 mm above the line.
  ASSERT_EQ(moves.size(), 7u);
  EXPECT_EQ(moves[0], "MoveToEx 100 598");
  EXPECT_EQ(Only("LineTo")[0], "LineTo 100 547");

  // A diameter with the anchor inside spans the circle with two arrows.
  Element* diameter = AppendElement(design_, kDimDiameterKind);
  diameter->dimRadius.centre = {300, 300};
  // A value of 40 means a radius of 20, so an anchor 5 from the centre is inside the circle: one
  // line across and two arrows of two barbs make 5 strokes. At 400 the anchor is 100 away,
  // outside, and a leader with one arrow makes 3.
  diameter->dimRadius.anchor = {305, 300};
  diameter->dimRadius.value = 40;
  diameter->dimRadius.direction = {1, 0};
  Reset();
  DrawElement(dc_, diameter, nullptr);
  EXPECT_EQ(Only("LineTo").size(), 5u);
  diameter->dimRadius.anchor = {400, 300};
  Reset();
  DrawElement(dc_, diameter, nullptr);
  EXPECT_EQ(Only("LineTo").size(), 3u);
}

// Instances of nearly the same angle are drawn together, whatever their place in the container.
TEST_F(DrawElementTest, ContainersDrawRotatedInstancesGroupedByAngle) {
  Element* square = Square(0, 0, 10);
  Element* component = AppendElement(design_, kComponentKind);
  Element* member = AllocateElement(design_, kComponentElemKind);
  member->cmpElem.target = square;
  member->cmpElem.role = kRoleClosedMajor;
  member->cmpElem.leadOut.type = 133;
  component->cmp.first = component->cmp.last = member;
  square->profile.users = 1;
  Element* nest = AppendElement(design_, kNestKind);
  // Set before the loop, because AppendToContainer adds to the document's current container.
  design_.container = nest;
  // Items 1 and 4 differ by 0.0005 and items 2 and 5 by 0.0001, close enough to share a group;
  // item 3 stands alone. Groups come in the order of their first member, which gives 1, 4, 2, 5,
  // 3.
  const double angles[] = {0.0002, 1.5707963, 0.7853982, -0.0003, 1.5708963};
  std::vector<Element*> items;
  int order = 1;
  for (double a : angles) {
    Element* item = AllocateElement(design_, kNestElemKind);
    item->nestElem.definition = component;
    item->nestElem.angle = a;
    item->order = order++;
    item->nestElem.position = {100.0 * order, 100};
    AppendToContainer(design_, item);
    ++nest->nest.count;
    items.push_back(item);
  }
  // Drawing order read from the cutting-order labels.
  DrawContainer(dc_, nest);
  std::vector<std::string> labels;
  for (const std::string& c : Calls()) {
    // The label is the quoted string at the end of a TextOut call, so the text after the last
    // space is the cutting order.
    if (c.rfind("TextOut", 0) == 0) labels.push_back(c.substr(c.rfind(' ') + 1));
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"\"1\"", "\"4\"", "\"2\"", "\"5\"", "\"3\""}));
  // With changed-only, an instance whose too-close word did not change is
  // skipped.
  Redraw().changedOnly = true;
  items[0]->nestElem.tooClose = 1;
  Reset();
  DrawContainer(dc_, nest);
  labels.clear();
  for (const std::string& c : Calls()) {
    if (c.rfind("TextOut", 0) == 0) labels.push_back(c.substr(c.rfind(' ') + 1));
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"\"1\""}));
  Redraw().changedOnly = false;
  design_.container = nullptr;
}

// The selected line is created first, so list order alone would draw it first; the redraw has to
// hold it back until the unselected elements are done.
TEST_F(DrawElementTest, RedrawDrawsTheSelectionLastAndTheOrigin) {
  Element* selected = Line({10, 10}, {50, 10});
  Line({10, 20}, {50, 20});
  AddToActiveSet(nullptr, design_, selected, true);
  RedrawDesign(dc_, design_, false);
  const std::vector<std::string> lines = Only("LineTo");
  // The unselected line, then the selected one, then the origin marker.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "LineTo 50 680");
  EXPECT_EQ(lines[1], "LineTo 50 690");
  const std::vector<std::string> calls = Calls();
  const auto active = std::find(calls.begin(), calls.end(), PenCall(Pens().ActivePen));
  const auto origin = std::find(calls.begin(), calls.end(), PenCall(Pens().ComponentDashPen));
  ASSERT_NE(active, calls.end());
  ASSERT_NE(origin, calls.end());
  EXPECT_LT(active, origin);
  EXPECT_EQ(Only("Ellipse").back(), "Ellipse -4 695 5 705");  // origin circle of 5 pixels (-4.5 truncated)
  // The flag must be down again afterwards: while it is set, hole sets outside the repaint area
  // are skipped, even for a command that draws them directly.
  EXPECT_FALSE(Redraw().fullRedraw);
}

// Elements drawn into a metafile come out as lines without text output. The recording is played
// back into the fixture's context, where the usual helpers can read it.
TEST_F(DrawElementTest, MetafilesGetTextFramesAndNoLabels) {
  HDC meta = CreateMetaFile(nullptr);
  Element* text = AppendElement(design_, kTextKind);
  text->text = "AB";
  text->textData.height = 5;
  text->textData.position = {100, 100};
  DrawElement(meta, text, nullptr);
  Element* radius = AppendElement(design_, kDimRadiusKind);
  radius->dimRadius.centre = {300, 300};
  radius->dimRadius.anchor = {350, 300};
  radius->dimRadius.value = 12.5;
  radius->dimRadius.direction = {1, 0};
  DrawElement(meta, radius, nullptr);
  // Closing ends the metafile's device context and yields the recording, so nothing can be drawn
  // to meta after this.
  HMETAFILE recording = CloseMetaFile(meta);
  ASSERT_NE(recording, nullptr);
  PlayMetaFile(dc_, recording);
  DeleteMetaFile(recording);
  EXPECT_TRUE(Only("TextOut").empty());
  EXPECT_FALSE(Only("LineTo").empty());
}

// A changed-only redraw repeats the origin marker but not the cutting pattern of the plate. The
// container holds no instances, so the counts come from those two alone.
TEST_F(DrawElementTest, ChangedOnlyRedrawLeavesThePlateGrid) {
  Element* nest = AppendElement(design_, kNestKind);
  nest->nest.size[0] = 1000;
  nest->nest.size[1] = 600;
  design_.container = nest;
  nest->nest.patternColumns = 2;
  nest->nest.patternRows = 1;
  RedrawDesign(dc_, design_, false);
  EXPECT_EQ(Only("MoveToEx").size(), 6u + 2u);  // grid and origin marker
  Reset();
  RedrawDesign(dc_, design_, true);
  EXPECT_EQ(Only("MoveToEx").size(), 2u);
  design_.container = nullptr;
}

}  // namespace
}  // namespace korv
