/*
 * Checks how texts, head spacings and start markers are measured and linked into the element
 * lists. A text's corners are offsets from its position, worked out from the measured pixels, the
 * scale and the angle. New elements go into the container when there is one, and a start marker
 * also has to keep the cutting order and the move to the next item right, so those tests walk the
 * next and prev links.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/annot/texts.h"
#include "common/annot_core/text_frame.h"
#include "common/model/tolerances.h"
#include "common/tests/model/model_fixtures.h"
#include "test_frame.h"

namespace korv {
namespace {

using testing::AddContainer;
using testing::AddMember;
using testing::AddMove;
using testing::AddPlaced;
using testing::TestDocument;
using testing::TestFrame;

void ExpectPoint(const Point& actual, Point expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-8);
  EXPECT_NEAR(actual.y, expected.y, 1e-8);
}

TEST(TextsTest, TextFrameFollowsAngleAndMeasuredSize) {
  TestFrame frame;
  frame.fixedText = {20, 10};
  TestDocument doc;
  Element* flat = CreateText(doc.design, "HELLO", {5, 5}, 10, 0, nullptr);
  ExpectPoint(flat->textData.bottomLeft, {0, -10});
  ExpectPoint(flat->textData.bottomRight, {20, -10});
  ExpectPoint(flat->textData.topRight, {20, 0});
  EXPECT_EQ(flat->textData.topLeft, (Point{0, 0}));
  EXPECT_NEAR(flat->textData.width, 20, 1e-12);
  EXPECT_EQ(flat->text, "HELLO");
  EXPECT_EQ(doc.design.last, flat);  // no container: the element list

  Element* turned = CreateText(doc.design, "HELLO", {5, 5}, 10, PI / 2, nullptr);
  // A quarter turn takes (20, 0) to (0, 20) and the lower left corner (0, -10) to (10, 0).
  ExpectPoint(turned->textData.topRight, {0, 20});
  ExpectPoint(turned->textData.bottomLeft, {10, 0});

  // The frame follows the view scale at the moment of measuring.
  frame.scale = 2.0;
  // At 2 pixels per unit the same 20 by 10 pixels cover 10 by 5 units.
  MeasureText(flat);
  ExpectPoint(flat->textData.bottomRight, {10, -5});

  // Mirroring: angle negated, position moved back by the width.
  frame.scale = 1.0;
  turned->textData.position = {0, 0};
  MirrorText(turned);
  EXPECT_NEAR(turned->textData.angle, -PI / 2, 1e-12);
  // The width of 20 runs along the old angle of 90 degrees, so the position moves up by 20.
  ExpectPoint(turned->textData.position, {0, 20});
}

TEST(TextsTest, TextsAndMarkersJoinTheContainer) {
  TestFrame frame;
  TestDocument doc;
  DesignDatabase& d = doc.design;
  Element* nest = AddContainer(d);
  Element* part = AddPlaced(d, nullptr);
  int members = nest->nest.count;
  Element* text = CreateText(d, "A", {0, 0}, 5, 0, part);
  // The text is linked in front of the part given to CreateText, not at the end.
  EXPECT_EQ(part->prev, text);
  EXPECT_EQ(nest->nest.count, members + 1);

  Element* spacing = CreateHeadSpacing(d, {1, 2}, 10, 500);
  ASSERT_NE(spacing, nullptr);
  EXPECT_EQ(nest->nest.last, spacing);
  const HeadSpacingData& h = spacing->headSpacing;
  // The frame is relative to the position (1, 2) and symmetric, so 500 gives 250 to each side.
  EXPECT_EQ(h.frameLeft, -15);
  EXPECT_EQ(h.frameBottom, -250);
  EXPECT_EQ(h.frameRight, 15);
  EXPECT_EQ(h.frameTop, 250);

  TestDocument bare;
  EXPECT_EQ(CreateHeadSpacing(bare.design, {0, 0}, 1, 1), nullptr);
  EXPECT_EQ(CreateStartMarker(bare.design, {0, 0}, 1), nullptr);
}

TEST(TextsTest, StartMarkerJoinsTheNextItemThroughAMove) {
  TestFrame frame;
  TestDocument doc;
  DesignDatabase& d = doc.design;
  Element* nest = AddContainer(d);
  Element* plate = nest->nest.first;
  Element* text = AddMember(d, kTextKind);
  Element* part = AddPlaced(d, nullptr);
  part->nestElem.position = {100, 50};
  part->nestElem.leadIn.type = 123;
  // The pierce point is set so that the move's end below shows it is not used here.
  part->nestElem.leadIn.pierce = {1, 1};
  doc.program.cuttingInsertionPoint = plate;
  doc.program.nextCuttingOrder = 7;
  int members = nest->nest.count;

  Element* marker = CreateStartMarker(d, {10, 20}, 5);
  ASSERT_NE(marker, nullptr);
  // The marker takes the number 7 and the counter moves on.
  EXPECT_EQ(marker->order, 7u);
  EXPECT_EQ(doc.program.nextCuttingOrder, 8);
  EXPECT_EQ(marker->marker.frameLeft, -10);
  EXPECT_EQ(marker->marker.frameBottom, -10);
  EXPECT_EQ(marker->marker.frameRight, 10);
  EXPECT_EQ(marker->marker.frameTop, 0);
  EXPECT_EQ(plate->next, marker);
  EXPECT_EQ(marker->next, text);
  // The text is stepped over: the move is linked just before the part.
  Element* move = text->next;
  ASSERT_EQ(move->kind, kIcmKind);
  EXPECT_EQ(move->next, part);
  EXPECT_EQ(move->icm.start, (Point{10, 20}));
  EXPECT_EQ(move->icm.end, (Point{100, 50}));  // a part without a definition starts at its position
  // The move's line is kept as cos * y - sin * x = d, and the start must satisfy it.
  EXPECT_NEAR(move->icm.cos * move->icm.start.y - move->icm.sin * move->icm.start.x, move->icm.d,
              1e-9);
  EXPECT_EQ(nest->nest.count, members + 2);

  // A marker placed in front of a move takes the move's start.
  doc.program.cuttingInsertionPoint = part;
  // This move already follows the part, so the new marker changes its start from (0, 0) to its own
  // position.
  Element* tail = AddMove(d, {0, 0}, {3, 3});
  Element* second = CreateStartMarker(d, {-4, -4}, 1);
  EXPECT_EQ(second->next, tail);
  EXPECT_EQ(tail->icm.start, (Point{-4, -4}));
}

}  // namespace
}  // namespace korv
