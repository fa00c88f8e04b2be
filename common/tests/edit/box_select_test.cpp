#include <gtest/gtest.h>

#include "common/edit/box_select.h"
#include "common/instances/extents.h"
#include "common/instances/refresh.h"
#include "edit_fixtures.h"

namespace korv {
namespace {

using testing::AddCircle;
using testing::AddComponent;
using testing::AddComponentElement;
using testing::AddHole;
using testing::AddPoint;
using testing::AddProfile;
using testing::AddSegment;
using testing::EditFixture;

const Point kMin{0, 0};
const Point kMax{10, 10};

TEST(BoxSelectTest, LinesPointsAndCirclesAgainstTheBox) {
  EditFixture f;
  DesignDatabase& d = f.design;
  struct Case {
    const char* name;
    Element* element;
    int expected;
  };
  Element* endless = AddSegment(d, {-5, 20}, {20, -5});
  endless->line.segment = 0;
  Element* hiddenLine = AddSegment(d, {-5, 5}, {15, 5});
  hiddenLine->hidden = 1;
  Element* arcOutside = AddCircle(d, {12, 5}, 4);
  arcOutside->circle.arc = 1;
  arcOutside->circle.start = {16, 5};
  arcOutside->circle.end = {12, 9};
  const Case cases[] = {
      {"segment through the box", AddSegment(d, {-5, 5}, {15, 6}), 1},
      {"segment with one end inside", AddSegment(d, {5, 5}, {50, 50}), 1},
      {"segment short of the box", AddSegment(d, {20, 20}, {15, 15}), 0},
      {"endless line through the box", endless, 1},
      {"vertical segment through", AddSegment(d, {5, -5}, {5, 15}), 1},
      {"horizontal segment through", AddSegment(d, {-5, 5}, {15, 5}), 1},
      {"hidden line", hiddenLine, 0},
      {"point inside", AddPoint(d, 5, 5), 1},
      {"point on the edge", AddPoint(d, 10, 5), 0},
      {"circle inside", AddCircle(d, {5, 5}, 2), 1},
      {"circle crossing an edge", AddCircle(d, {10, 5}, 2), 1},
      {"circle enclosing the box", AddCircle(d, {5, 5}, 20), 0},
      {"arc outside although its circle crosses", arcOutside, 0},
      {"the full circle of that arc", AddCircle(d, {12, 5}, 4), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsElementInBox(c.element, kMin, kMax), c.expected);
  }
  // A segment whose extension passes through the box but that stops short.
  Element* shortOne = AddSegment(d, {-10, -5}, {-5, 0});
  EXPECT_EQ(IsElementInBox(shortOne, kMin, kMax), 0);
  shortOne->line.segment = 0;
  EXPECT_EQ(IsElementInBox(shortOne, kMin, kMax), 1);
}

TEST(BoxSelectTest, BoxingTogglesAndShiftKeepsTheRest) {
  EditFixture f;
  DesignDatabase& d = f.design;
  Element* inside = AddPoint(d, 5, 5);
  Element* selectedInside = AddPoint(d, 6, 6);
  Element* outside = AddPoint(d, 50, 50);
  f.Select({selectedInside, outside});
  ActivateBoxedElements(&f.dc, d, kMouseKeyShift, {10, 10}, {0, 0});
  EXPECT_GE(inside->activeIndex, 0);
  EXPECT_EQ(selectedInside->activeIndex, -1);
  EXPECT_GE(outside->activeIndex, 0);
  ActivateBoxedElements(&f.dc, d, 0, {0, 0}, {10, 10});
  EXPECT_EQ(inside->activeIndex, -1);
  EXPECT_GE(selectedInside->activeIndex, 0);
  EXPECT_EQ(outside->activeIndex, -1);
  EXPECT_EQ(f.status.waits, (std::vector<bool>{true, false, true, false}));
}

TEST(BoxSelectTest, ComponentsProfilesAndHoleSets) {
  EditFixture f;
  DesignDatabase& d = f.design;
  Element* a = AddSegment(d, {0, 0}, {20, 0});
  Element* b = AddSegment(d, {20, 0}, {0, 0});
  Element* profile = AddProfile(d, {a, b});
  profile->profile.first->pfElem.destination = {20, 0};
  profile->profile.last->pfElem.destination = {0, 0};
  profile->profile.flags = kProfileComplete;
  UpdateProfileExtents(profile);
  Element* set = AppendElement(d, kSetKind);
  Element* excluded = AddHole(d, set, 0, {30, 5});
  excluded->setElem.excluded = 1;
  AddHole(d, set, 0, {40, 5});
  UpdateSetExtents(set);

  const Point boxMin{25, 0};
  const Point boxMax{35, 10};
  EXPECT_EQ(IsElementInBox(set, boxMin, boxMax), 0);  // only the excluded hole inside
  excluded->setElem.excluded = 0;
  EXPECT_EQ(IsElementInBox(set, boxMin, boxMax), 1);
  EXPECT_EQ(IsElementInBox(profile, {5, -5}, {10, 5}), 1);

  Element* component = AddComponent(d, "P.CMP");
  AddComponentElement(d, component, profile, kRoleClosedMajor);
  AddComponentElement(d, component, set, kRoleHoleSet);
  UpdateComponentExtents(component);
  EXPECT_EQ(IsElementInBox(profile, {5, -5}, {10, 5}), 0);  // locked in the component
  EXPECT_EQ(IsElementInBox(set, boxMin, boxMax), 0);
  EXPECT_EQ(IsElementInBox(component, {5, -5}, {10, 5}), 1);
  EXPECT_EQ(IsElementInBox(component, {5, 1}, {10, 4}), 0);

  // Placed: the definition is tested at the instance's position.
  testing::AddContainer(d);
  Element* placed = testing::AddPlaced(d, component);
  placed->nestElem.mirror = 1;
  placed->nestElem.position = {100, 100};
  RefreshInstance(placed);
  EXPECT_EQ(IsInstanceInBox(placed, {105, 95}, {110, 105}), 1);
  EXPECT_EQ(IsInstanceInBox(placed, {105, 101}, {110, 104}), 0);
  EXPECT_EQ(IsInstanceInBox(placed, {90, 90}, {150, 150}), 1);
}

TEST(BoxSelectTest, MovesAndFramedAnnotations) {
  EditFixture f;
  DesignDatabase& d = f.design;
  testing::AddContainer(d);
  struct Case {
    const char* name;
    Point start, end;
    int expected;
  };
  const Case cases[] = {
      {"end on the edge", {10, 5}, {20, 5}, 1},
      {"horizontal across", {-5, 5}, {15, 5}, 1},
      {"horizontal on the top edge", {-5, 10}, {15, 10}, 0},
      {"vertical across", {5, 15}, {5, -5}, 1},
      {"diagonal across", {-5, -4}, {15, 14}, 1},
      {"diagonal beside", {-5, 12}, {2, 19}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Element* move = testing::AddMove(d, c.start, c.end);
    EXPECT_EQ(IsElementInBox(move, kMin, kMax), c.expected);
  }
  Element* marker = testing::AddMember(d, kStartKind);
  marker->marker.position = {12, 5};
  marker->marker.frameLeft = -4;
  marker->marker.frameBottom = -4;
  marker->marker.frameRight = 4;
  EXPECT_EQ(IsElementInBox(marker, kMin, kMax), 1);
  marker->marker.position = {15, 5};
  EXPECT_EQ(IsElementInBox(marker, kMin, kMax), 0);
  Element* text = testing::AddMember(d, kTextKind);
  text->textData.position = {-30, 6};
  text->textData.bottomLeft = {0, -2};
  text->textData.bottomRight = {50, -2};
  text->textData.topRight = {50, 0};
  EXPECT_EQ(IsElementInBox(text, kMin, kMax), 1);
  Element* dim = AppendElement(d, kDimAngleKind);
  double box[4] = {8, 8, 12, 12};
  std::copy(box, box + 4, dim->dimAngle.textBox);
  EXPECT_EQ(IsElementInBox(dim, kMin, kMax), 1);
}

}  // namespace
}  // namespace korv
