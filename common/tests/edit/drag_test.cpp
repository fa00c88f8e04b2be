/*
 * Checks the dragging of texts, placed parts and dimensions, using a test frame and device context
 * that record what is drawn. A drag begins with an element and a grab point, may take typed keys
 * that turn, mirror or resize the element at once, and ends in a drop or a cancel. Expected
 * positions come from turning about the grab point first and adding the dragged distance
 * afterwards. The running drag lives in the shared state behind GetDragState(), which outlasts a
 * single test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/annot/dimensions.h"
#include "common/annot_core/text_frame.h"
#include "common/edit/drag.h"
#include "common/geom/numeric.h"
#include "edit_fixtures.h"

namespace korv {
namespace {

using testing::AddContainer;
using testing::AddPlaced;
using testing::AddText;
using testing::EditFixture;
using testing::ExpectPoint;

// Fixes the measured text size at 20 by 10 pixels, so widths do not depend on a real font. The
// step is set again for each fixture because it sits in shared state: a 30 typed in one test would
// otherwise carry into the next.
struct DragFixture : EditFixture {
  explicit DragFixture(bool nesting = false) : EditFixture(nesting) {
    frame.fixedText = {20, 10};
    frame.SetCurrentCommand(kCommandDrag);
    GetDragState().stepValue = 5.0;
  }
  Pixel PixelOf(Point p) { return frame.WorldToScreen(p); }
  void Start(Element* e, Point grab) {
    Pixel px = PixelOf(grab);
    // A failed ASSERT in a void helper leaves only Start; the calling test carries on with its
    // next line.
    ASSERT_EQ(StartDrag(&dc, design, e, grab.x, grab.y, px.x, px.y, false), 1);
  }
  void Drop(Point at) {
    Pixel px = PixelOf(at);
    // The image is moved to the drop point before the drop is applied, and the play log checked in
    // the image test depends on this order.
    MoveDragImage(&dc, px);
    ApplyDrag(&dc, design, at.x, at.y, px.x, px.y, true);
  }
  // Stands in for the value window. A key that DragCharacter refuses joins the window text, which
  // is handed over with the next key: for "30+" the 3 and the 0 are refused, so the + arrives with
  // "30". The text is a by-value parameter, so another call starts empty unless it is given some.
  void Type(const char* keys, std::string window = "") {
    for (const char* k = keys; *k != '\0'; ++k) {
      if (!DragCharacter(&dc, design, *k, window)) window += *k;
    }
  }
};

TEST(DragTest, DropMovesByTheDragAndHonoursTheOrthoSetting) {
  struct Case {
    bool hold;
    int ortho;
    Point moved;
    int orthoDuring;
  };
  // With ortho 2 held, a drag of (10,5) loses its x part and moves the text by (0,5). Without the
  // hold, the mode is 0 while dragging and the full (10,5) applies. The user's own mode must be
  // back after the drop in every row.
  for (Case c : {Case{true, 0, {10, 5}, 0}, Case{true, 2, {0, 5}, 2}, Case{false, 2, {10, 5}, 0}}) {
    SCOPED_TRACE(c.ortho);
    DragFixture f;
    f.frame.settings.holdDragRestrict = c.hold;
    f.frame.SetOrthoMode(c.ortho);
    Element* text = AddText(f.design, "T", {0, 0}, 10);
    MeasureText(text);
    f.Select({text});
    f.Start(text, {0, 0});
    EXPECT_EQ(f.frame.OrthoMode(), c.orthoDuring);
    f.Drop({10, 5});
    ExpectPoint(text->textData.position, c.moved);
    EXPECT_EQ(f.frame.OrthoMode(), c.ortho);
    EXPECT_EQ(GetDragState().DragAnchorElement, nullptr);
  }
}

TEST(DragTest, TheImageIsRecordedPlayedAndTakenAway) {
  DragFixture f;
  testing::RecordingDrawSink recorder;
  f.frame.recorder = &recorder;
  Element* text = AddText(f.design, "T", {0, 0}, 10);
  Element* other = AddText(f.design, "U", {50, 0}, 10);
  f.Select({text, other});
  f.Start(text, {0, 0});
  EXPECT_EQ(f.dc.calls.size(), 2u);  // the selection erased
  EXPECT_TRUE(f.dc.calls[0].erase);
  ASSERT_EQ(recorder.calls.size(), 1u);  // the grabbed element; the frame goes as a polyline
  EXPECT_EQ(recorder.calls[0].element, text);
  // Emptied so that the comparison below sees only what the drop itself logs.
  f.frame.log.clear();
  f.Drop({3, 4});
  // Offsets are pixels from the grab point. Screen y grows downwards, so the world move (3,4) is
  // logged as 3,-4. The image is played at the old place, at the new one, and there once more
  // before it is deleted.
  EXPECT_EQ(f.frame.log, (std::vector<std::string>{"play 0,0", "play 3,-4", "play 3,-4",
                                                   "delete image"}));
}

TEST(DragTest, TypedStepsTurnTheTextAboutTheGrabPoint) {
  DragFixture f;
  Element* text = AddText(f.design, "T", {10, 0}, 10);
  f.Select({text});
  f.Start(text, {0, 0});
  // The turn goes about the grab point (0,0), not the text's own position, so (10,0) lands near
  // (8.66,5).
  f.Type("30+");
  EXPECT_NEAR(text->textData.angle, 30 * PI / 180, 1e-9);
  ExpectPoint(text->textData.position, {10 * std::cos(PI / 6), 10 * std::sin(PI / 6)});
  // No number comes before this sign, so the stored step of 30 is used again: 30 + 30 = 60.
  f.Type("+");
  EXPECT_NEAR(text->textData.angle, 60 * PI / 180, 1e-9);
  f.Type("-");
  EXPECT_NEAR(text->textData.angle, 30 * PI / 180, 1e-9);
  EXPECT_EQ(GetDragState().stepValue, 30);
  f.Type("5-");  // the window's text was selected: the 5 replaces it
  EXPECT_EQ(GetDragState().stepValue, 5);
  EXPECT_NEAR(text->textData.angle, 25 * PI / 180, 1e-9);
  CancelDrag(&f.dc, f.design, nullptr);
  EXPECT_NEAR(text->textData.angle, 0, 1e-9);
  ExpectPoint(text->textData.position, {10, 0});
}

TEST(DragTest, CancelRestoresTurnsAndSizes) {
  DragFixture f;
  Element* text = AddText(f.design, "T", {4, 2}, 10);
  MeasureText(text);
  f.Select({text});
  f.Start(text, {0, 0});
  // Each * is a quarter turn forward and / is one back: 270 - 90 = 180 degrees, which takes (4,2)
  // to (-4,-2).
  f.Type("***/");
  EXPECT_NEAR(NormaliseAngle(text->textData.angle), PI, 1e-8);
  ExpectPoint(text->textData.position, {-4, -2});
  // Page Up multiplies the height by 1.25, so two presses give 10, 12.5, 15.625.
  DragKeyDown(&f.dc, f.design, kKeyPageUp, "");
  DragKeyDown(&f.dc, f.design, kKeyPageUp, "");
  EXPECT_EQ(text->textData.height, 15.625);
  EXPECT_EQ(text->textData.width, 20);  // measured again (fixed pixels here)
  CancelDrag(&f.dc, f.design, nullptr);
  EXPECT_EQ(text->textData.height, 10);
  EXPECT_NEAR(NormaliseAngle(text->textData.angle), 0, 1e-8);
  EXPECT_EQ(text->textData.position, (Point{4, 2}));
  EXPECT_EQ(f.design.modified, 1);
}

