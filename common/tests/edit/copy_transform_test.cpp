#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "common/annot/dimensions.h"
#include "common/edit/active_set_ops.h"
#include "common/edit/copy_transform.h"
#include "common/model/active_point.h"
#include "common/model/tolerances.h"
#include "edit_fixtures.h"

namespace korv {
namespace {

using testing::AddContainer;
using testing::AddMember;
using testing::AddMove;
using testing::AddPoint;
using testing::AddSegment;
using testing::AddText;
using testing::EditFixture;
using testing::ExpectPoint;

// Copies go through rotations and mirrors: their points are compared a
// little more loosely than the others.
constexpr double kCopyTolerance = 1e-7;

// Opens the command's dialog, fills it and presses OK.
void SetUpDialog(int command, CopyDialogFields fields) {
  OpenCopyDialog(command);
  ApplyCopyDialog(command, fields);
}

TEST(CopyTransformTest, CopyAlongALineByQuantity) {
  struct Case {
    const char* quantity;
    std::vector<Point> copies;
  };
  const Case cases[] = {
      {"3", {{11, 1}, {21, 1}}},
      {"1", {}},
      {"0", {}},
      {"-4", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quantity);
    EditFixture f;
    Element* point = AddPoint(f.design, 1, 1);
    f.Select({point});
    CopyDialogFields fields;
    fields.quantity1 = c.quantity;
    SetUpDialog(kCommandCopyLine, fields);
    CopyActiveSet(&f.dc, f.design, {0, 0}, {10, 0}, {0, 0}, {10, 0}, nullptr);
    std::vector<Point> made;
    for (Element* e = point->next; e != nullptr; e = e->next) made.push_back(e->point.position);
    EXPECT_EQ(made, c.copies);
    // The copies become the selection; the copy list is empty again.
    EXPECT_EQ(f.design.activeSet.count, static_cast<int>(c.copies.size()));
    EXPECT_EQ(f.design.copyFirst, nullptr);
    for (Element* e = f.design.first; e != nullptr; e = e->next) EXPECT_EQ(e->copyNext, nullptr);
  }
}

TEST(CopyTransformTest, CopyOnAGridSkipsTheSourcePlace) {
  EditFixture f;
  Element* point = AddPoint(f.design, 0, 0);
  f.Select({point});
  CopyDialogFields fields;
  fields.quantity1 = "2";
  fields.quantity2 = "3";
  SetUpDialog(kCommandCopyGrid, fields);
  CopyActiveSet(&f.dc, f.design, {0, 0}, {10, 0}, {0, 0}, {0, 5}, nullptr);
  std::vector<Point> made;
  for (Element* e = point->next; e != nullptr; e = e->next) made.push_back(e->point.position);
  EXPECT_EQ(made, (std::vector<Point>{{0, 5}, {0, 10}, {10, 0}, {10, 5}, {10, 10}}));
}

TEST(CopyTransformTest, CopyAlongAnArcTurningOrKeepingDirection) {
  for (bool rotate : {true, false}) {
    SCOPED_TRACE(rotate);
    EditFixture f;
    Element* line = AddSegment(f.design, {10, 0}, {20, 0});
    f.Select({line});
    CopyDialogFields fields;
    fields.quantity1 = "4";
    fields.rotation = "90";
    fields.rotateCopies = rotate;
    SetUpDialog(kCommandCopyArc, fields);
    Point application = rotate ? Point{0, 0} : Point{10, 0};
    CopyActiveSet(&f.dc, f.design, {0, 0}, {0, 0}, application, application, nullptr);
    std::vector<Element*> copies;
    for (Element* e = line->next; e != nullptr; e = e->next) copies.push_back(e);
    ASSERT_EQ(copies.size(), 3u);
    if (rotate) {
      ExpectPoint(copies[0]->line.start, {0, 10}, kCopyTolerance);
      ExpectPoint(copies[0]->line.end, {0, 20}, kCopyTolerance);
      ExpectPoint(copies[1]->line.end, {-20, 0}, kCopyTolerance);
      ExpectPoint(copies[2]->line.end, {0, -20}, kCopyTolerance);
    } else {
      const Point landing[] = {{0, 10}, {-10, 0}, {0, -10}};
      for (int k = 0; k < 3; ++k) {
        ExpectPoint(copies[k]->line.start, landing[k], kCopyTolerance);
        ExpectPoint(copies[k]->line.end, {landing[k].x + 10, landing[k].y}, kCopyTolerance);
      }
    }
  }
}

TEST(CopyTransformTest, SingleCopyScaleRotateAndMirrorInEitherOrder) {
  struct Case {
    std::uint16_t order;
    Point expected;
  };
  // Point (1, 0) copied from reference (0,0) to destination (10,10): scale 2
  // about (10,10) gives (12,10); turn 90 and mirror in the horizontal
  // through (10,10).
  for (Case c : {Case{kRotateThenMirror, {10, 8}}, Case{kMirrorThenRotate, {10, 12}}}) {
    SCOPED_TRACE(c.order);
    EditFixture f;
    Element* point = AddPoint(f.design, 1, 0);
    f.Select({point});
    OpenCopyDialog(kCommandCopySingle);
    ClickCopyDialogRadio(kMirrorX);
    ClickCopyDialogRadio(c.order);
    CopyDialogFields fields;
    fields.scale = "2";
    fields.rotation = "90";
    ApplyCopyDialog(kCommandCopySingle, fields);
    CopyActiveSet(&f.dc, f.design, {0, 0}, {10, 10}, {0, 0}, {10, 10}, nullptr);
    ASSERT_NE(point->next, nullptr);
    ExpectPoint(point->next->point.position, c.expected, kCopyTolerance);
  }
}

TEST(CopyTransformTest, MirroredArcsStayCounterClockwise) {
  EditFixture f;
  Element* arc = testing::AddCircle(f.design, {0, 0}, 5);
  arc->circle.arc = 1;
  arc->circle.start = {5, 0};
  arc->circle.end = {0, 5};
  Element* profile = testing::AddProfile(f.design, {arc});
  profile->profile.first->pfElem.destination = {0, 5};
  profile->profile.flags = kProfileComplete | kProfileOpen;
  profile->profile.startPoint = {5, 0};
  profile->profile.perimeter = 7.85;
  f.Select({profile});
  OpenCopyDialog(kCommandCopySingle);
  ClickCopyDialogRadio(kMirrorY);
  CopyDialogFields fields;
  fields.scale = "1";
  fields.rotation = "0";
  ApplyCopyDialog(kCommandCopySingle, fields);
  CopyActiveSet(&f.dc, f.design, {0, 0}, {0, 0}, {0, 0}, {0, 0}, nullptr);
  Element* copy = f.design.activeSet.entries[0];
  ASSERT_EQ(copy->kind, kProfileKind);
  Element* element = copy->profile.first;
  Element* base = element->pfElem.base;
  ASSERT_NE(base, arc);
  // Mirrored in x = 0: start (-5,0) and end (0,5) swapped to stay ccw.
  ExpectPoint(base->circle.start, {0, 5}, kCopyTolerance);
  ExpectPoint(base->circle.end, {-5, 0}, kCopyTolerance);
  EXPECT_EQ(element->pfElem.direction, -1);
  EXPECT_EQ(base->useCount, 1);
  EXPECT_EQ(copy->profile.users, 0);
  ExpectPoint(copy->profile.startPoint, {-5, 0}, kCopyTolerance);
  EXPECT_EQ(copy->profile.area, 0.0);  // open
  // Measured from the copy: a one-element profile on a circle is the whole circle.
  EXPECT_NEAR(copy->profile.perimeter, 2 * PI * 5, 1e-6);
  EXPECT_EQ(copy->profile.count, 1);
  // The source is untouched.
  EXPECT_EQ(arc->circle.start, (Point{5, 0}));
  EXPECT_EQ(profile->profile.first->pfElem.direction, 1);
}

TEST(CopyTransformTest, ClosedProfileCopiesAreMeasuredAgain) {
  EditFixture f;
  const Point corners[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  std::vector<Element*> sides;
  for (int i = 0; i < 4; ++i) sides.push_back(AddSegment(f.design, corners[i], corners[(i + 1) % 4]));
  Element* square = testing::AddProfile(f.design, sides);
  int i = 1;
  for (Element* pe = square->profile.first; pe != nullptr; pe = pe->next) {
    pe->pfElem.destination = corners[i++ % 4];
  }
  square->profile.flags = kProfileComplete;
  f.Select({square});
  OpenCopyDialog(kCommandCopySingle);
  ClickCopyDialogRadio(kMirrorY);
  CopyDialogFields fields;
  fields.scale = "2";
  fields.rotation = "0";
  ApplyCopyDialog(kCommandCopySingle, fields);
  CopyActiveSet(&f.dc, f.design, {0, 0}, {50, 0}, {0, 0}, {50, 0}, nullptr);
  Element* copy = f.design.activeSet.entries[0];
  ASSERT_EQ(copy->kind, kProfileKind);
  EXPECT_NEAR(copy->profile.area, -400, 1e-9);  // mirrored: the orientation turns round
  EXPECT_NEAR(copy->profile.perimeter, 80, 1e-9);
  EXPECT_EQ(copy->profile.lowerLeft, (Point{30, 0}));
  EXPECT_EQ(copy->profile.upperRight, (Point{50, 20}));
  // Moving the source measures it again too.
  TransformActiveSet(&f.dc, f.design, {0, 0}, {0, 0}, nullptr);
  EXPECT_NEAR(copy->profile.area, 1600, 1e-9);
}

TEST(CopyTransformTest, MoreThanAThousandCopiesAsksFirst) {
  struct Case {
    int elements;
    bool asked;
    int answer;
    int copies;
  };
  const Case cases[] = {
      {10, false, 0, 990},
      {11, true, 7 /* No */, 0},
      {11, true, IDYES, 1089},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elements);
    EditFixture f;
    for (int i = 0; i < c.elements; ++i) f.Select({AddPoint(f.design, i, 0)});
    if (c.asked) f.messages.answers = {c.answer};
    CopyDialogFields fields;
    fields.quantity1 = "10";
    fields.quantity2 = "10";
    SetUpDialog(kCommandCopyGrid, fields);
    CopyActiveSet(&f.dc, f.design, {0, 0}, {1, 0}, {0, 0}, {0, 1}, nullptr);
    ASSERT_EQ(f.messages.boxes.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(f.messages.boxes[0].text,
                "This copy operation will produce 1100 entities\nDo you want to continue?");
      EXPECT_EQ(f.messages.boxes[0].caption, "Design");
      EXPECT_EQ(f.messages.boxes[0].style, MB_YESNO | MB_ICONQUESTION);
    }
    EXPECT_EQ(f.design.elementCount, c.elements + c.copies);
  }
  // Absurd quantities saturate the count instead of overflowing it.
  EditFixture f;
  for (int i = 0; i < 3; ++i) f.Select({AddPoint(f.design, i, 0)});
  f.messages.answers = {7};
  CopyDialogFields fields;
  fields.quantity1 = "2147483647";
  fields.quantity2 = "99999999999";
  SetUpDialog(kCommandCopyGrid, fields);
  CopyActiveSet(&f.dc, f.design, {0, 0}, {1, 0}, {0, 0}, {0, 1}, nullptr);
  ASSERT_EQ(f.messages.boxes.size(), 1u);
  EXPECT_EQ(f.messages.boxes[0].text,
            "This copy operation will produce 9223372036854775807 entities\nDo you want to continue?");
  EXPECT_EQ(f.design.elementCount, 3);
}

TEST(CopyTransformTest, TextsKeepOrTurnAndDimensionsStay) {
  EditFixture f;
  Element* text = AddText(f.design, "A", {1, 0}, 5);
  Element* dim = CreateLineDimension(f.design, {0, 0}, {5, 0}, {2, 2});
  f.Select({text, dim});
  GetCopySettings().rotateCopies = 0;
  OpenCopyDialog(kCommandCopySingle);
  CopyDialogFields fields;
  fields.scale = "3";
  fields.rotation = "90";
  ApplyCopyDialog(kCommandCopySingle, fields);
  CopyActiveSet(&f.dc, f.design, {0, 0}, {0, 0}, {0, 0}, {0, 0}, nullptr);
  ASSERT_EQ(f.design.activeSet.count, 1);  // the dimension was not copied
  Element* copy = f.design.activeSet.entries[0];
  EXPECT_EQ(copy->textData.angle, 0);
  EXPECT_EQ(copy->textData.height, 15);
  ExpectPoint(copy->textData.position, {0, 3}, kCopyTolerance);

  // Moving turns a text whatever the arc option (with the same scale 3 and
  // turn of 90 about the destination); a dimension keeps its place.
  f.Select({dim});
  f.design.modified = 0;
  f.dc.calls.clear();
  TransformActiveSet(&f.dc, f.design, {0, 0}, {10, 0}, nullptr);
  EXPECT_NEAR(copy->textData.angle, PI / 2, 1e-12);
  ExpectPoint(copy->textData.position, {1, 0}, kCopyTolerance);
  EXPECT_EQ(copy->textData.height, 45);
  EXPECT_EQ(dim->dimLine.anchor, (Point{2, 2}));
  EXPECT_EQ(f.design.modified, 1);
  ASSERT_EQ(f.dc.calls.size(), 4u);  // erase and redraw, last slot first
  EXPECT_EQ(f.dc.calls[0].element, dim);
  EXPECT_TRUE(f.dc.calls[0].erase);
  EXPECT_FALSE(f.dc.calls[1].erase);
}

TEST(CopyTransformTest, InterCutMovesAreCopiedOnlyBehindTheirSelectedItem) {
  EditFixture f(true);
  AddContainer(f.design);
  Element* part = f.nestHooks.CreatePlacedInstance(f.design, nullptr, {10, 0}, 0, 1, 0, 0, 0);
  Element* leaving = AddMove(f.design, {10, 0}, {30, 0});
  Element* other = f.nestHooks.CreatePlacedInstance(f.design, nullptr, {30, 0}, 0, 1, 0, 0, 0);
  Element* lone = AddMove(f.design, {30, 0}, {50, 0});
  f.Select({lone, part, leaving});
  (void)other;
  f.program.nextCuttingOrder = 20;
  CopyDialogFields fields;
  fields.quantity1 = "2";
  SetUpDialog(kCommandCopyLine, fields);
  CopyActiveSet(&f.dc, f.design, {0, 0}, {0, 100}, {0, 0}, {0, 100}, nullptr);
  EXPECT_EQ(lone->activeIndex, -1);
  // Copies: the part, joined by the move that ended the sequence, and the
  // move that leaves it.
  std::vector<Element*> copies = f.Active();
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0]->kind, kNestElemKind);
  ExpectPoint(copies[0]->nestElem.position, {10, 100}, kCopyTolerance);
  EXPECT_EQ(copies[0]->order, 20u);
  EXPECT_EQ(f.program.nextCuttingOrder, 21);
  EXPECT_EQ(copies[1]->kind, kIcmKind);
  ExpectPoint(copies[1]->icm.start, {10, 100}, kCopyTolerance);
  ExpectPoint(copies[1]->icm.end, {30, 100}, kCopyTolerance);
  EXPECT_EQ(copies[0]->prev, lone);
  ExpectPoint(lone->icm.start, {30, 0}, kCopyTolerance);
  ExpectPoint(lone->icm.end, {10, 100}, kCopyTolerance);

