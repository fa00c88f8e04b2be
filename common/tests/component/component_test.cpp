/*
 * Exercises components built in an in-memory document, and the lead settings that are stored in
 * and read from them. Elements are made first and then attached to a component by reference, which
 * orders the references by role, widens the component's extents and counts the users of the
 * target. Look-ups, weights, the drilling datum and hole set picks are then checked on the
 * resulting lists. The settings tests go from values to texts with ShowComponentOptions and back
 * with StoreComponentOptions, where a scripted message sink stands for the user's answers.
 */
#include "common/component/component.h"

#include <gtest/gtest.h>

#include "common/component/lead_settings.h"
#include "common/model/drilling_datum.h"
#include "common/model/empty_box.h"
#include "common/model/hole_sets.h"
#include "common/tests/profile/profile_fixtures.h"
#include "common/tests/support/sink_fakes.h"

namespace korv {
namespace {

using testing::ProfileDoc;

// The corners run counter-clockwise from the lower left, so the extents are (x, y) to (x + size, y
// + size) and the corners expected in the tests can be read off the arguments.
Element* Square(ProfileDoc& doc, double x, double y, double size) {
  return doc.Polygon({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}});
}

TEST(ComponentTest, ElementsAreOrderedByRole) {
  ProfileDoc doc;
  Element* k = CreateComponent(doc.design, "C:", "PROD", "PART1", "bracket", 2);
  EXPECT_EQ(k->cmp.description->description, "bracket");
  EXPECT_EQ(k->cmp.mirror, 1);
  Element* major = Square(doc, 0, 0, 100);
  Element* hole1 = Square(doc, 10, 10, 10);
  Element* hole2 = Square(doc, 50, 50, 10);
  Element* mark = Square(doc, 30, 30, 5);
  Element* set = AppendElement(doc.design, kSetKind);
  set->set.lowerLeft = {60, 10};
  set->set.upperRight = {90, 20};
  LeadInRecord in{};
  LeadOutRecord out{};
  in.side = 1;
  // The creation order differs from the order expected below on purpose: the mark is attached last
  // and still lands right after the outline, and the set moves ahead of both minor holes. Holes of
  // equal role keep the order in which they were attached.
  CreateComponentElement(doc.design, k, major, kRoleClosedMajor, &in, &out);
  CreateComponentElement(doc.design, k, hole1, kRoleMinor, &in, &out);
  CreateComponentElement(doc.design, k, hole2, kRoleMinor, &in, &out);
  CreateComponentElement(doc.design, k, set, kRoleHoleSet, &in, &out);
  CreateComponentElement(doc.design, k, mark, kRoleLineMarked, &in, &out);
  std::vector<Element*> order;
  std::vector<int> roles;
  for (Element* e = k->cmp.first; e != nullptr; e = e->next) {
    order.push_back(e->cmpElem.target);
    roles.push_back(e->cmpElem.role);
  }
  EXPECT_EQ(order, (std::vector<Element*>{major, mark, set, hole1, hole2}));
  EXPECT_EQ(roles, (std::vector<int>{1, -2, -3, -1, -1}));
  EXPECT_EQ(k->cmp.count, 5);
  EXPECT_EQ(major->profile.users, 1);
  EXPECT_EQ(set->set.users, 1);
  // A hole set reference keeps zero records but for the lead-out type.
  Element* ref = k->cmp.first->next->next;
  EXPECT_EQ(ref->cmpElem.leadOut.type, 133);
  // The side passed in was 1, so a 0 here shows that the caller's lead-in record was not taken
  // over for a set.
  EXPECT_EQ(ref->cmpElem.leadIn.side, 0);
  EXPECT_EQ(k->cmp.lowerLeft, (Point{0, 0}));
  EXPECT_EQ(k->cmp.upperRight, (Point{100, 100}));
}

// The second profile spans -5 to 15 in x but only 2 to 4 in y. Both x limits must move in one
// call, while the y limits of 0 and 10 must not shrink to it.
TEST(ComponentTest, ExtentsGrowOnEachSide) {
  ProfileDoc doc;
  Element* k = CreateComponent(doc.design, "C:", "P", "K", nullptr, 0);
  CreateComponentElement(doc.design, k, Square(doc, 0, 0, 10), kRoleClosedMajor, nullptr, nullptr);
  // Wider than the component on both sides.
  CreateComponentElement(doc.design, k, doc.Polygon({{-5, 2}, {15, 2}, {15, 4}, {-5, 4}}), kRoleMinor, nullptr,
                         nullptr);
  EXPECT_EQ(k->cmp.lowerLeft, (Point{-5, 0}));
  EXPECT_EQ(k->cmp.upperRight, (Point{15, 10}));
}

TEST(ComponentTest, LookUps) {
  ProfileDoc doc;
  Element* a = CreateComponent(doc.design, "C:", "P", "Part", nullptr, 0);
  Element* b = CreateComponent(doc.design, "C:", "P", "PART", nullptr, 0);
  // The names differ only in case, and the search ignores case, so both components match "part".
  // The one created later is returned.
  EXPECT_EQ(FindComponentByName(doc.design, "part"), b);
  EXPECT_EQ(FindComponentByName(doc.design, "other"), nullptr);
  Element* major = Square(doc, 0, 0, 10);
  Element* e = CreateComponentElement(doc.design, a, major, kRoleClosedMajor, nullptr, nullptr);
  EXPECT_EQ(FindComponentElementOfProfile(a, major), e);
  EXPECT_EQ(FindComponentElementOfProfile(b, major), nullptr);
  Point ll{};
  Point ur{};
  // A component without elements has no extents to show, so the call reports false. With the 10 by
  // 10 square attached, the window is the extents widened by 1 on each side.
  EXPECT_FALSE(ComponentZoomWindow(b, ll, ur));
  ASSERT_TRUE(ComponentZoomWindow(a, ll, ur));
  EXPECT_EQ(ll, (Point{-1, -1}));
  EXPECT_EQ(ur, (Point{11, 11}));
}

TEST(ComponentTest, PlacedWeightAndInstanceCount) {
  ProfileDoc doc;
  Element* nest = AppendElement(doc.design, kNestKind);
  nest->nest.weightFactor[0] = 2.0;
  nest->nest.weightFactor[1] = 0.5;
  Element* k = CreateComponent(doc.design, "C:", "P", "K", nullptr, 0);
  // The area is negative and the weight expected below is positive, so the sign must not survive.
  // The two weight factors multiply to 1, which leaves 300 for an area of -300.
  k->cmp.area = -300.0;
  Element* other = CreateComponent(doc.design, "C:", "P", "L", nullptr, 0);
  std::vector<Element*> placed;
  // The placements are chained by hand: the nest's first and last and the neighbours' links have
  // to agree, as the instance count depends on this list. The order k, other, k puts a foreign
  // placement between the two that must be counted together.
  for (Element* d : {k, other, k}) {
    Element* e = AllocateElement(doc.design, kNestElemKind);
    e->nestElem.definition = d;
    if (placed.empty()) {
      nest->nest.first = e;
    } else {
      placed.back()->next = e;
      e->prev = placed.back();
    }
    nest->nest.last = e;
    placed.push_back(e);
  }
  EXPECT_EQ(GetPlacedWeight(nest, k), 300.0);
  // A placement may be passed in place of its definition and gives the same weight. An element
  // that is neither, here the nest itself, gives 0.
  EXPECT_EQ(GetPlacedWeight(nest, placed[0]), 300.0);
  EXPECT_EQ(GetPlacedWeight(nest, nest), 0.0);
  EXPECT_EQ(CountInstancesOf(nest, placed[0]), 2);
  EXPECT_EQ(CountInstancesOf(nest, placed[1]), 1);
  // The records belong to no list of the document: free them here.
  nest->nest.first = nullptr;
  nest->nest.last = nullptr;
  for (Element* e : placed) {
    // The links are cleared before the record is freed, so that it no longer refers to neighbours
    // that are already gone or about to go. The nest's own pointers were dropped first for the
    // same reason.
    e->next = e->prev = nullptr;
    FreeElementRecord(doc.design, e);
  }
}

// A machine is zeroed on the plate's corner: a hole on the plate's edge or
// a marking that sticks out of the outline widens the component but does
// not move the datum; a datum the user picked stays where it was picked.
TEST(ComponentTest, TheDrillingDatumIsTheOutlinesCornerUnlessTheUserPickedOne) {
  ProfileDoc doc;
  Element* k = CreateComponent(doc.design, "C:", "P", "K", nullptr, 0);
  Element* set = AppendElement(doc.design, kSetKind);
  set->set.lowerLeft = {-9, 141};  // an 18 mm hole on the left edge
  set->set.upperRight = {9, 159};
  CreateComponentElement(doc.design, k, set, kRoleHoleSet, nullptr, nullptr);
  EXPECT_EQ(DrillingDatum(*k), (Point{-9, 141})) << "without an outline, the component's corner";
  CreateComponentElement(doc.design, k, doc.Polygon({{0, 0}, {600, 0}, {600, 300}, {0, 300}}), kRoleClosedMajor,
                         nullptr, nullptr);
  CreateComponentElement(doc.design, k, doc.Polygon({{100, -20}, {120, -20}, {120, 10}, {100, 10}}),
                         kRoleLineMarked, nullptr, nullptr);
  // The lower-left corner mixes two elements: x = -9 comes from the hole set and y = -20 from the
  // marking. The datum below ignores both and uses the outline's own corner.
  EXPECT_EQ(k->cmp.lowerLeft, (Point{-9, -20}));
  EXPECT_EQ(DrillingDatum(*k), (Point{0, 0}));
  SetDrillingDatum(nullptr, doc.design, k, {5, 7});
  EXPECT_EQ(DrillingDatum(*k), (Point{5, 7}));
}

// A pick takes the set whose hole is nearest, never one whose extents merely
// hold the point: two punch marks in a line with a hole between them, the
// marks' extents spanning the hole. A second pick of a set takes it out.
TEST(ComponentTest, AHoleSetPickTakesTheSetOfTheNearestHoleAndASecondTakesItOut) {
  ProfileDoc doc;
  Element* k = CreateComponent(doc.design, "C:", "P", "K", nullptr, 0);
  CreateComponentElement(doc.design, k, Square(doc, 0, 0, 200), kRoleClosedMajor, nullptr, nullptr);
  // The marks' set is made last, so it is met first.
  Element* hole = doc.RoundHoles(13.5f, {{150, 100}});
  Element* marks = doc.RoundHoles(0.0f, {{150, 30}, {150, 170}});
  // A datum away from the corner is set first so that its reset can be seen at the end; without
  // it, the final check for (0, 0) would prove nothing.
  SetDrillingDatum(nullptr, doc.design, k, {5, 7});
  struct Pick {
    const char* what;
    Point at;
    Element* set;  // null: none met
    bool takenOut;
    int components;
  } picks[] = {
      {"between the holes, inside the marks' extents", {150, 65}, nullptr, false, 1},
      {"on the hole's rim", {156, 100}, hole, false, 2},
      {"at a mark", {150.5, 170}, marks, false, 3},
      {"at the hole again", {150, 100}, hole, true, 2},
      {"at the other mark", {150, 30}, marks, true, 1},
  };
  // The picks build on each other and cannot be reordered. The count starts at 1 for the outline,
  // rises to 3 as the two sets are taken in, and falls back to 1 as the same sets are picked
  // again. The first pick lies 35 from the hole's centre and 35 from the nearer mark, so it meets
  // nothing. The second is 6 from the centre and still counts, although the last argument is only
  // 1.0.
  for (const Pick& p : picks) {
    SCOPED_TRACE(p.what);
    const HoleSetPick pick = PickComponentHoleSet(nullptr, doc.design, k, p.at, 1.0);
    EXPECT_EQ(pick.set, p.set);
    EXPECT_EQ(pick.takenOut, p.takenOut);
    EXPECT_EQ(k->cmp.count, p.components);
    if (p.set != nullptr) {
      // A set is hidden while the component refers to it and shown again once it is taken out.
      EXPECT_EQ(p.set->hidden, p.takenOut ? 0u : 1u);
    } else {
      EXPECT_EQ(doc.status.LastError(), 50730);
    }
  }
  EXPECT_EQ(marks->set.users, 0);
  EXPECT_EQ(hole->set.users, 0);
  // The last set gone, the datum is back at the lower-left corner.
  EXPECT_EQ(k->cmp.description->cmpDesc.drillDatum, (Point{0, 0}));
}

TEST(LeadSettingsTest, InitialValues) {
  LeadSettings s = InitialLeadSettings();
  EXPECT_EQ(s.process.leadInType, 123);
  EXPECT_EQ(s.process.leadOutType, 133);
  EXPECT_EQ(s.process.feedRate, 10.0);
  // Angles are held in radians, so this is 10 radians (about 573 degrees) and not 10 degrees.
  EXPECT_EQ(s.process.leadInAngle, 10.0);
  EXPECT_EQ(s.process.leadOutAngle, 10.0);
  EXPECT_EQ(s.process.nozzleSize, 1.0);
  EXPECT_EQ(s.process.majorDirection, -1);
  EXPECT_EQ(s.process.minorDirection, 1);
  EXPECT_EQ(s.process.minorOpenKerf, 1);
  EXPECT_EQ(s.process.rapidRate, 0.0);
  EXPECT_EQ(s.process.leadInExtension, 0);
  EXPECT_EQ(s.proximityCheck, 1);
  EXPECT_EQ(s.proximityDistance, 5.0);
}

TEST(LeadSettingsTest, NinetyDegreeLineLeadsAreConfirmed) {
  struct Case {
    std::uint16_t leadInType;
    const char* angle;
    int answer;
    bool asks;
    int result;
  };
  // The question depends on the lead-in type and on the size of the angle, not its sign: type 123
  // asks at 90 and at -90.0004, so a small deviation is tolerated, but 89.99 is far enough away to
  // pass unasked. Type 124 does not ask even at exactly 90. Where nothing is asked, the scripted 7
  // has no effect and the store succeeds.
  const Case cases[] = {
      {123, "90", kConfirm90Yes, true, 1},  {123, "-90.0004", kConfirm90Yes, true, 1}, {123, "90", 7, true, 0},
      {124, "90", 7, false, 1},      {123, "89.99", 7, false, 1},
  };
  for (const Case& c : cases) {
    LeadSettings s = InitialLeadSettings();
    s.process.leadInType = c.leadInType;
    ComponentOptionTexts t = ShowComponentOptions(s);
    t.leadInAngle = c.angle;
    t.leadInLength = "12.5";
    testing::ScriptedMessageSink boxes(kConfirm90Yes);
    boxes.answer = c.answer;
    OptionField focus = OptionField::None;
    EXPECT_EQ(StoreComponentOptions(s, t, true, false, &boxes, "Calvory", &focus), c.result) << c.angle;
    EXPECT_EQ(boxes.Texts().size(), c.asks ? 1u : 0u) << c.angle;
    if (c.asks) {
      EXPECT_EQ(boxes.Texts()[0], "Are you sure you wish to set the leadin angle to 90 degrees?");
      EXPECT_EQ(boxes.Captions()[0], "Calvory");
      EXPECT_EQ(boxes.Styles()[0], kConfirm90Style);
    }
    if (c.result == 0) {
      // On a refusal the caller learns which field to return to, and the length typed as 12.5
      // stays at its initial 0.
      EXPECT_EQ(focus, OptionField::LeadInAngle);
      EXPECT_EQ(s.process.leadInLength, 0.0);  // nothing more stored
    } else {
      EXPECT_EQ(s.process.leadInLength, 12.5);
      EXPECT_EQ(s.process.leadInExtension, 1);
    }
  }
}

TEST(LeadSettingsTest, ValuesOutOfRangeAreRefusedNotDropped) {
  struct Case {
    std::string ComponentOptionTexts::*field;
    const char* text;
    OptionField named;
    const char* refusal;
  };
  // Large numbers appear both in plain and in exponent form, since either can stand in a text
  // field. Each row names the field that must get the focus and the exact message. Lengths and the
  // proximity distance have 0 as lower limit, while angles and the overrun may be negative.
  const Case refused[] = {
      {&ComponentOptionTexts::leadInLength, "88888888", OptionField::LeadInLength,
       "Lead-in Length must be between 0 and 9999"},
      {&ComponentOptionTexts::leadInLength, "8.88889e+07", OptionField::LeadInLength,
       "Lead-in Length must be between 0 and 9999"},
      {&ComponentOptionTexts::leadInLength, "-1", OptionField::LeadInLength,
       "Lead-in Length must be between 0 and 9999"},
      {&ComponentOptionTexts::leadOutLength, "10000", OptionField::LeadOutLength,
       "Lead-out Length must be between 0 and 9999"},
      {&ComponentOptionTexts::overrun, "-10000", OptionField::Overrun, "Overrun must be between +/- 9999"},
      {&ComponentOptionTexts::leadInAngle, "88888888", OptionField::LeadInAngle,
       "Lead-in Angle must be between +/- 9999 degrees"},
      {&ComponentOptionTexts::leadOutAngle, "-1e+06", OptionField::LeadOutAngle,
       "Lead-out Angle must be between +/- 9999 degrees"},
      {&ComponentOptionTexts::proximityDistance, "1e+07", OptionField::ProximityDistance,
       "Proximity distance must be between 0 and 9999"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.text);
    LeadSettings s = InitialLeadSettings();
    const LeadSettings before = s;
    ComponentOptionTexts t = ShowComponentOptions(s);
    // A valid length goes in first, then the bad text. In the rows for other fields this shows
    // that a good value is held back too when a later check fails. Swapping the two lines would
    // overwrite the bad text in the lead-in length rows.
    t.leadInLength = "12.5";
    t.*c.field = c.text;
    testing::ScriptedMessageSink boxes(kConfirm90Yes);
    OptionField focus = OptionField::None;
    EXPECT_EQ(StoreComponentOptions(s, t, true, false, &boxes, "Calvory", &focus), 0);
    EXPECT_EQ(focus, c.named);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], c.refusal);
    EXPECT_EQ(boxes.Captions()[0], "Calvory");
    EXPECT_EQ(boxes.Styles()[0], kRangeRefusalStyle);
    EXPECT_EQ(s.process.leadInLength, before.process.leadInLength) << "nothing is stored";
    EXPECT_EQ(s.process.leadInAngle, before.process.leadInAngle);
  }
  // The limits themselves, and the options' starting angle of 10 radians,
  // are taken.
  LeadSettings s = InitialLeadSettings();
  // The untouched angle texts hold about 573 degrees, well within the limit of 9999. Both limits
  // are inclusive, and a null focus pointer is accepted here.
  ComponentOptionTexts t = ShowComponentOptions(s);
  t.leadInLength = "9999";
  t.overrun = "-9999";
  testing::ScriptedMessageSink boxes(kConfirm90Yes);
  EXPECT_EQ(StoreComponentOptions(s, t, false, false, &boxes, "Calvory", nullptr), 1);
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ(s.process.leadInLength, 9999.0);
  EXPECT_EQ(s.process.leadOutOverrun, -9999.0);
}

