#include "common/holes/hole_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/model/active_set.h"
#include "common/model/empty_box.h"
#include "common/tests/support/sink_fakes.h"

namespace korv {
namespace {

struct Doc {
  testing::RecordingStatusSink status;
  ProgramContext program;
  DesignDatabase design;
  Doc() {
    program.status = &status;
    ConstructDesign(design, &program);
  }
};

Element* NewSet(Doc& doc, HoleSetParams params, Point base = {0, 0}) {
  Element* set = AppendElement(doc.design, kSetKind);
  set->set.basePoint = base;
  set->set.params = params;
  return set;
}

HoleSetParams Grid(int q1, int q2, float p1, float p2, float a1, float a2, int origin = 0) {
  HoleSetParams p{};
  p.setKind = kGridSet;
  p.set.grid = {static_cast<std::int16_t>(q1), static_cast<std::int16_t>(q2), p1, p2, a1, a2,
                static_cast<std::uint8_t>(origin)};
  p.holeKind = kRoundHole;
  p.hole.round.diameter = 10;
  return p;
}

HoleSetParams Linear(int q, float pitch, float angle) {
  HoleSetParams p{};
  p.setKind = kLinearSet;
  p.set.linear = {static_cast<std::int16_t>(q), pitch, angle, 0};
  p.holeKind = kPointHoles;
  return p;
}

std::vector<Point> Positions(const Element* set) {
  std::vector<Point> out;
  for (const Element* h = set->set.first; h != nullptr; h = h->next) out.push_back(h->setElem.position);
  return out;
}

void ExpectNear(Point actual, Point expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-6);
  EXPECT_NEAR(actual.y, expected.y, 1e-6);
}

TEST(HoleGeneration, GridHolesRunSerpentineAndCentreOriginShiftsTheBase) {
  struct Case {
    HoleSetParams params;
    std::vector<Point> expected;
  };
  const Case cases[] = {
      // 3 x 2: row 0 runs 1, 2, 3 along axis 1; row 1 comes back, hole 4 above hole 3.
      {Grid(3, 2, 100, 50, 0, 90), {{0, 0}, {100, 0}, {200, 0}, {200, 50}, {100, 50}, {0, 50}}},
      // Centre origin: the base moves half the grid back along both axes.
      {Grid(3, 2, 100, 50, 0, 90, 1), {{-100, -25}, {0, -25}, {100, -25}, {100, 25}, {0, 25}, {-100, 25}}},
      // Three rows: the third runs forward again.
      {Grid(2, 3, 10, 10, 0, 90), {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 20}, {10, 20}}},
  };
  for (const Case& c : cases) {
    Doc doc;
    Element* set = NewSet(doc, c.params);
    ASSERT_EQ(GenerateSetHoles(doc.design, set), static_cast<int>(c.expected.size()));
    std::vector<Point> got = Positions(set);
    for (size_t i = 0; i < got.size(); ++i) ExpectNear(got[i], c.expected[i]);
    // Round holes of diameter 10: the set's box is the holes' box widened by 5.
    double minX = kEmptyBoxLowerLeft.x, maxY = kEmptyBoxUpperRight.y;
    for (const Point& p : c.expected) {
      minX = std::min(minX, p.x);
      maxY = std::max(maxY, p.y);
    }
    EXPECT_NEAR(set->set.lowerLeft.x, minX - 5, 1e-6);
    EXPECT_NEAR(set->set.upperRight.y, maxY + 5, 1e-6);
  }
}