  // A sequence ending in an item gets a new move from that item's end.
  Element* stop = AddMember(f.design, kStopKind);
  stop->marker.position = {70, 70};
  ClearActiveSet(nullptr, f.design);
  f.Select({other});
  CopyActiveSet(&f.dc, f.design, {0, 0}, {0, 100}, {0, 0}, {0, 100}, nullptr);
  Element* again = f.Active()[0];
  ASSERT_EQ(again->prev->kind, kIcmKind);
  EXPECT_EQ(again->prev->prev, stop);
  ExpectPoint(again->prev->icm.start, {70, 70}, kCopyTolerance);
  ExpectPoint(again->prev->icm.end, {30, 100}, kCopyTolerance);
}

TEST(CopyTransformTest, PlacedCopiesTakeLeadsOrdersAndTurns) {
  EditFixture f(true);
  Element* group = AppendElement(f.design, kGroupKind);
  Element* component = testing::AddComponent(f.design, "P.CMP");
  AddContainer(f.design);
  Element* part = f.nestHooks.CreatePlacedInstance(f.design, component, {10, 0}, 0.5, 1, 0, 0, 9);
  part->nestElem.leadFlag = 1;
  part->nestElem.leadIn.type = 123;
  part->nestElem.leadIn.pierce = {2, 0};
  Element* placedGroup = f.nestHooks.CreatePlacedInstance(f.design, group, {50, 0}, 0, 1, 0, 0, 0);
  f.Select({part, placedGroup});
  f.program.nextCuttingOrder = 10;
  CopyDialogFields fields;
  fields.quantity1 = "2";
  fields.rotation = "90";
  fields.rotateCopies = true;
  SetUpDialog(kCommandCopyArc, fields);
  CopyActiveSet(&f.dc, f.design, {0, 0}, {0, 0}, {0, 0}, {0, 0}, nullptr);
  std::vector<Element*> copies = f.Active();
  ASSERT_EQ(copies.size(), 2u);
  Element* partCopy = copies[0];
  ExpectPoint(partCopy->nestElem.position, {0, 10}, kCopyTolerance);
  EXPECT_NEAR(partCopy->nestElem.angle, 0.5 + PI / 2, 1e-9);
  EXPECT_EQ(partCopy->nestElem.statusWord, 9);
  ExpectPoint(partCopy->nestElem.leadIn.pierce, {0, 2}, kCopyTolerance);  // its own lead turns with it
  EXPECT_EQ(partCopy->order, 10u);
  Element* groupCopy = copies[1];
  EXPECT_EQ(groupCopy->nestElem.definition, group);
  EXPECT_EQ(groupCopy->order, 10u);  // a group takes the number before the next one
  EXPECT_EQ(f.program.nextCuttingOrder, 14);  // and raises it by the group's count
}