// Angles go from radians to degrees on the way to the text, so pi / 4 reads "45". Whole numbers
// carry no decimals: the initial distance 5.0 reads "5".
TEST(LeadSettingsTest, ShowFormatsDegrees) {
  LeadSettings s = InitialLeadSettings();
  s.process.leadInAngle = 3.141592654 / 4;
  s.process.leadInLength = 7.5;
  ComponentOptionTexts t = ShowComponentOptions(s);
  EXPECT_EQ(t.leadInAngle, "45");
  EXPECT_EQ(t.leadInLength, "7.5");
  EXPECT_EQ(t.proximityDistance, "5");
}

TEST(LeadSettingsTest, LoadFromComponentRecords) {
  ProfileDoc doc;
  Element* k = CreateComponent(doc.design, "C:", "P", "K", nullptr, 0);
  LeadInRecord in{};
  // The low byte holds the type and the bits above it are flags. Loading has to separate them: the
  // type comes back as plain 124, extension and low-power cut come back as 1, and low-power pierce
  // stays 0.
  in.type = 124 | 0x0100 | 0x0400;
  in.length = 8;
  in.angle = 0.3;
  in.side = -1;
  LeadOutRecord out{};
  out.type = 132;
  out.extension = 1;
  out.length = 4;
  out.overrun = 2;
  CreateComponentElement(doc.design, k, Square(doc, 0, 0, 100), kRoleClosedMajor, &in, &out);
  LeadInRecord minorIn{};
  minorIn.side = -1;
  CreateComponentElement(doc.design, k, Square(doc, 10, 10, 10), kRoleMinor, &minorIn, &out);
  LeadSettings s = InitialLeadSettings();
  ASSERT_EQ(LoadLeadSettings(s, k, k), 1);
  EXPECT_EQ(s.process.leadInType, 124);
  EXPECT_EQ(s.process.leadInExtension, 1);
  EXPECT_EQ(s.process.lowPowerPierce, 0);
  EXPECT_EQ(s.process.lowPowerCut, 1);
  // The outline's direction is the opposite of its side, so side -1 gives 1, while the minor
  // profile's side -1 is taken as it is. Both results differ from the initial -1 and 1, so neither
  // can be a leftover.
  EXPECT_EQ(s.process.majorDirection, 1);
  EXPECT_EQ(s.process.minorDirection, -1);
  // The length comes from the outline's record; the minor profile's lead-in has length 0.
  EXPECT_EQ(s.process.leadInLength, 8.0);
  EXPECT_EQ(s.process.leadOutType, 132);
  EXPECT_EQ(s.process.leadOutOverrun, 2.0);
  EXPECT_EQ(s.process.feedRate, 10.0);  // other values stay
}

}  // namespace
}  // namespace korv