TEST(HoleGeneration, RegularKindsPlaceTheirHolesAsDocumented) {
  Doc doc;
  HoleSetParams rect{};
  rect.setKind = kRectangularSet;
  rect.set.rectangular = {200, 100, 90, 0};
  Element* r = NewSet(doc, rect, {10, 10});
  GenerateSetHoles(doc.design, r);
  std::vector<Point> rp = Positions(r);
  ASSERT_EQ(rp.size(), 4u);
  // Turned 90 degrees about the first corner.
  ExpectNear(rp[0], {10, 10});
  ExpectNear(rp[1], {10, 210});
  ExpectNear(rp[2], {-90, 210});
  ExpectNear(rp[3], {-90, 10});

  HoleSetParams circ{};
  circ.setKind = kCircularSet;
  circ.set.circular = {4, 100, 90, 90, 0};
  Element* c = NewSet(doc, circ, {0, 100});
  GenerateSetHoles(doc.design, c);
  std::vector<Point> cp = Positions(c);
  ASSERT_EQ(cp.size(), 4u);
  // Origin flag off, start 90: the first hole is the picked point, the centre one radius below.
  ExpectNear(cp[0], {0, 100});
  ExpectNear(cp[1], {-100, 0});
  ExpectNear(cp[2], {0, -100});
  ExpectNear(cp[3], {100, 0});

  HoleSetParams lin = Linear(5, 10, 0);
  lin.set.linear.origin = 1;
  Element* l = NewSet(doc, lin);
  GenerateSetHoles(doc.design, l);
  std::vector<Point> lp = Positions(l);
  ASSERT_EQ(lp.size(), 5u);
  ExpectNear(lp[0], {-20, 0});
  ExpectNear(lp[4], {20, 0});
}

TEST(HoleGeneration, SlotsTurnWithTheSetOnlyWhenAsked) {
  for (int rotate : {1, 0}) {
    Doc doc;
    HoleSetParams p{};
    p.setKind = kCircularSet;
    p.set.circular = {4, 100, 0, 90, 1};
    p.holeKind = kSlotHole;
    p.hole.slot = {20, 10, 15, static_cast<std::uint8_t>(rotate)};
    Element* set = NewSet(doc, p);
    GenerateSetHoles(doc.design, set);
    int i = 0;
    for (Element* h = set->set.first; h != nullptr; h = h->next, ++i) {
      const double expected = rotate != 0 ? 15.0 + 90.0 * i : 15.0;
      EXPECT_DOUBLE_EQ(h->setElem.angle, expected) << "rotate " << rotate << " hole " << i;
    }
    // Hole 2 lies at (0, 100); its box comes from the slot's outline at its angle.
    Element* h2 = GetSetHole(set, 2);
    const double a = h2->setElem.angle * 3.141592654 / 180;
    EXPECT_NEAR(h2->setElem.upperRight.x - h2->setElem.position.x, std::fabs(std::cos(a) * 10) + 5, 1e-9);
    EXPECT_NEAR(h2->setElem.upperRight.y - h2->setElem.position.y, std::fabs(std::sin(a) * 10) + 5, 1e-9);
  }
}

TEST(HoleExclusion, RegenerationTrimsTheListToTheNewCount) {
  struct Case {
    int before;
    std::vector<int> excluded;
    int after;
    std::vector<int> kept;
  };
  const Case cases[] = {
      {10, {4, 9}, 5, {4}},        // 9 lies beyond the new holes
      {10, {1, 2, 3}, 3, {1, 2}},  // at least one hole stays included
      {10, {2, 5}, 10, {2, 5}},    // nothing to trim
      {10, {1}, 1, {}},            // a single hole is never excluded
  };
  for (const Case& c : cases) {
    Doc doc;
    Element* set = NewSet(doc, Linear(c.before, 10, 0));
    for (size_t i = 0; i < c.excluded.size(); ++i) set->set.excluded[i] = c.excluded[i];
    set->set.params.set.linear.quantity = static_cast<std::int16_t>(c.after);
    ASSERT_EQ(GenerateSetHoles(doc.design, set), c.after);
    std::vector<int> kept;
    for (int slot : set->set.excluded)
      if (slot != 0) kept.push_back(slot);
    EXPECT_EQ(kept, c.kept) << "from " << c.before << " to " << c.after;
    for (int i = 1; i <= c.after; ++i) {
      bool expected = false;
      for (int k : c.kept) expected |= (k == i);
      EXPECT_EQ(GetSetHole(set, i)->setElem.excluded, expected ? 1 : 0);
    }
  }
}