TEST(CopyTransformTest, DuplicateInPlaceRestoresTheSettings) {
  EditFixture f;
  Element* text = AddText(f.design, "DUP", {4, 4}, 5);
  Element* other = AddText(f.design, "TWO", {8, 8}, 5);
  f.Select({text, other});
  GetCopySettings().scale = 3;
  GetCopySettings().quantity1 = 7;
  GetCopySettings().mirror = kMirrorX;
  Element* copy = DuplicateActiveSet(f.design, &f.dc, other);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->text, "TWO");
  EXPECT_EQ(copy->textData.position, (Point{8, 8}));
  EXPECT_EQ(copy->textData.height, 5);
  EXPECT_EQ(f.design.activeSet.count, 2);
  EXPECT_TRUE(f.dc.calls.empty());  // quiet: nothing drawn
  EXPECT_EQ(GetCopySettings().scale, 3);
  EXPECT_EQ(GetCopySettings().quantity1, 7);
  EXPECT_EQ(GetCopySettings().mirror, kMirrorX);
}

TEST(CopyTransformTest, HoleSetsMoveAndTurnTheirHoles) {
  EditFixture f;
  Element* set = AppendElement(f.design, kSetKind);
  set->set.basePoint = {0, 0};
  set->set.params.setKind = 2;  // linear
  set->set.params.set.linear.pitch = 10;
  set->set.params.set.linear.angle = 0;
  set->set.params.holeKind = 2;  // slots
  set->set.params.hole.slot.angle = 30;
  set->set.statusWord = 7;
  testing::AddHole(f.design, set, 0, {0, 0})->setElem.angle = 30;
  testing::AddHole(f.design, set, 0, {10, 0})->setElem.angle = 30;
  f.Select({set});
  OpenCopyDialog(kCommandCopySingle);
  CopyDialogFields fields;
  fields.scale = "2";
  fields.rotation = "90";
  ApplyCopyDialog(kCommandCopySingle, fields);
  CopyActiveSet(&f.dc, f.design, {0, 0}, {5, 5}, {0, 0}, {5, 5}, nullptr);
  Element* copy = f.design.activeSet.entries[0];
  ASSERT_EQ(copy->kind, kSetKind);
  EXPECT_EQ(copy->set.params.set.linear.pitch, 20);
  EXPECT_EQ(copy->set.params.set.linear.angle, 90);
  EXPECT_EQ(copy->set.params.hole.slot.angle, 120);
  ExpectPoint(copy->set.basePoint, {5, 5}, kCopyTolerance);
  ExpectPoint(copy->set.last->setElem.position, {5, 25}, kCopyTolerance);
  EXPECT_EQ(copy->set.last->setElem.angle, 120);
  EXPECT_EQ(copy->set.users, 0);
  EXPECT_EQ(copy->set.statusWord, 7);
  EXPECT_EQ(set->set.last->setElem.position, (Point{10, 0}));
}