TEST(DragTest, PlacedPartTurnsMirrorsStraightensAndCancels) {
  DragFixture f(true);
  AddContainer(f.design);
  Element* part = AddPlaced(f.design, nullptr);
  part->nestElem.position = {10, 0};
  part->nestElem.mirror = 1;
  part->nestElem.angle = 0.25;
  f.Select({part});
  f.Start(part, {0, 0});
  // Mirroring flips x about the grab point, (10,0) to (-10,0), and turns an angle a into PI - a.
  f.Type("M");
  EXPECT_EQ(part->nestElem.mirror, -1);
  ExpectPoint(part->nestElem.position, {-10, 0});
  EXPECT_NEAR(part->nestElem.angle, PI - 0.25, 1e-12);
  f.Type("*");
  ExpectPoint(part->nestElem.position, {0, -10});
  f.Type("K");  // mirrored back, then straightened
  EXPECT_EQ(part->nestElem.mirror, 1);
  EXPECT_NEAR(part->nestElem.angle, 0, 1e-9);
  CancelDrag(&f.dc, f.design, nullptr);
  EXPECT_EQ(part->nestElem.mirror, 1);
  EXPECT_NEAR(part->nestElem.angle, 0.25, 1e-9);
  EXPECT_EQ(part->nestElem.position, (Point{10, 0}));

  // Dropped: the other selected items follow the recorded turn.
  Element* marker = testing::AddMember(f.design, kStopKind);
  marker->marker.position = {0, 5};
  f.Select({marker});
  f.Start(part, {0, 0});
  f.Type("*");
  // The quarter turn takes the part from (10,0) to (0,10) and the marker from (0,5) to (-5,0); the
  // drop then adds (100,0) to both. Moving before turning would give other positions.
  f.Drop({100, 0});
  ExpectPoint(part->nestElem.position, {100, 10});
  ExpectPoint(marker->marker.position, {95, 0});
}

