#include <gtest/gtest.h>

#include "common/model/active_set.h"
#include "common/model/containers.h"
#include "model_fixtures.h"

namespace korv {
namespace {

using testing::AddCircle;
using testing::AddComponent;
using testing::AddComponentElement;
using testing::AddContainer;
using testing::AddMember;
using testing::AddMove;
using testing::AddPlaced;
using testing::AddPoint;
using testing::AddProfile;
using testing::AddSegment;
using testing::RecordingDrawSink;
using testing::TestDocument;

void ExpectConsistent(const DesignDatabase& d) {
  for (int i = 0; i < d.activeSet.count; ++i) {
    ASSERT_NE(d.activeSet.entries[i], nullptr);
    EXPECT_EQ(d.activeSet.entries[i]->activeIndex, i);
  }
}

TEST(ActiveSetTest, GrowthLimitAndRemoval) {
  TestDocument doc(0);  // ActiveEntities 0 counts as 256
  DesignDatabase& d = doc.design;
  EXPECT_EQ(d.activeSet.capacity, 256);
  std::vector<Element*> points;
  for (int i = 0; i < 15002; ++i) points.push_back(AddPoint(d, i, 0));
  for (int i = 0; i < 257; ++i) AddToActiveSet(nullptr, d, points[i], false);
  EXPECT_EQ(d.activeSet.capacity, 512);
  EXPECT_EQ(GetActiveCount(d), 257);
  ExpectConsistent(d);
  AddToActiveSet(nullptr, d, points[3], false);  // already active
  EXPECT_EQ(GetActiveCount(d), 257);

  for (int i = 257; i < 15002; ++i) AddToActiveSet(nullptr, d, points[i], false);
  EXPECT_EQ(GetActiveCount(d), 15001);
  EXPECT_EQ(points[15001]->activeIndex, -1);  // beyond the limit: not selected
  ExpectConsistent(d);

  ClearActiveSet(nullptr, d);
  EXPECT_EQ(GetActiveCount(d), 0);
  EXPECT_EQ(points[0]->activeIndex, -1);

  // A selection change erases the element, which has the shell draw its
  // area again from the document, and draws it in its new look.
  RecordingDrawSink dc;
  for (int i = 0; i < 10; ++i) AddToActiveSet(&dc, d, points[i], false);
  ASSERT_EQ(dc.calls.size(), 20u);
  for (std::size_t i = 0; i < dc.calls.size(); ++i) {
    EXPECT_EQ(dc.calls[i].element, points[i / 2]);
    EXPECT_EQ(dc.calls[i].erase, i % 2 == 0);
  }
  RemoveFromActiveSet(&dc, d, points[3]);
  EXPECT_EQ(points[3]->activeIndex, -1);
  for (int i = 3; i < 9; ++i) EXPECT_EQ(d.activeSet.entries[i], points[i + 1]);
  EXPECT_EQ(d.activeSet.entries[9], nullptr);
  ExpectConsistent(d);
  EXPECT_EQ(dc.calls.back().element, points[3]);
  EXPECT_FALSE(dc.calls.back().erase);
  RemoveFromActiveSet(&dc, d, points[3]);  // not active: nothing happens
  EXPECT_EQ(dc.calls.size(), 22u);
}

TEST(ActiveSetTest, ActivateAllQueriesAndLocks) {
  TestDocument doc;
  DesignDatabase& d = doc.design;
  EXPECT_TRUE(AllActiveOfKind(d, kLineKind));
  EXPECT_FALSE(AnyActiveOfKind(d, kLineKind));

  Element* line = AddSegment(d, {0, 0}, {1, 0});
  Element* hidden = AddSegment(d, {0, 1}, {1, 1});
  hidden->hidden = 1;
  Element* arc = AddCircle(d, {0, 0}, 5);
  Element* open = AddProfile(d, {line, arc});
  open->profile.flags = kProfileOpen;
  Element* closable = AddProfile(d, {arc});
  Element* used = AddProfile(d, {line});
  Element* cmp = AddComponent(d, "C");
  AddComponentElement(d, cmp, used, kRoleMinor);

  ActivateAll(d);
  EXPECT_EQ(hidden->activeIndex, -1);
  EXPECT_EQ(used->activeIndex, -1);  // locked by the component
  EXPECT_NE(cmp->activeIndex, -1);
  EXPECT_EQ(GetActiveCount(d), 5);  // line, arc, two profiles, component
  EXPECT_EQ(GetFirstActive(d, 0), line);
  EXPECT_EQ(GetFirstActive(d, kProfileKind), open);
  EXPECT_EQ(GetFirstActive(d, kTextKind), nullptr);
  EXPECT_EQ(GetFirstActiveLineOrCircle(d), line);
  EXPECT_FALSE(AllActiveOfKind(d, kLineKind));

  struct Case {
    const char* name;
    bool (*query)(const DesignDatabase&);
    bool expected;
  };
  const Case cases[] = {
      {"NotOpen", AnyActiveProfileNotOpen, true},            // closable has flags 0
      {"OpenOfTwo", AnyActiveOpenProfileOfTwo, true},        // open, two elements
      {"Incomplete", AnyActiveIncompleteProfile, true},
      {"Closable", AnyActiveProfileClosable, true},          // one element on a circle
      {"IncompleteOfTwo", AnyActiveIncompleteProfileOfTwo, true},
      {"OfTwo", AnyActiveProfileOfTwo, true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.query(d), c.expected) << c.name;
  RemoveFromActiveSet(nullptr, d, open);
  EXPECT_FALSE(AnyActiveOpenProfileOfTwo(d));
  EXPECT_FALSE(AnyActiveProfileOfTwo(d));
  EXPECT_TRUE(AnyActiveProfileClosable(d));
  closable->profile.flags = kProfileComplete;
  EXPECT_FALSE(AnyActiveProfileClosable(d));
  EXPECT_FALSE(AnyActiveIncompleteProfile(d));

  // A component that becomes the only selection loads its lead settings.
  ClearActiveSet(nullptr, d);
  AddToActiveSet(nullptr, d, cmp, false);
  ASSERT_EQ(doc.hooks.leadLoads.size(), 1u);  // not while it was one of many
  EXPECT_EQ(doc.hooks.leadLoads.back(), cmp);
}

TEST(ActiveSetTest, DeleteGeometryProfilesAndAnnotations) {
  TestDocument doc;
  DesignDatabase& d = doc.design;
  Element* line = AddSegment(d, {0, 0}, {1, 0});
  Element* profile = AddProfile(d, {line});
  Element* free = AddPoint(d, 3, 3);
  Element* text = AppendElement(d, kTextKind);

  RecordingDrawSink dc;
  AddToActiveSet(nullptr, d, line, false);
  AddToActiveSet(nullptr, d, free, false);
  AddToActiveSet(nullptr, d, text, false);
  DeleteActiveSet(&dc, d);
  EXPECT_EQ(GetActiveCount(d), 0);
  EXPECT_EQ(line->hidden, 1u);  // profile elements still lie on it
  EXPECT_EQ(d.first, line);
  EXPECT_EQ(d.last, profile);
  ASSERT_EQ(dc.calls.size(), 3u);
  for (const auto& call : dc.calls) EXPECT_TRUE(call.erase);

  AddToActiveSet(nullptr, d, profile, false);
  DeleteActiveSet(nullptr, d);
  EXPECT_EQ(d.first, nullptr);  // the hidden line went with the profile
  EXPECT_EQ(d.elementCount, 0);
}

// Cutting-sequence cases of Delete in a container.
TEST(ActiveSetTest, DeleteInCuttingSequence) {
  struct Result {
    std::vector<int> kinds;  // member kinds after the delete
    Point moveStart{};
    Point moveEnd{};
  };
  auto run = [](auto build) {
    TestDocument doc;
    DesignDatabase& d = doc.design;
    AddContainer(d);
    build(d);
    DeleteActiveSet(nullptr, d);
    Result r;
    for (Element* m = d.container->nest.first; m != nullptr; m = m->next) {
      r.kinds.push_back(m->kind);
      if (m->kind == kIcmKind) {
        r.moveStart = m->icm.start;
        r.moveEnd = m->icm.end;
      }
    }
    EXPECT_EQ(d.container->nest.count, static_cast<int>(r.kinds.size()));
    return r;
  };

  // A placed part between two moves: one move from the first's start to the
  // second's end.
  Result r = run([](DesignDatabase& d) {
    Element* def = AddComponent(d, "P");
    AddPlaced(d, def);
    AddMove(d, {0, 0}, {10, 0});
    Element* part = AddPlaced(d, def);
    AddMember(d, kTextKind);  // annotations do not count as neighbours
    AddMove(d, {12, 0}, {20, 5});
    AddPlaced(d, def);
    AddToActiveSet(nullptr, d, part, false);
  });
  EXPECT_EQ(r.kinds, (std::vector<int>{kPlateKind, kNestElemKind, kIcmKind, kTextKind, kNestElemKind}));
  EXPECT_EQ(r.moveStart, (Point{0, 0}));
  EXPECT_EQ(r.moveEnd, (Point{20, 5}));

  // The only move right after the plate is deleted.
  r = run([](DesignDatabase& d) {
    Element* move = AddMove(d, {0, 0}, {1, 1});
    AddPlaced(d, AddComponent(d, "P"));
    AddToActiveSet(nullptr, d, move, false);
  });
  EXPECT_EQ(r.kinds, (std::vector<int>{kPlateKind, kNestElemKind}));

  // A lone move between two parts, no moves around it: it stays.
  r = run([](DesignDatabase& d) {
    Element* def = AddComponent(d, "P");
    AddPlaced(d, def);
    Element* move = AddMove(d, {0, 0}, {1, 1});
    AddPlaced(d, def);
    AddToActiveSet(nullptr, d, move, false);
  });
  EXPECT_EQ(r.kinds, (std::vector<int>{kPlateKind, kNestElemKind, kIcmKind, kNestElemKind}));

  // A move whose successor move does not start where it starts: the
  // successor takes its start and it goes.
  r = run([](DesignDatabase& d) {
    Element* def = AddComponent(d, "P");
    AddPlaced(d, def);
    Element* move = AddMove(d, {1, 1}, {2, 2});
    AddMove(d, {3, 3}, {4, 4});
    AddPlaced(d, def);
    AddToActiveSet(nullptr, d, move, false);
  });
  EXPECT_EQ(r.kinds, (std::vector<int>{kPlateKind, kNestElemKind, kIcmKind, kNestElemKind}));
  EXPECT_EQ(r.moveStart, (Point{1, 1}));
  EXPECT_EQ(r.moveEnd, (Point{4, 4}));

  // A run of three selected moves merges into the last one.
  r = run([](DesignDatabase& d) {
    Element* def = AddComponent(d, "P");
    AddPlaced(d, def);
    Element* a = AddMove(d, {1, 0}, {2, 0});
    Element* b = AddMove(d, {2, 0}, {3, 0});
    Element* c = AddMove(d, {3, 0}, {4, 7});
    AddPlaced(d, def);
    AddToActiveSet(nullptr, d, a, false);
    AddToActiveSet(nullptr, d, c, false);
    AddToActiveSet(nullptr, d, b, false);
  });
  EXPECT_EQ(r.kinds, (std::vector<int>{kPlateKind, kNestElemKind, kIcmKind, kNestElemKind}));
  EXPECT_EQ(r.moveStart, (Point{1, 0}));
  EXPECT_EQ(r.moveEnd, (Point{4, 7}));

  // A start marker takes the moves directly after it.
  r = run([](DesignDatabase& d) {
    Element* start = AddMember(d, kStartKind);
    AddMove(d, {0, 0}, {1, 0});
    AddMove(d, {1, 0}, {2, 0});
    AddPlaced(d, AddComponent(d, "P"));
    AddToActiveSet(nullptr, d, start, false);
  });
  EXPECT_EQ(r.kinds, (std::vector<int>{kPlateKind, kNestElemKind}));
}

TEST(ActiveSetTest, DeletedInsertionPointMovesBack) {
  TestDocument doc;
  DesignDatabase& d = doc.design;
  AddContainer(d);
  Element* def = AddComponent(d, "P");
  Element* first = AddPlaced(d, def);
  Element* second = AddPlaced(d, def);
  second->nestElem.enslaved = 1;
  doc.program.cuttingInsertionPoint = second;
  AddToActiveSet(nullptr, d, second, false);
  DeleteActiveSet(nullptr, d);
  EXPECT_EQ(doc.program.cuttingInsertionPoint, first);
}

TEST(ActiveSetTest, DissolveActiveProfilesAndComponents) {
  TestDocument doc;
  DesignDatabase& d = doc.design;
  Element* line = AddSegment(d, {0, 0}, {1, 0});
  Element* profile = AddProfile(d, {line});
  Element* point = AddPoint(d, 1, 1);
  RecordingDrawSink dc;
  AddToActiveSet(nullptr, d, profile, false);
  AddToActiveSet(nullptr, d, point, false);
  DissolveActiveProfiles(&dc, d);
  EXPECT_EQ(GetActiveCount(d), 0);
  EXPECT_EQ(line->useCount, 0);
  EXPECT_EQ(d.last, point);
  ASSERT_EQ(dc.calls.size(), 3u);
  EXPECT_EQ(dc.calls[0].element, point);
  EXPECT_TRUE(dc.calls[1].erase);  // the profile
  EXPECT_EQ(dc.calls[2].element, line);

  Element* p2 = AddProfile(d, {line});
  Element* cmp = AddComponent(d, "C");
  AddComponentElement(d, cmp, p2, kRoleMinor);
  AddToActiveSet(nullptr, d, cmp, false);
  DissolveActiveComponents(nullptr, d, /*keep=*/true);
  EXPECT_EQ(cmp->cmp.first, nullptr);
  EXPECT_EQ(p2->profile.users, 0);
  EXPECT_EQ(d.last, cmp);  // kept
}

}  // namespace
}  // namespace korv