TEST(CopyTransformTest, DialogRulesAndCommandSteps) {
  EditFixture f(true);
  CopyDialogFields opened = OpenCopyDialog(kCommandCopySingle);
  EXPECT_EQ(opened.scale, "1");
  EXPECT_EQ(opened.rotation, "0");
  EXPECT_FALSE(opened.scaleEnabled);
  EXPECT_FALSE(opened.mirrorsEnabled);
  ClickCopyDialogRadio(kMirrorY);
  ClickCopyDialogRadio(kMirrorThenRotate);
  // Cancel: the staged choices never reach the settings.
  EXPECT_EQ(GetCopySettings().mirror, kMirrorNone);
  EXPECT_EQ(GetCopySettings().mirrorOrder, kRotateThenMirror);

  // An arc copy resets scale and mirror for the next single copy.
  GetCopySettings().scale = 4;
  GetCopySettings().mirror = kMirrorX;
  OpenCopyDialog(kCommandCopyArc);
  ClickCopyDialogRadio(kMirrorThenRotate);  // only for single copy and move
  CopyDialogFields arc;
  arc.quantity1 = "x";
  arc.rotation = "45";
  ApplyCopyDialog(kCommandCopyArc, arc);
  EXPECT_EQ(GetCopySettings().scale, 1);
  EXPECT_EQ(GetCopySettings().mirror, kMirrorNone);
  EXPECT_EQ(GetCopySettings().quantity1, 1);
  EXPECT_EQ(GetCopySettings().rotation, 45);
  EXPECT_EQ(GetCopySettings().rotateCopies, 0);
  EXPECT_EQ(GetCopySettings().stagedOrder, kMirrorThenRotate);
  EXPECT_EQ(OpenCopyDialog(kCommandCopyGrid).quantity2, "1");

  // Move through the clicks: Cancel keeps the step, OK moves and ends.
  Element* point = AddPoint(f.design, 1, 1);
  f.Select({point});
  int answer = 0;
  auto runner = [&](int command) {
    if (answer == 1) {
      OpenCopyDialog(command);
      CopyDialogFields fields;
      fields.scale = "1";
      fields.rotation = "0";
      ApplyCopyDialog(command, fields);
    }
    return answer;
  };
  EXPECT_EQ(CopyCommandStep(kCommandMove, 0, &f.dc, f.design, {0, 0}, runner), 1);
  EXPECT_EQ(CopyCommandStep(kCommandMove, 1, &f.dc, f.design, {5, 0}, runner), 1);
  EXPECT_EQ(point->point.position, (Point{1, 1}));
  answer = 1;
  EXPECT_EQ(CopyCommandStep(kCommandMove, 1, &f.dc, f.design, {5, 0}, runner), 0);
  EXPECT_EQ(point->point.position, (Point{6, 1}));
  EXPECT_EQ(f.status.prompts, (std::vector<int>{2365, 2365}));
  EXPECT_EQ(f.frame.posted.back(), kCommandSelect);
  EXPECT_EQ(f.design.marker->point, (Point{5, 0}));
}