TEST(DragTest, FullDragTurnsTheWholeSelectionAtOnceAndCancelsIt) {
  DragFixture f;
  f.frame.settings.fullDrag = true;
  Element* a = AddText(f.design, "A", {10, 0}, 10);
  Element* b = AddText(f.design, "B", {0, 10}, 8);
  f.Select({a, b});
  f.Start(a, {0, 0});
  // Full drag changes the whole selection while the keys are typed, so a cancel needs saved values
  // for both elements and not just the grabbed one.
  EXPECT_EQ(GetDragState().savedAnchors.size(), 2u);
  f.Type("*");
  ExpectPoint(a->textData.position, {0, 10});
  ExpectPoint(b->textData.position, {-10, 0});
  EXPECT_NEAR(b->textData.angle, PI / 2, 1e-8);
  // Page Down multiplies by 0.8, the inverse of Page Up: 10 becomes 8 and 8 becomes 6.4.
  DragKeyDown(&f.dc, f.design, kKeyPageDown, "");
  EXPECT_NEAR(a->textData.height, 8, 1e-12);
  EXPECT_NEAR(b->textData.height, 6.4, 1e-12);
  CancelDrag(&f.dc, f.design, nullptr);
  EXPECT_EQ(a->textData.position, (Point{10, 0}));
  EXPECT_EQ(b->textData.position, (Point{0, 10}));
  EXPECT_NEAR(b->textData.angle, 0, 1e-8);
  EXPECT_NEAR(a->textData.height, 10, 1e-12);
  EXPECT_NEAR(b->textData.height, 8, 1e-12);
}

TEST(DragTest, DimensionDragsMoveOnlyTheTextInTheirOwnOrthoMode) {
  DragFixture f;
  f.design.dimensionStyle.textSize = 5;
  Element* dim = CreateLineDimension(f.design, {0, 0}, {0, 10}, {-5, 5});
  f.frame.SetOrthoMode(1);
  f.Select({dim});
  f.Start(dim, {-5, 5});
  // The drag swaps the user's mode 1 for 2, and the drop has to put 1 back.
  EXPECT_EQ(f.frame.OrthoMode(), 2);
  f.Type("*M");  // ignored for dimensions
  f.Drop({-8, 7});
  // The text anchor follows the drop on both axes, while the measured point and the value of 10
  // stay as they were.
  EXPECT_EQ(dim->dimLine.anchor, (Point{-8, 7}));
  EXPECT_EQ(dim->dimLine.firstPoint, (Point{0, 0}));
  EXPECT_EQ(dim->dimLine.value, 10);
  EXPECT_EQ(f.frame.OrthoMode(), 1);
  // A cancelled dimension drag gives the ortho mode back too.
  f.Start(dim, {-8, 7});
  EXPECT_EQ(f.frame.OrthoMode(), 2);
  CancelDrag(&f.dc, f.design, nullptr);
  EXPECT_EQ(f.frame.OrthoMode(), 1);
  // Cancel returns to where this drag began, the (-8,7) of the previous drop, and not to the
  // (-5,5) the dimension was created with.
  EXPECT_EQ(dim->dimLine.anchor, (Point{-8, 7}));
}

TEST(DragTest, PressedLinesAreDeselectedAndControlClickDuplicatesTexts) {
  DragFixture f;
  // The fixture has already set the drag command. Clearing it shows that BeginPressDrag sets it
  // itself, and only when a drag starts.
  f.frame.SetCurrentCommand(0);
  Element* line = testing::AddSegment(f.design, {0, 0}, {10, 0});
  Element* text = AddText(f.design, "Keep", {20, 0}, 5);
  f.Select({line, text});
  // A pressed line: only the text stays selected and nothing is dragged.
  EXPECT_FALSE(BeginPressDrag(&f.dc, f.design, line, {5, 0}, f.PixelOf({5, 0}), f.PixelOf({9, 9})));
  EXPECT_EQ(f.Active(), (std::vector<Element*>{text}));
  EXPECT_EQ(line->line.start, (Point{0, 0}));
  EXPECT_EQ(f.frame.CurrentCommand(), 0);
  // A pressed text drags.
  EXPECT_TRUE(BeginPressDrag(&f.dc, f.design, text, {20, 0}, f.PixelOf({20, 0}), f.PixelOf({25, 5})));
  EXPECT_EQ(f.frame.CurrentCommand(), kCommandDrag);
  f.Drop({25, 5});
  EXPECT_EQ(text->textData.position, (Point{25, 5}));

  // Control-click on the text: its duplicate is dragged, the original stays.
  f.Select({line});
  Element* copy = DuplicateAndDrag(&f.dc, f.design, text, {25, 5}, f.PixelOf({25, 5}));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, text);
  EXPECT_EQ(copy->text, "Keep");
  // The duplicate replaces the whole selection, so the line selected just before is not dragged
  // along.
  EXPECT_EQ(f.Active(), (std::vector<Element*>{copy}));
  EXPECT_EQ(GetDragState().DragAnchorElement, copy);
  f.Drop({25, 30});
  EXPECT_EQ(copy->textData.position, (Point{25, 30}));
  EXPECT_EQ(text->textData.position, (Point{25, 5}));
  // Control-click on a line drags nothing.
  EXPECT_EQ(DuplicateAndDrag(&f.dc, f.design, line, {1, 0}, f.PixelOf({1, 0})), nullptr);
}

}  // namespace
}  // namespace korv
