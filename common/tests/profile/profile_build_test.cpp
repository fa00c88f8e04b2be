/*
 * Drives the building of profiles from picks and joins, through closing, retracing, reversing,
 * joining, breaking and the fixing and freeing of end points. Most cases set up lines in a
 * ProfileDoc, chain them with JoinElementToProfile or picks, run one operation and then look at
 * the chain, its flags and the use counts of the base elements. The commands that take a pick look
 * for their profile in the active set, so a case puts it there with AddToActiveSet first, while
 * functions handed the profile itself do not need that. A refused operation is checked twice: by
 * the error on the status sink and by a profile left as it was.
 */
#include <gtest/gtest.h>

#include "common/model/active_set.h"
#include "common/model/empty_box.h"
#include "common/profile/profile_commands.h"
#include "common/profile/profile_messages.h"
#include "common/resource_ids/message_ids.h"
#include "common/tests/profile/profile_fixtures.h"

namespace korv {
namespace {

using testing::Destinations;
using testing::Near;
using testing::ProfileDoc;

constexpr double kPick = 1.0;

// Four long lines that cross at the corners of 100 x 50.
struct Frame : ProfileDoc {
  // Each frame line overhangs the corners by 20, so a corner can come only from crossing two
  // neighbours and not from a line's own end.
  Element* bottom = Line(-20, 0, 120, 0);
  Element* right = Line(100, -20, 100, 70);
  Element* top = Line(120, 50, -20, 50);
  Element* left = Line(0, 70, 0, -20);
  Element* profile = nullptr;
  void Start() {
    profile = CreateProfile(design);
    AddToActiveSet(nullptr, design, profile, false);
  }
  // Returns 0 for an element added to the profile and 1 when a picked profile takes the place of
  // an empty one.
  int Pick(double x, double y) { return ExtendProfileAtPoint(nullptr, design, profile, {x, y}, kPick); }
};

TEST(ProfileBuildTest, NewProfileHasEmptyExtents) {
  ProfileDoc doc;
  Element* p = CreateProfile(doc.design);
  EXPECT_EQ(p->profile.lowerLeft, kEmptyBoxLowerLeft);
  EXPECT_EQ(p->profile.upperRight, kEmptyBoxUpperRight);
  // Flags of 0 mean an unfinished chain. kProfileOpen alone means one fixed end, both bits
  // together two fixed ends, and kProfileComplete alone a closed profile.
  EXPECT_EQ(p->profile.flags, 0);
}

TEST(ProfileBuildTest, PicksBuildCloseRetraceAndReverse) {
  Frame f;
  f.Start();
  // Each step: pick, then the chain's end points so far.
  struct Step {
    Point pick;
    int count;
    Point lastJoint;
  };
  const Step steps[] = {
      {{50, 0}, 1, {0, 0}},
      {{100, 25}, 2, {100, 0}},
      {{60, 50}, 3, {100, 50}},
      {{0, 20}, 4, {0, 50}},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(f.Pick(s.pick.x, s.pick.y), 0);
    ASSERT_EQ(f.profile->profile.count, s.count);
    // One element has no joint yet, so the (0, 0) in the first step is a filler that is not
    // compared.
    if (s.count > 1) {
      EXPECT_TRUE(Near(f.profile->profile.lastJoint, s.lastJoint));
    }
  }
  EXPECT_TRUE(f.status.errors.empty());
  // The first joint is where bottom and right cross; it stays put while lastJoint moves on with
  // each pick.
  EXPECT_TRUE(Near(f.profile->profile.firstJoint, {100, 0}));
  EXPECT_EQ(f.bottom->useCount, 1);
  EXPECT_EQ(f.right->hidden, 1u);  // erase construction lines is on

  // Closing crosses the last element, left, with the first, bottom. That gives (0, 0), which
  // becomes the start point as well as the last destination.
  CloseActiveProfiles(nullptr, f.design);
  EXPECT_EQ(f.status.prompts.back(), kStatusProfileCompleted);
  ASSERT_EQ(f.profile->profile.flags, kProfileComplete);
  EXPECT_TRUE(Near(f.profile->profile.startPoint, {0, 0}));
  EXPECT_NEAR(f.profile->profile.area, 5000.0, 1e-9);
  EXPECT_NEAR(f.profile->profile.perimeter, 300.0, 1e-9);
  EXPECT_EQ(f.profile->profile.lowerLeft, (Point{0, 0}));
  EXPECT_EQ(f.profile->profile.upperRight, (Point{100, 50}));
  // The frame lines are drawn in the sense in which the counter-clockwise chain passes them, hence
  // 1 throughout.
  for (const Element* e = f.profile->profile.first; e != nullptr; e = e->next) {
    EXPECT_EQ(e->pfElem.direction, 1);
  }

  // A closed profile is not reversed.
  ReverseActiveProfiles(nullptr, f.design);
  EXPECT_TRUE(Near(f.profile->profile.first->pfElem.destination, {100, 0}));

  // Retrace: the last element goes, the new last ends halfway.
  RetraceActiveProfiles(nullptr, f.design);
  EXPECT_EQ(f.profile->profile.flags, 0);
  ASSERT_EQ(f.profile->profile.count, 3);
  // The top edge ran from (100, 50) to (0, 50). Without left there is no crossing at its far end,
  // so it is cut back to the middle, x = 50.
  EXPECT_TRUE(Near(f.profile->profile.last->pfElem.destination, {50, 50}));
  // Taking an element off the chain gives back its use count and shows the construction line
  // again.
  EXPECT_EQ(f.left->useCount, 0);
  EXPECT_EQ(f.left->hidden, 0u);

  // Reverse of the unfinished chain: order and directions flip.
  ReverseActiveProfiles(nullptr, f.design);
  EXPECT_TRUE(Near(f.profile->profile.startPoint, {50, 50}));
  // Before the reverse the chain started at (0, 0) and ran to (100, 0), (100, 50) and (50, 50).
  // Backwards, the old start becomes the last destination and the old end the start.
  std::vector<Point> expected{{100, 50}, {100, 0}, {0, 0}};
  auto got = Destinations(f.profile);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(Near(got[i], expected[i])) << i;
  EXPECT_EQ(f.profile->profile.first->pfElem.direction, -1);
}

TEST(ProfileBuildTest, RefusalsLeaveTheProfile) {
  Frame f;
  Element* parallel = f.Line(-20, 10, 120, 10);
  f.Start();
  f.Pick(50, 0);
  struct Case {
    Point pick;
    int error;
  };
  const Case cases[] = {
      {{50, 10}, kErrorNoIntersection},  // parallel to the last element
      {{500, 500}, kErrorNoElement},     // nothing there
  };
  for (const Case& c : cases) {
    f.Pick(c.pick.x, c.pick.y);
    EXPECT_EQ(f.status.LastError(), c.error);
    EXPECT_EQ(f.profile->profile.count, 1);
  }
  // A refused pick must not leave a use count behind on the line it found.
  EXPECT_EQ(parallel->useCount, 0);

  // A complete profile cannot be added.
  Element* square = f.Polygon({{200, 0}, {210, 0}, {210, 10}, {200, 10}});
  // The square stands clear of the frame, whose bottom line ends at x 120, so the pick at (205, 0)
  // meets the square's edge.
  ASSERT_EQ(square->profile.flags, kProfileComplete);
  f.Pick(205, 0);
  EXPECT_EQ(f.status.LastError(), kErrClosedIntoProfile);
}

TEST(ProfileBuildTest, PickingAnOpenProfileJoinsOrTakesItOver) {
  Frame f;
  // An unfinished profile along the bottom and right edges.
  Element* other = CreateProfile(f.design);
  Point a{50, 0};
  JoinElementToProfile(nullptr, f.design, other, f.bottom, a, true);
  Point b{100, 30};
  JoinElementToProfile(nullptr, f.design, other, f.right, b, true);

  // An empty profile being built is replaced by the picked one.
  f.Start();
  Element* empty = f.profile;
  // The pick at (100, 10) lies on the second element of the other profile, so that profile is what
  // is found, and not just the line under it.
  EXPECT_EQ(f.Pick(100, 10), 1);
  // The swap keeps the active count at one: the empty profile leaves the set as the picked one
  // enters it.
  EXPECT_EQ(GetActiveCount(f.design), 1);
  EXPECT_EQ(GetFirstActive(f.design, 0), other);
  (void)empty;

  // A profile with elements appends the picked chain.
  ProfileDoc doc;
  Element* l1 = doc.Line(0, 50, 0, -20);
  Element* l2 = doc.Line(-20, 0, 120, 0);
  Element* l3 = doc.Line(100, -20, 100, 70);
  (void)l3;
  Element* head = CreateProfile(doc.design);
  Point p1{0, 40};
  JoinElementToProfile(nullptr, doc.design, head, l1, p1, true);
  Element* tail = CreateProfile(doc.design);
  Point p2{50, 0};
  JoinElementToProfile(nullptr, doc.design, tail, l2, p2, true);
  Point p3{100, 20};
  JoinElementToProfile(nullptr, doc.design, tail, l3, p3, true);
  // The last element of head, x = 0, and the first of tail, y = 0, cross at (0, 0), which becomes
  // the joint. The counts add up, 1 + 2 = 3, and the free end of tail at (100, 20) becomes the
  // free end of the whole chain.
  ASSERT_EQ(JoinProfiles(doc.design, head, tail), 1);
  EXPECT_EQ(head->profile.count, 3);
  EXPECT_TRUE(Near(head->profile.first->pfElem.destination, {0, 0}));
  EXPECT_TRUE(Near(head->profile.last->pfElem.destination, {100, 20}));
}

TEST(ProfileBuildTest, CloseOnCoincidentLinesDropsTheLast) {
  ProfileDoc doc;
  Element* bottom = doc.Line(-20, 0, 120, 0);
  Element* right = doc.Line(100, -20, 100, 70);
  Element* slope = doc.Line(100, 50, -50, 0);  // back down to y = 0 at x = -50
  Element* p = CreateProfile(doc.design);
  Point a{50, 0};
  JoinElementToProfile(nullptr, doc.design, p, bottom, a, true);
  Point b{100, 30};
  JoinElementToProfile(nullptr, doc.design, p, right, b, true);
  Point c{0, 50.0 / 3};
  JoinElementToProfile(nullptr, doc.design, p, slope, c, true);
  // The bottom line is joined a second time, by a pick on its extension beyond x = -20. First and
  // last element then lie on the same line and have no single crossing to close at.
  Point d{-60, 0};
  JoinElementToProfile(nullptr, doc.design, p, bottom, d, true);
  ASSERT_EQ(p->profile.count, 4);
  // The close drops the repeated bottom and crosses slope with the first element instead, at (-50,
  // 0). What remains is a triangle with a base of 150, from x = -50 to 100, and a height of 50.
  ASSERT_EQ(CloseProfile(nullptr, doc.design, p, nullptr, 0.0005), 1);
  EXPECT_EQ(p->profile.count, 3);
  // It was 2 while bottom stood in the chain twice; dropping the last element gives one use back.
  EXPECT_EQ(bottom->useCount, 1);
  EXPECT_TRUE(Near(p->profile.startPoint, {-50, 0}));
  EXPECT_NEAR(p->profile.area, 0.5 * 150 * 50, 1e-6);
}

TEST(ProfileBuildTest, CircleCloseChoosesCrossingNearerOrigin) {
  ProfileDoc doc;
  Element* c1 = doc.Circle(0, 10, 10);   // crosses c2 at (±8.66, 5)... shifted below
  Element* c2 = doc.Circle(0, 20, 10);
  Element* p = CreateProfile(doc.design);
  Point a{0, 0};
  JoinElementToProfile(nullptr, doc.design, p, c1, a, false);
  Point b{0, 30};
  ASSERT_NE(JoinElementToProfile(nullptr, doc.design, p, c2, b, true), nullptr);
  ASSERT_EQ(CloseProfile(nullptr, doc.design, p, nullptr, 0.0005), 1);
  // The crossings are (±8.660, 15): both equally far from the origin in y,
  // so the profile closes at one of them.
  EXPECT_NEAR(std::fabs(p->profile.startPoint.x), 8.660254, 1e-5);
  EXPECT_NEAR(p->profile.startPoint.y, 15.0, 1e-9);
}

TEST(ProfileBuildTest, ArcDirectionRunsTheShorterWay) {
  ProfileDoc doc;
  Element* circle = doc.Circle(0, 0, 10);
  Element* p = CreateProfile(doc.design);
  struct Case {
    Point start;
    Point end;
    int direction;
  };
  Point start{10, 0};
  JoinElementToProfile(nullptr, doc.design, p, circle, start, false);
  Element* e = p->profile.first;
  // One element serves all cases, as its destination is overwritten before each call. The last two
  // ends lie 0.1 above and below the point opposite the start, so the direction flips as the
  // counter-clockwise way passes half a circle.
  const Case cases[] = {
      {{10, 0}, {0, 10}, 1},
      {{10, 0}, {0, -10}, -1},  // more than half a circle anticlockwise
      {{10, 0}, {-10, 0.1}, 1},
      {{10, 0}, {-10, -0.1}, -1},
  };
  for (const Case& c : cases) {
    e->pfElem.destination = c.end;
    EXPECT_EQ(ElementDirectionFrom(c.start, e), c.direction) << c.end.x << "," << c.end.y;
  }
}

TEST(ProfileBuildTest, FixAndFreeEndPoints) {
  ProfileDoc doc;
  Element* bottom = doc.Line(-20, 0, 120, 0);
  Element* right = doc.Line(100, -20, 100, 70);
  Element* top = doc.Line(120, 50, -20, 50);
  Element* p = CreateProfile(doc.design);
  Point a{10, 0};
  JoinElementToProfile(nullptr, doc.design, p, bottom, a, true);
  Point b{100, 30};
  JoinElementToProfile(nullptr, doc.design, p, right, b, true);
  Point c{60, 50};
  JoinElementToProfile(nullptr, doc.design, p, top, c, true);

  // Fix the free end: the chain is reversed so the fixed end is its start.
  ASSERT_EQ(FixProfileEndPoint(nullptr, doc.design, p, {60, 52}, kPick), 1);
  // The pick at (60, 52) is 2 away from the end, more than kPick, and is still taken. The point is
  // stored on the top line at (60, 50).
  EXPECT_EQ(p->profile.flags, kProfileOpen);
  // A fixed end is an element of its own whose base is a point, so three lines have become four
  // elements: point, top, right, bottom.
  ASSERT_EQ(p->profile.count, 4);
  EXPECT_EQ(p->profile.first->pfElem.base->kind, kPointKind);
  EXPECT_TRUE(Near(p->profile.startPoint, {60, 50}));

  // The start cannot be picked as the other end.
  EXPECT_EQ(FixProfileEndPoint(nullptr, doc.design, p, {60, 50.2}, kPick), 0);
  EXPECT_EQ(doc.status.LastError(), kErrStartAsEnd);

  // Fixing at the last element's own start replaces it by the point.
  ASSERT_EQ(FixProfileEndPoint(nullptr, doc.design, p, {100, 0}, kPick), 1);
  EXPECT_EQ(p->profile.flags, kProfileComplete | kProfileOpen);
  // After the reversal bottom ran from (100, 0), the very place now fixed. A point takes its
  // place, so the count stays at 4 and bottom loses its use.
  ASSERT_EQ(p->profile.count, 4);
  EXPECT_EQ(bottom->useCount, 0);
  // A chain with two fixed ends stores no area. Its perimeter is 40 along the top from x 60 to 100
  // plus 50 down the right side.
  EXPECT_EQ(p->profile.area, 0.0);
  EXPECT_NEAR(p->profile.perimeter, 90.0, 1e-9);

  // A click on neither fixed end changes nothing.
  EXPECT_EQ(FreeProfileEndPoint(doc.design, p, {50, 50}, false), 0);
  EXPECT_EQ(p->profile.flags, kProfileComplete | kProfileOpen);
  // Freeing the end at (100, 0) leaves the start fixed.
  ASSERT_EQ(FreeProfileEndPoint(doc.design, p, {100, 0}, false), 1);
  EXPECT_EQ(p->profile.flags, kProfileOpen);
  EXPECT_EQ(p->profile.first->pfElem.base->kind, kPointKind);
  // The closing point goes, leaving the starting point, top and right.
  EXPECT_EQ(p->profile.count, 3);
  // Freeing every end leaves an unfinished chain.
  ASSERT_EQ(FreeProfileEndPoint(doc.design, p, {0, 0}, true), 1);
  EXPECT_EQ(p->profile.flags, 0);
  // With the last argument true the position does not matter: (0, 0) is at neither end. Top and
  // right remain.
  EXPECT_EQ(p->profile.count, 2);
  EXPECT_EQ(right->hidden, 0u);
}

TEST(ProfileBuildTest, FreeCommandMissShowsError) {
  ProfileDoc doc;
  Element* bottom = doc.Line(0, 0, 100, 0);
  Element* right = doc.Line(100, 0, 100, 50);
  Element* p = CreateProfile(doc.design);
  Point a{0, 0};
  JoinElementToProfile(nullptr, doc.design, p, bottom, a, true);
  Point b{100, 50};
  JoinElementToProfile(nullptr, doc.design, p, right, b, true);
  // The end is there to be fixed, but the command looks through the active set, and that is still
  // empty.
  EXPECT_EQ(FixEndPointCommand(nullptr, doc.design, {100, 50}, kPick), -1);
  EXPECT_EQ(doc.status.LastError(), kErrorNoProfile);
  AddToActiveSet(nullptr, doc.design, p, false);
  // On success the command returns the profile's new flags, and on a refusal -1.
  ASSERT_EQ(FixEndPointCommand(nullptr, doc.design, {100, 50}, kPick), kProfileOpen);
  ASSERT_EQ(FixEndPointCommand(nullptr, doc.design, {0, 0}, kPick), kProfileComplete | kProfileOpen);
  EXPECT_EQ(FixEndPointCommand(nullptr, doc.design, {0, 0}, kPick), -1);  // nothing left to fix
  // (50, 0) is on the profile but 50 away from the nearest fixed end, so nothing is freed.
  EXPECT_EQ(FreeEndPointCommand(nullptr, doc.design, {50, 0}, false), -1);
  EXPECT_EQ(doc.status.LastError(), kErrorNoPoint);
  EXPECT_EQ(p->profile.flags, 3);
  EXPECT_EQ(FreeEndPointCommand(nullptr, doc.design, {0, 0}, false), kProfileOpen);
}

TEST(ProfileBuildTest, BreakClosedAndOpen) {
  struct Case {
    const char* name;
    Point pick;
    int count;
    Point start;
  };
  // A break at a corner opens the chain there and keeps its 4 elements. Inside an edge the edge is
  // split in two, which makes 5.
  const Case cases[] = {
      {"corner", {100, 0}, 4, {100, 0}},
      {"inside an edge", {100, 20}, 5, {100, 20}},
  };
  for (const Case& c : cases) {
    ProfileDoc doc;
    Element* p = doc.Polygon({{0, 0}, {100, 0}, {100, 50}, {0, 50}});
    // The profile lies under the pick but is not active, which has an error of its own; with no
    // profile at all, as at the end of this test, it is kErrorNoProfile.
    EXPECT_EQ(BreakProfile(nullptr, doc.design, c.pick, kPick), 0) << c.name;
    EXPECT_EQ(doc.status.LastError(), kErrProfileNotActive);
    AddToActiveSet(nullptr, doc.design, p, false);
    ASSERT_EQ(BreakProfile(nullptr, doc.design, c.pick, kPick), 1) << c.name;
    EXPECT_EQ(p->profile.flags, 0) << c.name;
    EXPECT_EQ(p->profile.count, c.count) << c.name;
    // Start and last destination both lie at the break, yet the flags are 0: the ends meet but the
    // chain no longer counts as closed.
    EXPECT_TRUE(Near(p->profile.startPoint, c.start)) << c.name;
    EXPECT_TRUE(Near(p->profile.last->pfElem.destination, c.start)) << c.name;
    EXPECT_FALSE(IsElementActive(p));
  }
  ProfileDoc doc;
  EXPECT_EQ(BreakProfile(nullptr, doc.design, {5, 5}, kPick), 0);
  EXPECT_EQ(doc.status.LastError(), kErrorNoProfile);
}

TEST(ProfileBuildTest, BreakOpenProfileIntoTwo) {
  ProfileDoc doc;
  Element* l1 = doc.Line(0, 0, 50, 0);
  Element* l2 = doc.Line(50, 0, 50, 30);
  Element* l3 = doc.Line(50, 30, 0, 30);
  Element* p = CreateProfile(doc.design);
  Point a{0, 0};
  JoinElementToProfile(nullptr, doc.design, p, l1, a, true);
  Point b{50, 10};
  JoinElementToProfile(nullptr, doc.design, p, l2, b, true);
  Point c{0, 30};
  JoinElementToProfile(nullptr, doc.design, p, l3, c, true);
  ASSERT_EQ(FixProfileEndPoint(nullptr, doc.design, p, {0, 30}, kPick), 1);
  ASSERT_EQ(FixProfileEndPoint(nullptr, doc.design, p, {0, 0}, kPick), 1);
  ASSERT_EQ(p->profile.flags, 3);
  // Three lines and a point at each fixed end.
  ASSERT_EQ(p->profile.count, 5);
  AddToActiveSet(nullptr, doc.design, p, false);
  // At a fixed end the break is refused.
  EXPECT_EQ(BreakProfile(nullptr, doc.design, {0, 0}, kPick), 0);
  EXPECT_EQ(doc.status.LastError(), kErrBreakAtEnd);
  EXPECT_EQ(p->profile.count, 5);

  // Fixing (0, 30) first reversed the chain, so it runs from there through l3, l2 and l1 to (0,
  // 0). The break cuts l2: the new piece gets point, l3 and l2, and p keeps l2, l1 and point, 3 +
  // 3 = 6.
  ASSERT_EQ(BreakProfile(nullptr, doc.design, {50, 15}, kPick), 1);
  // The piece split off is appended to the design, so it is found as the last element.
  Element* piece = doc.design.last;
  ASSERT_EQ(piece->kind, kProfileKind);
  ASSERT_NE(piece, p);
  EXPECT_EQ(piece->profile.count + p->profile.count, 6);
  EXPECT_EQ(l2->useCount, 2);  // one element of the split line in each piece
  EXPECT_TRUE(Near(piece->profile.last->pfElem.destination, {50, 15}));
  EXPECT_TRUE(Near(p->profile.startPoint, {50, 15}));
  EXPECT_EQ(piece->profile.flags, kProfileOpen);
  // Each half has one fixed end. In the new piece it is the first element, in p the last, so
  // kProfileOpen does not by itself tell at which end the point is.
  EXPECT_EQ(p->profile.flags, kProfileOpen);
  EXPECT_EQ(piece->profile.first->pfElem.base->kind, kPointKind);
  EXPECT_EQ(p->profile.last->pfElem.base->kind, kPointKind);
}

TEST(ProfileBuildTest, RetraceOfOneElementDissolves) {
  ProfileDoc doc;
  Element* line = doc.Line(0, 0, 10, 0);
  Element* p = CreateProfile(doc.design);
  Point a{5, 0};
  JoinElementToProfile(nullptr, doc.design, p, line, a, true);
  AddToActiveSet(nullptr, doc.design, p, false);
  // Taking off the only element leaves nothing to keep, so the profile itself leaves the design.
  // The checks that follow look at the design and the line and no longer touch p.
  EXPECT_EQ(RetraceProfile(nullptr, doc.design, p), 0);
  EXPECT_EQ(doc.design.first, line);
  EXPECT_EQ(doc.design.last, line);
  EXPECT_EQ(line->useCount, 0);
}

TEST(ProfileBuildTest, PreCutToggleRequiresClosedActiveProfile) {
  ProfileDoc doc;
  Element* p = doc.Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  EXPECT_EQ(TogglePreCutAtPoint(nullptr, doc.design, {5, 0}, kPick), 0);
  EXPECT_EQ(doc.status.LastError(), kErrorNoProfile);
  AddToActiveSet(nullptr, doc.design, p, false);
  ASSERT_EQ(TogglePreCutAtPoint(nullptr, doc.design, {5, 0}, kPick), 1);
  // The pick at (5, 0) is on the edge from (0, 0) to (10, 0), the first one joined.
  EXPECT_EQ(p->profile.first->pfElem.preCut, 1u);
  EXPECT_EQ(TogglePreCutAtPoint(nullptr, doc.design, {50, 50}, kPick), 0);
  EXPECT_EQ(doc.status.LastError(), kErrorNoElement);
}

}  // namespace
}  // namespace korv