TEST(CopyTransformTest, MirrorLineIsPickedAfterTheDialog) {
  EditFixture f;
  Element* axis = AddSegment(f.design, {0, 0}, {10, 10});
  f.frame.pickable = {axis};
  Element* point = AddPoint(f.design, 4, 0);
  f.Select({point});
  auto runner = [](int command) {
    OpenCopyDialog(command);
    ClickCopyDialogRadio(kMirrorLine);
    CopyDialogFields fields;
    fields.scale = "1";
    fields.rotation = "0";
    ApplyCopyDialog(command, fields);
    return 1;
  };
  EXPECT_EQ(CopyCommandStep(kCommandCopySingle, 0, &f.dc, f.design, {0, 0}, runner), 1);
  EXPECT_EQ(CopyCommandStep(kCommandCopySingle, 1, &f.dc, f.design, {0, 0}, runner), 3);
  EXPECT_EQ(CopyCommandStep(kCommandCopySingle, 3, &f.dc, f.design, {50, 0}, runner), 3);
  EXPECT_EQ(f.status.errors, (std::vector<int>{50000}));
  EXPECT_EQ(CopyCommandStep(kCommandCopySingle, 3, &f.dc, f.design, {5, 5}, runner), 0);
  ASSERT_NE(point->next, nullptr);
  ExpectPoint(point->next->point.position, {0, 4}, kCopyTolerance);
  EXPECT_EQ(GetCopySettings().mirrorLine, nullptr) << "the settings outlive the design: no line of it is kept";
}

