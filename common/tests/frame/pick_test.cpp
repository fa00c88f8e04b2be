/*
 * Checks how a click becomes an entity, a single element, a hole, a corner or a snapped point,
 * first in a flat document and then through a nest container. Searches for whole entities return
 * the element itself, whereas an element search inside a placed instance returns a copy in world
 * coordinates, kept in a numbered pick slot. Several of these functions take the click by
 * reference and move it onto what they hit, so the tests pass a local copy and check that too.
 * Visibility switches in Picking() take part in the search and are reset by FrameDoc.
 */
#include "common/frame/pick/pick.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/component/component.h"
#include "common/model/containers.h"
#include "common/tests/frame/frame_fixtures.h"

namespace korv::testing {
namespace {

// The tolerance is the field, raised to at least 1, divided by the scale: 5 / 2.67 = 1.873, and
// four times the scale gives 5 / 10.68 = 0.468. A field of 0 gives 1 / 2.67, about 0.375, so the
// tolerance does not fall to zero.
TEST(PickToleranceTest, FollowsGravityFieldOverScale) {
  struct Case {
    double field;
    double scale;
    double expected;
  };
  const Case cases[] = {
      {5, 2.67, 1.873},         // real size
      {5, 2.67 * 4, 0.468},     // after zooming in twice by 2
      {0, 2.67, 1 / 2.67},      // a field below 1 counts as 1
      {10, 1.0, 10.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(PickTolerance(c.field, c.scale), c.expected, 0.0005) << c.field << " " << c.scale;
  }
}

TEST(FindEntityAtPointTest, PriorityAndVisibilityDecideWhatIsPicked) {
  struct Case {
    const char* name;
    Point click;
    const char* expected;  // name of the element picked, or "" for none
  };
  FrameDoc doc;
  Element* older = doc.Line(0, 0, 100, 0);
  // Coincides with the older line, so only the order of creation can decide between them.
  Element* newer = doc.Line(0, 0, 100, 0);
  Element* text = doc.Text(40, 30, 20, 10);  // frame 40..60 x 20..30
  // Created after the text and running through its frame. If the newest element always won, a
  // click at (50, 25) would give this line; the text wins by its kind.
  Element* textLine = doc.Line(0, 25, 100, 25);
  Element* hidden = doc.Line(0, 60, 100, 60);
  hidden->hidden = 1;
  Element* set = doc.HoleSet({{200, 200}, {210, 200}});
  Element* crossing = doc.Line(205, 150, 205, 250);  // passes between the holes
  Element* dimension = doc.Dimension(300, 300, 320, 310);
  (void)crossing;
  std::map<std::string, Element*> names = {{"older", older},   {"newer", newer}, {"text", text},
                                           {"textLine", textLine}, {"set", set}, {"dimension", dimension}};
  const Case cases[] = {
      {"two lines: the newest", {50, 0.5}, "newer"},
      {"text over a line: the text", {50, 25}, "text"},
      {"hidden line alone: nothing", {50, 60}, ""},
      {"hole set over a line: the set", {210, 200.5}, "set"},
      {"dimension text box", {310, 305}, "dimension"},
      {"empty area", {500, 500}, ""},
  };
  for (const Case& c : cases) {
    Element* found = FindEntityAtPoint(doc.design, c.click, 1.0);
    std::string name;
    for (auto& [n, e] : names) {
      if (e == found) name = n;
    }
    // Elements left out of the map, such as hidden and crossing, become "other". Without this a
    // wrong pick would look the same as no pick.
    if (found != nullptr && name.empty()) name = "other";
    EXPECT_EQ(name, c.expected) << c.name;
  }
  // Needs no undoing here, since FrameDoc resets Picking() when it is destroyed.
  Picking().showDimensions = false;
  EXPECT_EQ(FindEntityAtPoint(doc.design, {310, 305}, 1.0), nullptr) << "hidden dimensions are not picked";
}

TEST(HitTestTest, BoxesAndHolesAreStrictAtTheWidenedBound) {
  FrameDoc doc;
  Element* text = doc.Text(0, 10, 20, 10);  // frame 0..20 x 0..10
  Element* set = doc.HoleSet({{50, 50}});
  struct Case {
    const char* name;
    const Element* element;
    Point p;
    int expected;
  };
  // With a tolerance of 1 the text frame 0..20 widens to -1..21, and both bounds are outside: 20.9
  // hits, 21.0 and -1.0 miss. A hole is measured from its position, without adding its radius of
  // 1, so 50.9 hits and 51.0 misses. The bounds are whole numbers, which a double holds exactly,
  // so rounding cannot tip these rows.
  const Case cases[] = {
      {"text inside", text, {10, 5}, 1},
      {"text inside widened", text, {20.9, 5}, 1},
      {"text exactly at widened bound", text, {21.0, 5}, 0},
      {"text left of widened bound", text, {-1.0, 5}, 0},
      {"hole within", set, {50.9, 50}, 1},
      {"hole exactly one tolerance away", set, {51.0, 50}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(HitTestElement(c.element, c.p, 1.0), c.expected) << c.name;
  Point p{51.0, 50};
  EXPECT_EQ(FindHoleAtPoint(set, p, 1.0), nullptr);
  p = {50.5, 49.5};
  ASSERT_NE(FindHoleAtPoint(set, p, 1.0), nullptr);
  EXPECT_TRUE(Near(p, {50, 50})) << "the point takes the hole's position";
}

TEST(FindProfileAtPointTest, OpenProfilesComeFirst) {
  FrameDoc doc;
  Element* open = doc.Polygon({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
  Element* closed = doc.Polygon({{20, -20}, {60, -20}, {60, 20}, {20, 20}});
  // Set on the older of the two profiles, so that picking it shows the open flag outranking age.
  // Once the flag is cleared below, the newer one wins at the same point.
  open->profile.flags |= kProfileOpen;
  // The first's right edge crosses the second's top edge at (40, 20).
  Point onBoth{40, 20};
  EXPECT_EQ(FindProfileAtPoint(doc.design, onBoth, 0.5), open);
  open->profile.flags &= static_cast<std::uint8_t>(~kProfileOpen);
  EXPECT_EQ(FindProfileAtPoint(doc.design, onBoth, 0.5), closed) << "then the newest";
  // Ten units from the nearest edge of either square, far beyond the tolerance of 0.5.
  Point inside{10, 10};
  EXPECT_EQ(FindProfileAtPoint(doc.design, inside, 0.5), nullptr) << "only the outline is hit";
}

TEST(SnapToProfileElementTest, AnOpenProfilesFirstElementStartsAtItsStartPoint) {
  FrameDoc doc;
  Element* profile = CreateProfile(doc.design);
  const Point corners[] = {{0, 0}, {10, 0}, {10, 10}, {20, 10}};
  for (int i = 0; i < 3; ++i) {
    Element* line = doc.Line(corners[i].x, corners[i].y, corners[i + 1].x, corners[i + 1].y);
    AddProfileElement(doc.design, profile, line, corners[i], corners[i + 1], kProfileElemKind, 0);
  }
  // The path ends at (20, 10) and not back at (0, 0), so the start of the first element cannot be
  // taken from the end of the last one; startPoint supplies it. The profile is put together by
  // hand here, without CloseProfile, so the flags and the upper right corner are set by hand too.
  profile->profile.startPoint = corners[0];
  profile->profile.flags = kProfileComplete | kProfileOpen;
  profile->profile.upperRight = {20, 10};
  // Lies 0.2 above the first element, so the snap drops it straight down to (5, 0). The second
  // click is 0.2 below the last element and selects that one.
  Point onFirst{5, 0.2};
  EXPECT_EQ(SnapToProfileElement(profile, onFirst, 0.5, 0), profile->profile.first);
  EXPECT_TRUE(Near(onFirst, {5, 0}));
  Point onLast{15, 9.8};
  EXPECT_EQ(SnapToProfileElement(profile, onLast, 0.5, 0), profile->profile.last);
  EXPECT_EQ(FindProfileAtPoint(doc.design, Point{5, 0}, 0.5), profile) << "the outline's first stretch is hit";
}

TEST(FindElementAtPointTest, KindsProfilesAndCorners) {
  FrameDoc doc;
  Element* circle = doc.Circle(100, 100, 10);
  Element* line = doc.Line(0, 100, 200, 100);  // through the circle
  Element* point = doc.PointAt(300, 300);
  Element* square = doc.Polygon({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
  struct Case {
    const char* name;
    Point click;
    int throughProfiles;
    int kind;
    const Element* expected;
  };
  // At (90, 100) the line and the circle both pass under the click, and the line is newer. At (90,
  // 100.2) the line is still within 0.5, but asking for circles only passes it over. The click on
  // the point is about 0.42 away, just inside the tolerance.
  const Case cases[] = {
      {"any kind: the newest under the point", {90, 100}, 0, 0, line},
      {"circles only", {90, 100.2}, 0, kCircleKind, circle},
      {"points", {300.3, 299.7}, 0, 0, point},
      {"nothing there", {150, 150}, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    // A fresh copy for each row, because the search may move the point it is given.
    Point p = c.click;
    EXPECT_EQ(FindElementAtPoint(doc.design, p, 0.5, c.throughProfiles, c.kind, 0), c.expected) << c.name;
  }
  Point p{20, 0.3};
  // With throughProfiles set to 1 the result is the line that makes up the side, not the profile
  // that contains it.
  Element* base = FindElementAtPoint(doc.design, p, 0.5, 1, 0, 0);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->kind, kLineKind);
  EXPECT_TRUE(Near(p, {20, 0})) << "the point moves onto the profile element";
  // About 0.28 from the corner at (40, 40), within the tolerance of 0.5.
  Point corner{39.8, 40.2};
  EXPECT_NE(FindProfileCorner(square, corner, 0.5), nullptr);
  EXPECT_TRUE(Near(corner, {40, 40}));
}

TEST(HitTestMoveTest, ModesTestSnapToEndsAndMiddle) {
  FrameDoc doc;
  Element* move = AppendElement(doc.design, kIcmKind);
  LineData l{};
  SetLineFromPoints(l, {0, 0}, {10, 0});
  move->icm.start = {0, 0};
  move->icm.end = {10, 0};
  // A move keeps its own copy of the line values. They are computed from the same two points, so
  // they agree with start and end; changing the points means recomputing these.
  move->icm.d = l.d;
  move->icm.t1 = l.t1;
  move->icm.t2 = l.t2;
  move->icm.sin = l.sin;
  move->icm.cos = l.cos;
  struct Case {
    Point click;
    int mode;
    int expected;
    Point result;
  };
  // Mode 0 only tests, mode 1 takes the nearer end if it is within the tolerance, mode 2 takes the
  // middle and mode 3 the nearer end at whatever distance along the move. So (3, 0) is refused in
  // mode 1, 3 units from the start, but becomes (0, 0) in mode 3. The last row is 1.5 past the end
  // and misses. Where 0 is expected, the result equals the click: a refusal leaves the point
  // alone.
  const Case cases[] = {
      {{3, 0.5}, 0, 1, {3, 0.5}},   // test only
      {{3, 1.5}, 0, 0, {3, 1.5}},   // too far across
      {{0.5, 0}, 1, 1, {0, 0}},     // nearer end within the tolerance
      {{3, 0}, 1, 0, {3, 0}},       // nearer end too far along
      {{3, 0}, 3, 1, {0, 0}},       // mode 3 never refuses
      {{5, 0}, 3, 1, {10, 0}},      // a tie goes to the end
      {{2, 0.2}, 2, 1, {5, 0}},     // the middle
      {{11.5, 0}, 0, 0, {11.5, 0}}, // beyond the end
  };
  for (const Case& c : cases) {
    Point p = c.click;
    EXPECT_EQ(HitTestMove(move, p, 1.0, c.mode), c.expected) << c.click.x << "," << c.click.y << " mode " << c.mode;
    EXPECT_TRUE(Near(p, c.result)) << c.click.x << "," << c.click.y << " mode " << c.mode;
  }
}

}  // namespace
}  // namespace korv::testing

namespace korv::testing {
namespace {

// A nest whose container holds a placed square component at (100, 100) and
// an inter-component move from (200, 200) to (300, 200).
struct NestDoc : FrameDoc {
  Element* nest = nullptr;
  Element* instance = nullptr;
  Element* move = nullptr;
  NestDoc() {
    Element* square = Polygon({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
    Element* component = CreateComponent(design, "C", "PROD", "SQUARE", "", 0);
    CreateComponentElement(design, component, square, kRoleClosedMajor, nullptr, nullptr);
    nest = AppendElement(design, kNestKind);
    // AppendToContainer is given only the design, so the container has to be set before the
    // instance and the move are added.
    design.container = nest;
    instance = AllocateElement(design, kNestElemKind);
    instance->nestElem.definition = component;
    // The component is drawn from (0, 0) to (40, 40), so this position puts its outline at
    // 100..140 on both axes. The two offsets below give that box relative to the position.
    instance->nestElem.position = {100, 100};
    instance->nestElem.mirror = component->cmp.mirror;
    instance->nestElem.angle = component->cmp.angle;
    instance->nestElem.lowerLeftOffset = {0, 0};
    instance->nestElem.upperRightOffset = {40, 40};
    AppendToContainer(design, instance);
    move = AllocateElement(design, kIcmKind);
    LineData l{};
    SetLineFromPoints(l, {200, 200}, {300, 200});
    move->icm.start = {200, 200};
    move->icm.end = {300, 200};
    move->icm.d = l.d;
    move->icm.t1 = l.t1;
    move->icm.t2 = l.t2;
    move->icm.sin = l.sin;
    move->icm.cos = l.cos;
    AppendToContainer(design, move);
    // Kept in step by hand with the two members appended above.
    nest->nest.count = 2;
  }
};

TEST(ContainerPickTest, SearchesRunThroughPlacedInstances) {
  NestDoc doc;
  struct Case {
    const char* name;
    Point click;
    bool showRapids;
    const Element* expected;
  };
  // The first click is 0.3 from the bottom side at y = 100 and picks the whole instance. The
  // second is 20 from all four sides, so being inside does not count as a hit.
  const Case cases[] = {
      {"the placed component's outline", {120, 100.3}, true, doc.instance},
      {"inside the square but off its outline", {120, 120}, true, nullptr},
      {"the move", {250, 200.3}, true, doc.move},
      {"the move while rapids are hidden", {250, 200.3}, false, nullptr},
  };
  for (const Case& c : cases) {
    Picking().showRapids = c.showRapids;
    EXPECT_EQ(FindEntityAtPoint(doc.design, c.click, 1.0), c.expected) << c.name;
  }
  // The search for the move further down needs rapids to be visible again.
  Picking().showRapids = true;

  Point p{120, 100.3};
  Element* copy = FindElementAtPoint(doc.design, p, 1.0, 1, 0, 0);
  ASSERT_NE(copy, nullptr);
  // The last argument of the search selects the slot. The copy belongs to that slot, so a caller
  // that wants to keep two picks at once has to ask for different ones.
  EXPECT_EQ(copy, PickSlot(0)) << "a copy in the slot asked for";
  ASSERT_EQ(copy->kind, kLineKind);
  // The bottom side (0, 0) to (40, 0) appears shifted by the position, as (100, 100) to (140,
  // 100). Either direction is accepted, since only the place of the line matters.
  EXPECT_TRUE(Near(copy->line.start, {100, 100}) || Near(copy->line.end, {100, 100}));
  EXPECT_TRUE(Near(copy->line.start, {140, 100}) || Near(copy->line.end, {140, 100}));
  EXPECT_TRUE(Near(p, {120, 100}));
  Point q{250, 199.6};
  Element* moveCopy = FindElementAtPoint(doc.design, q, 1.0, 1, 0, 1);
  ASSERT_NE(moveCopy, nullptr);
  EXPECT_EQ(moveCopy, PickSlot(1));
  EXPECT_EQ(moveCopy->kind, kLineKind) << "a move is copied as a line";
  EXPECT_EQ(copy->kind, kLineKind) << "slot 0 is left alone";
  // Checked again after the second search, to show that filling slot 1 did not overwrite the copy
  // held in slot 0.
  EXPECT_TRUE(Near(copy->line.start, {100, 100}) || Near(copy->line.end, {100, 100}));
  Point none{500, 500};
  EXPECT_EQ(FindElementAtPoint(doc.design, none, 1.0, 1, 0, 0), nullptr);
  // A miss returns null and leaves the point where it was.
  EXPECT_TRUE(Near(none, {500, 500}));
}

TEST(ContainerPickTest, SnapsWorkInWorldCoordinates) {
  NestDoc doc;
  RecordingSnapServices services;
  SetSnapServices(&services);
  struct Case {
    const char* name;
    int mode;
    Point click;
    Point expected;
  };
  // The endpoint row clicks 10 units from the end of the move and still lands on it, although the
  // tolerance is 1: the click only has to be near the move. The middle row likewise goes 20 units
  // along, to (250, 200).
  const Case cases[] = {
      {"end of an outline element", kSnapSearch, {139.7, 100.2}, {140, 100}},
      {"nearer end of a move", kSnapEndpoint, {290, 200.2}, {300, 200}},
      {"middle of a move", kSnapBisect, {230, 199.8}, {250, 200}},
      {"end of a move by search", kSnapSearch, {200.4, 200.3}, {200, 200}},
  };
  for (const Case& c : cases) {
    Point p = c.click;
    EXPECT_EQ(ActivePointCommand(doc.design, p, c.mode), 1) << c.name;
    EXPECT_TRUE(Near(p, c.expected)) << c.name << ": " << p.x << ", " << p.y;
  }
  // The services object is local, so it is unregistered before it goes out of scope. The loop uses
  // EXPECT, which does not return early, so this line is reached even after a failed row.
  SetSnapServices(nullptr);
}

}  // namespace
}  // namespace korv::testing
