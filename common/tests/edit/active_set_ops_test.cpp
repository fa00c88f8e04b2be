#include <gtest/gtest.h>

#include <cmath>

#include "common/annot_core/text_frame.h"
#include "common/edit/active_set_ops.h"
#include "common/model/empty_box.h"
#include "common/model/tolerances.h"
#include "edit_fixtures.h"

namespace korv {
namespace {

using testing::AddContainer;
using testing::AddMember;
using testing::AddMove;
using testing::AddPlaced;
using testing::AddSegment;
using testing::AddText;
using testing::EditFixture;
using testing::ExpectPoint;

// plate, move in, part (start (x, y): it has no definition; end (x-1, y)),
// move out, stop marker
struct Sequence {
  Element* moveIn;
  Element* part;
  Element* moveOut;
  Element* stop;
};

Sequence MakeSequence(DesignDatabase& d) {
  AddContainer(d);
  Sequence s{};
  s.moveIn = AddMove(d, {0, 0}, {100, 50});
  s.part = AddPlaced(d, nullptr);
  s.part->nestElem.position = {100, 50};
  s.part->nestElem.mirror = 1;
  s.part->nestElem.leadIn.type = 123;
  s.part->nestElem.leadIn.pierce = {1, 0};
  s.part->nestElem.leadOut.type = 131;
  s.part->nestElem.leadOut.end = {-1, 0};
  s.moveOut = AddMove(d, {99, 50}, {200, 0});
  s.stop = AddMember(d, kStopKind);
  s.stop->marker.position = {200, 0};
  return s;
}

TEST(ActiveSetOpsTest, MovedPartsDragTheirMovesAlongAndLoneMovesStayAttached) {
  EditFixture f;
  Sequence s = MakeSequence(f.design);
  f.Select({s.part});
  MoveActivePlacedElements(f.design, {10, 5}, &f.dc);
  EXPECT_EQ(s.part->nestElem.position, (Point{110, 55}));
  EXPECT_EQ(s.moveIn->icm.end, (Point{110, 55}));
  EXPECT_EQ(s.moveOut->icm.start, (Point{109, 55}));
  EXPECT_EQ(s.moveOut->icm.end, (Point{200, 0}));

  // A selected move alone is pulled back onto its unselected neighbours.
  ClearActiveSet(nullptr, f.design);
  f.Select({s.moveOut});
  MoveActivePlacedElements(f.design, {7, 7}, &f.dc);
  EXPECT_EQ(s.moveOut->icm.start, (Point{109, 55}));
  EXPECT_EQ(s.moveOut->icm.end, (Point{200, 0}));

  // Suspended move updating leaves the neighbours alone.
  ClearActiveSet(nullptr, f.design);
  f.Select({s.part});
  f.program.suspendMoveUpdate = true;
  MoveActivePlacedElements(f.design, {10, 0}, &f.dc);
  EXPECT_EQ(s.moveIn->icm.end, (Point{110, 55}));
}

TEST(ActiveSetOpsTest, RotateMirrorAndScaleTheSelectedItems) {
  EditFixture f;
  f.frame.fixedText = {20, 10};
  Sequence s = MakeSequence(f.design);
  Element* text = AddMember(f.design, kTextKind);
  text->text = "T";
  text->textData.position = {10, 0};
  text->textData.height = 10;
  MeasureText(text);
  Element* start = AddMember(f.design, kStartKind);
  start->marker.position = {8, 1};
  start->marker.size = 2;
  f.Select({text, start, s.stop});

  RotateActiveItems(&f.dc, f.design, PI / 2, {0, 0}, s.stop);
  ExpectPoint(text->textData.position, {0, 10});
  EXPECT_NEAR(text->textData.angle, PI / 2, 1e-12);
  ExpectPoint(start->marker.position, {-1, 8});
  EXPECT_EQ(s.stop->marker.position, (Point{200, 0}));  // skipped

  text->textData.angle = 0;
  text->textData.position = {8, 0};
  MeasureText(text);
  start->marker.position = {8, 1};
  MirrorActiveItems(&f.dc, f.design, {5, 0}, nullptr);
  ExpectPoint(start->marker.position, {2, 1});
  EXPECT_EQ(s.stop->marker.position, (Point{-190, 0}));
  // The text still reads left to right: it now ends where the mirror of its
  // start lies.
  ExpectPoint(text->textData.position, {-18, 0});
  EXPECT_NEAR(text->textData.position.x + text->textData.topRight.x, 2, 1e-9);

  ScaleActiveItems(f.design, 2.0, start);
  EXPECT_EQ(text->textData.height, 20);
  EXPECT_EQ(start->marker.size, 2);
}

TEST(ActiveSetOpsTest, DropDuplicateGeometryByStrictTolerance) {
  struct Case {
    double offset;
    int keptSelected;
  };
  for (Case c : {Case{0.0004, 1}, Case{0.0005, 2}}) {
    SCOPED_TRACE(c.offset);
    EditFixture f;
    Element* a = AddSegment(f.design, {0, 0}, {10, 0});
    Element* b = AddSegment(f.design, {10, c.offset}, {0, -c.offset});
    Element* c1 = testing::AddCircle(f.design, {5, 5}, 3);
    Element* c2 = testing::AddCircle(f.design, {5, 5}, 3);
    c2->circle.arc = 1;  // the arc flag is not compared
    f.Select({a, c1, b, c2});
    DropDuplicateActiveGeometry(f.design);
    EXPECT_EQ(a->activeIndex >= 0, true);
    EXPECT_EQ(b->activeIndex >= 0, c.keptSelected == 2);
    EXPECT_EQ(c2->activeIndex, -1);
    EXPECT_EQ(f.design.activeSet.count, c.keptSelected + 1);
  }
}

TEST(ActiveSetOpsTest, SelectionHelpers) {
  EditFixture f;
  Element* line = AddSegment(f.design, {0, 0}, {1, 0});
  Element* hidden = testing::AddCircle(f.design, {0, 0}, 1);
  hidden->hidden = 1;
  Element* point = testing::AddPoint(f.design, 1, 1);
  Element* text = AddText(f.design, "X", {0, 0}, 5);
  f.Select({point});
  ActivateAllLinesAndArcs(f.design);
  EXPECT_EQ(f.Active(), (std::vector<Element*>{line, hidden}));

  f.Select({point, text});
  f.design.modified = 0;
  DeselectNonText(&f.dc, f.design);
  EXPECT_EQ(f.Active(), (std::vector<Element*>{text}));
  EXPECT_EQ(f.design.modified, 1);
  EXPECT_EQ(f.dc.calls.size(), 6u);  // each deselected element erased and drawn normally
}

TEST(ActiveSetOpsTest, ExtentsAndDragFrame) {
  EditFixture f;
  Point bl{};
  Point tr{};
  GetActiveSetExtents(f.design, bl, tr, 1.0);
  EXPECT_EQ(bl, kEmptyBoxLowerLeft);
  EXPECT_EQ(tr, kEmptyBoxUpperRight);

  Element* nest = AddContainer(f.design);
  Element* a = AddMember(f.design, kStartKind);
  a->marker.position = {0, 0};
  a->marker.frameLeft = -2;
  a->marker.frameBottom = -2;
  a->marker.frameRight = 2;
  Element* b = AddMember(f.design, kStartKind);
  b->marker.position = {10, 10};
  b->marker.frameLeft = -2;
  b->marker.frameBottom = -2;
  b->marker.frameRight = 2;
  Element* line = AddSegment(f.design, {-50, -50}, {50, 50});  // ignored
  f.Select({a, b, line});
  GetActiveSetExtents(f.design, bl, tr, 2.0, b);
  EXPECT_EQ(bl, (Point{-4, -4}));
  EXPECT_EQ(tr, (Point{12, 10}));

  f.frame.settings.allowKerfProg = true;
  nest->nest.kerfProgrammed = 1;
  nest->nest.kerf = 0.5;
  InitDragFrame(&f.dc, f.design, 1.5, 1.0);
  EXPECT_EQ(f.design.dragFrame[0], (Point{-3, -3}));
  EXPECT_EQ(f.design.dragFrame[1], (Point{13, -3}));
  EXPECT_EQ(f.design.dragFrame[2], (Point{-3, 11}));
  EXPECT_EQ(f.design.dragFrame[3], (Point{13, 11}));
  RotateDragFrame(&f.dc, f.design, {0, 0}, 0.0, 1.0);
  ExpectPoint(f.design.dragFrame[1], {3, 13});
  MirrorDragFrame(&f.dc, f.design, {1, 0});
  ExpectPoint(f.design.dragFrame[1], {-1, 13});
}

}  // namespace
}  // namespace korv