// The axis is the line as it lay when picked, also when it is among the
// elements moved, and only for the one command: a pick abandoned or a
// command finished leaves no pointer into the design, whichever design the
// next command works on.
TEST(CopyTransformTest, MirrorAxisIsTheLineAsPickedAndIsNotKeptAfterTheCommand) {
  auto runner = [](int command) {
    OpenCopyDialog(command);
    ClickCopyDialogRadio(kMirrorLine);
    CopyDialogFields fields;
    fields.scale = "1";
    fields.rotation = "0";
    ApplyCopyDialog(command, fields);
    return 1;
  };
  struct Case {
    const char* name;
    int command;
    bool axisSelected;
    Point moved;  // where the point at (4, 0) ends up (move) or its copy lies (copy)
  };
  const Case cases[] = {
      {"move with the axis selected", kCommandMove, true, {0, 24}},
      {"move, axis not selected", kCommandMove, false, {0, 24}},
      {"copy with the axis selected", kCommandCopySingle, true, {0, 24}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto f = std::make_unique<EditFixture>();
    Element* axis = AddSegment(f->design, {0, 0}, {10, 10});
    f->frame.pickable = {axis};
    Element* point = AddPoint(f->design, 4, 0);
    // The axis comes last in the selection, so it is transformed first.
    if (c.axisSelected) {
      f->Select({point, axis});
    } else {
      f->Select({point});
    }
    EXPECT_EQ(CopyCommandStep(c.command, 0, &f->dc, f->design, {0, 0}, runner), 1);
    EXPECT_EQ(CopyCommandStep(c.command, 1, &f->dc, f->design, {20, 0}, runner), 3);
    EXPECT_EQ(CopyCommandStep(c.command, 3, &f->dc, f->design, {5, 5}, runner), 0);
    // A move turns the point itself; a copy appends one after it.
    const Element* result = point;
    if (c.command != kCommandMove) {
      result = nullptr;
      for (const Element* e = point->next; e != nullptr; e = e->next) {
        if (e->kind == kPointKind) result = e;
      }
    }
    ASSERT_NE(result, nullptr);
    ExpectPoint(result->point.position, c.moved, kCopyTolerance);
    EXPECT_EQ(GetCopySettings().mirror, kMirrorLine) << "the choice stays for the next single copy";
    EXPECT_EQ(GetCopySettings().mirrorLine, nullptr);

    // A pick abandoned: the old axis is not kept for it either.
    EXPECT_EQ(CopyCommandStep(c.command, 0, &f->dc, f->design, {0, 0}, runner), 1);
    EXPECT_EQ(CopyCommandStep(c.command, 1, &f->dc, f->design, {20, 0}, runner), 3);
    EXPECT_EQ(GetCopySettings().mirrorLine, nullptr);
  }
}

}  // namespace
}  // namespace korv