TEST(HoleExclusion, LimitDependsOnTheHoleCount) {
  struct Case {
    int holes;
    int allowed;
  };
  const Case cases[] = {{1, 0}, {2, 1}, {3, 2}, {17, 16}, {18, 16}, {20, 16}};
  for (const Case& c : cases) {
    Doc doc;
    Element* set = NewSet(doc, Linear(c.holes, 10, 0));
    GenerateSetHoles(doc.design, set);
    int excluded = 0;
    // Exclude from the last hole down so the list must keep its order.
    for (int i = c.holes; i >= 1; --i) {
      ExclusionToggle t = ToggleHoleExclusion(doc.design, nullptr, set, GetSetHole(set, i));
      if (t == ExclusionToggle::LimitReached) break;
      ASSERT_EQ(t, ExclusionToggle::Excluded);
      ++excluded;
    }
    EXPECT_EQ(excluded, c.allowed) << c.holes << " holes";
    EXPECT_EQ(doc.status.errors, std::vector<int>{kExcludeLimitError});
    for (int slot = 1; slot < excluded; ++slot) EXPECT_LT(set->set.excluded[slot - 1], set->set.excluded[slot]);
  }
}

TEST(HoleExclusion, IncludingAHoleClosesTheGapInTheList) {
  Doc doc;
  Element* set = NewSet(doc, Linear(6, 10, 0));
  GenerateSetHoles(doc.design, set);
  for (int i : {5, 2, 3}) ToggleHoleExclusion(doc.design, nullptr, set, GetSetHole(set, i));
  EXPECT_EQ(std::vector<int>(set->set.excluded, set->set.excluded + 4), (std::vector<int>{2, 3, 5, 0}));
  doc.design.modified = 0;
  EXPECT_EQ(ToggleHoleExclusion(doc.design, nullptr, set, GetSetHole(set, 3)), ExclusionToggle::Included);
  EXPECT_EQ(std::vector<int>(set->set.excluded, set->set.excluded + 4), (std::vector<int>{2, 5, 0, 0}));
  EXPECT_EQ(GetSetHole(set, 3)->setElem.excluded, 0);
  EXPECT_EQ(doc.design.modified, 1);
  EXPECT_EQ(IsHoleExcluded(set, 5), 1);
  EXPECT_EQ(IsHoleExcluded(set, 4), 0);
}

TEST(RandomSets, PicksAbsorbPointsAndGiveHolesBack) {
  Doc doc;
  DesignDatabase& d = doc.design;
  HoleSetParams p{};
  p.setKind = kRandomSet;
  p.holeKind = kRoundHole;
  p.hole.round.diameter = 4;
  Element* set = NewSet(doc, p);
  Element* point = AppendElement(d, kPointKind);
  point->point.position = {10, 0};
  Element* circle = AppendElement(d, kCircleKind);
  circle->circle = {0, 3, {30, 0}, {33, 0}, {33, 0}};
  d.modified = 0;
  EXPECT_EQ(ToggleHoleExclusion(d, nullptr, set, point), ExclusionToggle::Absorbed);
  EXPECT_EQ(ToggleHoleExclusion(d, nullptr, set, circle), ExclusionToggle::Absorbed);
  EXPECT_EQ(d.modified, 1);
  ASSERT_EQ(CountSetHoles(set), 2);
  EXPECT_EQ(d.first, set);
  EXPECT_EQ(d.last, set);  // both absorbed
  ExpectNear(set->set.upperRight, {32, 2});

  // The circle's hole comes back as the circle; the last hole stays.
  EXPECT_EQ(ToggleHoleExclusion(d, nullptr, set, GetSetHole(set, 2)), ExclusionToggle::Released);
  ASSERT_EQ(d.last->kind, kCircleKind);
  EXPECT_DOUBLE_EQ(d.last->circle.radius, 3);
  ExpectNear(set->set.upperRight, {12, 2});
  EXPECT_EQ(ToggleHoleExclusion(d, nullptr, set, GetSetHole(set, 1)), ExclusionToggle::NotInSet);
  EXPECT_EQ(CountSetHoles(set), 1);
}

TEST(RandomSets, GroupingMakesOneSetPerKindOfElement) {
  Doc doc;
  DesignDatabase& d = doc.design;
  auto point = [&](double x, double y) {
    Element* e = AppendElement(d, kPointKind);
    e->point.position = {x, y};
    return e;
  };
  auto circle = [&](double x, double y, double r, int arc = 0) {
    Element* e = AppendElement(d, kCircleKind);
    e->circle.centre = {x, y};
    e->circle.radius = r;
    e->circle.arc = static_cast<std::uint8_t>(arc);
    return e;
  };
  std::vector<Element*> picked = {point(0, 0),      circle(10, 0, 5), point(20, 0),
                                  circle(30, 0, 7), point(40, 0),     circle(50, 0, 5.0004),
                                  circle(60, 0, 5, 1)};
  for (Element* e : picked) AddToActiveSet(nullptr, d, e, false);

  ASSERT_EQ(GroupSelectionIntoRandomSets(d, nullptr), 3);

  struct Expect {
    std::vector<Point> holes;
    float diameter;
    int markOnly;
    int source;
  };
  const Expect expected[] = {
      {{{0, 0}, {20, 0}, {40, 0}}, 0.0f, 1, kPointSourceHole},
      {{{10, 0}, {50, 0}}, 10.0f, 0, kCircleSourceHole},
      {{{30, 0}}, 14.0f, 0, kCircleSourceHole},
  };
  std::vector<Element*> sets;
  int arcs = 0;
  for (Element* e = d.first; e != nullptr; e = e->next) {
    if (e->kind == kSetKind) sets.push_back(e);
    if (e->kind == kCircleKind) ++arcs;
    EXPECT_NE(e->kind, kPointKind);
  }
  EXPECT_EQ(arcs, 1);  // the arc is no hole source and stays
  ASSERT_EQ(sets.size(), 3u);
  for (size_t i = 0; i < sets.size(); ++i) {
    EXPECT_EQ(sets[i]->set.params.setKind, kRandomSet);
    EXPECT_EQ(sets[i]->set.params.holeKind, kRoundHole);
    EXPECT_FLOAT_EQ(sets[i]->set.params.hole.round.diameter, expected[i].diameter);
    EXPECT_EQ(sets[i]->set.params.hole.round.markOnly, expected[i].markOnly);
    std::vector<Point> got = Positions(sets[i]);
    ASSERT_EQ(got.size(), expected[i].holes.size()) << "set " << i;
    for (size_t h = 0; h < got.size(); ++h) ExpectNear(got[h], expected[i].holes[h]);
    EXPECT_EQ(sets[i]->set.first->setElem.geometryKind, expected[i].source);
  }
  EXPECT_EQ(GetActiveCount(d), 1);
}

TEST(ReaderHooks, ComponentFileSetsAreTiedToTheirComponentAndTakeNewParameters) {
  Doc doc;
  DesignDatabase& d = doc.design;
  HoleSetParameterBlock block{};
  block.params.holeKind = kSlotHole;
  block.params.hole.slot = {20, 10, 90, 1};
  Element* set = CreateHoleSetEntity(d, block);
  CreateHoleElement(d, set, 0, 0);
  CreateHoleElement(d, set, 100, 0);

  Element* component = AppendElement(d, kComponentKind);
  EXPECT_EQ(FindDrillProfileRecord(component, false), nullptr);
  Element* record = AddDrillProfileRecord(d, component, set);
  EXPECT_EQ(record->cmpElem.role, kRoleHoleSet);
  EXPECT_EQ(record->cmpElem.target, set);
  EXPECT_EQ(component->cmp.first, record);
  EXPECT_EQ(component->cmp.count, 1);
  EXPECT_EQ(set->set.users, 1);
  EXPECT_EQ(FindDrillProfileRecord(component, false), record);

  // New parameters for a random set: every hole takes the hole kind's own
  // angle, no set angle, and the set's box follows.
  HoleSet edited = GetHoleSetBlock(set);
  edited.params.hole.slot.angle = 0;
  set->set.excluded[0] = 2;
  ApplyRandomSetParameters(set, edited);
  EXPECT_EQ(set->set.excluded[0], 0);
  EXPECT_DOUBLE_EQ(set->set.first->setElem.angle, 0.0);
  ExpectNear(set->set.lowerLeft, {-15, -5});
  ExpectNear(set->set.upperRight, {115, 5});
}

}  // namespace
}  // namespace korv
