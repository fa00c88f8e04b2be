/*
 * Tests how a click, or typed coordinates, become a point. ActivePointCommand takes the point by
 * reference and a snap mode, and answers 1 with the point replaced or kept, or 0 when there is
 * none yet. RecordingSnapServices stands in for the user interface: its fields supply the
 * tolerance, the running command and the typed answers, and it records errors, prompts, beeps and
 * started commands. Picks that need two clicks, and the coordinate entry modes, live in Snaps()
 * between calls, so tests set or clear that state before relying on it.
 */
#include "common/frame/pick/snap.h"

#include <gtest/gtest.h>

#include "common/model/active_point.h"
#include "common/program/scoped_install.h"
#include "common/resource_ids/message_ids.h"
#include "common/tests/frame/frame_fixtures.h"

namespace korv::testing {
namespace {

// Member order matters: services is built before it is installed and is destroyed after installed,
// so the installed pointer does not outlive its object.
class SnapTest : public ::testing::Test {
 protected:
  FrameDoc doc;
  RecordingSnapServices services;
  ScopedInstall<SnapServices*> installed{&SetSnapServices, &services};
};

struct SnapCase {
  const char* name;
  int mode;
  Point click;
  int expected;     // ActivePointCommand's answer
  Point result;     // the point when the answer is 1
  int error;        // the error shown, 0 for none
};

// Errors and any half-finished intersect pick are cleared before each row, so rows do not depend
// on each other. The beep count is left running, which lets a caller check the total for a whole
// table.
void RunCases(FrameDoc& doc, RecordingSnapServices& services, const std::vector<SnapCase>& cases) {
  for (const SnapCase& c : cases) {
    services.errors.clear();
    Snaps().intersect = IntersectPickState{};
    // The command overwrites its point, so it works on a copy of the click.
    Point p = c.click;
    EXPECT_EQ(ActivePointCommand(doc.design, p, c.mode), c.expected) << c.name;
    if (c.expected == 1) {

      EXPECT_TRUE(Near(p, c.result, 1e-4)) << c.name << ": " << p.x << ", " << p.y;

    }
    EXPECT_EQ(services.errors.empty() ? 0 : services.errors.back(), c.error) << c.name;
  }
}

TEST_F(SnapTest, SearchFindsOriginEndsCrossingsCentresAndQuadrants) {
  doc.Line(0.4, 0.3, 50, 0.3);        // starts right by the origin
  doc.Line(100, 0, 100, 100);          // two lines crossing at (100, 50)
  doc.Line(50, 50, 150, 50);
  doc.Circle(300, 300, 20);
  doc.PointAt(400, 400);
  doc.HoleSet({{500, 500}});
  services.tolerance = 1.0;
  // The first click is 0.14 from the line's end and 0.64 from the origin, yet the origin is taken,
  // so nearness does not decide between them. (100, 80) lies on a line but 20 from its end and 30
  // from the crossing, and the click at 45 degrees on the circle is about 15 from the nearest
  // quadrants; being on an element is not enough when no special point is within the tolerance of
  // 1.
  RunCases(doc, services,
           {
               {"the origin wins over a nearer end", 50, {0.5, 0.4}, 1, {0, 0}, 0},
               {"end of a line", 50, {49.6, 0.5}, 1, {50, 0.3}, 0},
               {"crossing within reach", 50, {100.5, 50.5}, 1, {100, 50}, 0},
               {"on one line only, far from its crossing", 50, {100, 80}, 0, {}, kErrorNoPoint},
               {"circle centre", 50, {300.5, 299.5}, 1, {300, 300}, 0},
               {"top of a circle within reach", 50, {300.5, 320.2}, 1, {300, 320}, 0},
               {"on the circle, quadrant out of reach", 50, {300 + 14.142, 300 + 14.142}, 0, {}, kErrorNoPoint},
               {"a point", 50, {400.8, 399.2}, 1, {400, 400}, 0},
               {"a hole", 50, {500.5, 500.5}, 1, {500, 500}, 0},
               {"nothing", 50, {700, 700}, 0, {}, kErrorNoPoint},
           });
}

// The document has no elements, so the answer (70, 70) can come only from the marker.
TEST_F(SnapTest, SearchTakesTheActivePoint) {
  DrawActivePointMarker(*doc.design.marker, nullptr, {70, 70});
  Point p{70.5, 69.5};
  EXPECT_EQ(ActivePointCommand(doc.design, p, kSnapSearch), 1);
  EXPECT_TRUE(Near(p, {70, 70}));
}

TEST_F(SnapTest, ModeHandlersAndTheirErrors) {
  doc.Line(0, 0, 100, 0);
  doc.Arc(200, 0, 10, 0, 90);
  doc.Circle(400, 0, 10);
  doc.Circle(0, 50, 10);  // centred on x = 0, so a click at x = r/sqrt(2) is exactly at 45 degrees
  services.tolerance = 1.0;
  // k is about 7.071, the x and y offset of the point at 45 degrees on a circle of radius 10.
  const double k = 10 / std::sqrt(2.0);
  // The table also fixes the ties. The middle of the arc is equally far from both ends, and the
  // start (210, 0) is taken; at 45 degrees the top quadrant wins over the right one. Bisect
  // ignores where along the element the click falls: x = 20 on a segment from 0 to 100 still gives
  // 50. An unknown mode answers 0 without an error.
  RunCases(doc, services,
           {
               {"centre of a circle", kSnapCentre, {410.5, 0}, 1, {400, 0}, 0},
               {"centre: no circle", kSnapCentre, {50, 0}, 0, {}, kErrorNoCircle},
               {"bisect a segment", kSnapBisect, {20, 0.5}, 1, {50, 0}, 0},
               {"bisect an arc", kSnapBisect, {210, 0.3}, 1, {200 + k, k}, 0},
               {"bisect: nothing", kSnapBisect, {20, 30}, 0, {}, kErrorNoPoint},
               {"nearer end of a segment", kSnapEndpoint, {70, 0.5}, 1, {100, 0}, 0},
               {"nearer end of an arc", kSnapEndpoint, {200 + k, k}, 0 + 1, {210, 0}, 0},
               {"endpoint: nothing", kSnapEndpoint, {20, 30}, 0, {}, kErrorNoPoint},
               {"quadrant at 45 degrees goes to the top", kSnapQuadrant, {k, 50 + k}, 1, {0, 60}, 0},
               {"quadrant at the left", kSnapQuadrant, {390.2, 1}, 1, {390, 0}, 0},
               {"quadrant at the bottom", kSnapQuadrant, {401, -9.8}, 1, {400, -10}, 0},
               {"quadrant: no circle", kSnapQuadrant, {20, 0}, 0, {}, kErrorNoCircle},
               {"freehand keeps the raw point", kSnapFreehand, {12.3, 45.6}, 1, {12.3, 45.6}, 0},
               {"pick element keeps the raw point", kSnapPickElement, {1, 2}, 1, {1, 2}, 0},
               {"unknown mode", 999, {1, 2}, 0, {}, 0},
           });
  // The count covers the whole table, so the other rows, failed ones included, made no beep.
  EXPECT_EQ(services.beeps, 1) << "freehand beeps";
}

TEST_F(SnapTest, IntersectPicksTwoElements) {
  Element* a = doc.Line(0, 0, 100, 0);
  doc.Line(50, -50, 50, 50);
  doc.Line(0, 10, 100, 10);  // parallel to the first
  (void)a;
  services.tolerance = 1.0;
  struct Case {
    const char* name;
    Point first;
    Point second;
    int expected;
    Point result;
    int error;
  };
  const Case cases[] = {
      {"crossing", {20, 0.2}, {50.3, 30}, 1, {50, 0}, 0},
      {"the same line twice", {20, 0.2}, {70, -0.2}, 0, {}, kErrorAlreadyPicked},
      {"parallel lines", {20, 0.2}, {70, 10.2}, 0, {}, kErrorNoIntersection},
      {"second pick on nothing", {20, 0.2}, {70, 70}, 0, {}, kErrorNoElement},
  };
  for (const Case& c : cases) {
    services.errors.clear();
    services.prompts.clear();
    Point p = c.first;
    // A good first pick also answers 0, because there is no point yet; only the prompt and
    // firstPicked tell it from a failure.
    EXPECT_EQ(ActivePointCommand(doc.design, p, kSnapIntersect), 0) << c.name;
    EXPECT_EQ(services.prompts, std::vector<int>{kPromptSecondIntersect}) << c.name;
    EXPECT_EQ(Snaps().intersect.firstPicked, 1) << c.name;
    p = c.second;
    EXPECT_EQ(ActivePointCommand(doc.design, p, kSnapIntersect), c.expected) << c.name;
    if (c.expected == 1) {

      EXPECT_TRUE(Near(p, c.result)) << c.name;

    }
    EXPECT_EQ(services.errors.empty() ? 0 : services.errors.back(), c.error) << c.name;
    EXPECT_EQ(Snaps().intersect.firstPicked, 0) << c.name << ": every outcome but the first pick clears it";
  }
  // A first pick that meets nothing must not count as made, or the next click would be taken as
  // the second.
  Point p{300, 300};
  EXPECT_EQ(ActivePointCommand(doc.design, p, kSnapIntersect), 0);
  EXPECT_EQ(services.errors.back(), kErrorNoElement);
  EXPECT_EQ(Snaps().intersect.firstPicked, 0);
}

TEST_F(SnapTest, SearchOnAProfileElementTakesItsOwnSpan) {
  // An L-shaped profile, open or closed, walked either way, crossed by a
  // line: the first element of an open profile runs from the profile's
  // start, not from where its last element ends.
  services.tolerance = 1.0;
  struct Case {
    const char* name;
    std::vector<Point> corners;
    bool open;
  };
  const Case cases[] = {
      {"open, first element along x", {{10, 10}, {100, 10}, {100, 60}}, true},
      {"open, walked the other way", {{100, 60}, {100, 10}, {10, 10}}, true},
      {"closed", {{10, 10}, {100, 10}, {100, 60}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own document, so profiles and lines from earlier rows cannot be picked.
    FrameDoc fresh;
    const std::size_t n = c.corners.size();
    // Three corners make two edges when open and three when closed; the modulo below leads the
    // closing edge back to the first corner.
    const std::size_t edges = c.open ? n - 1 : n;
    std::vector<Element*> lines;
    for (std::size_t i = 0; i < edges; ++i) {
      const Point& a = c.corners[i];
      const Point& b = c.corners[(i + 1) % n];
      lines.push_back(fresh.Line(a.x, a.y, b.x, b.y));
      lines.back()->hidden = 1;
    }
    // The profile lies above its lines, so the search meets it first.
    Element* profile = CreateProfile(fresh.design);
    for (std::size_t i = 0; i < edges; ++i) {
      AddProfileElement(fresh.design, profile, lines[i], c.corners[i], c.corners[(i + 1) % n], kProfileElemKind, 0);
    }
    profile->profile.flags = c.open ? kProfileComplete | kProfileOpen : kProfileComplete;
    UpdateProfileBox(profile);
    // This line meets the leg y = 10 at (50, 10). If the first open row took its first element
    // from the last one's end, (100, 60), that element would stand upright at x = 100 and miss the
    // crossing. In the second row the same leg is the profile's last element. The closing edge of
    // the third row passes x = 50 at about y = 32, above this line's end at 30, so it adds no
    // crossing.
    fresh.Line(50, -40, 50, 30);
    RunCases(fresh, services, {{"crossing of the first element", 50, {50.3, 10.3}, 1, {50, 10}, 0}});
  }
}

TEST_F(SnapTest, RawCommandsAndKeyboardEntry) {
  // The line's end at (100, 0) is about 0.71 from the click used below, so there is a point nearby
  // to snap to, and an unchanged click shows that these commands skip the snapping.
  doc.Line(0, 0, 100, 0);
  for (int command : {0, 110, 450, 500, 550, 835, 1700, 2700, 7050, 7450, 7590, 7600, 7650, 13100, 13150, 13200,
                      14050, 15050, 15060, 15070, 15150}) {
    services.command = command;
    Point p{99.5, 0.5};
    EXPECT_EQ(ActivePointCommand(doc.design, p, kSnapSearch), 1) << command;
    EXPECT_TRUE(Near(p, {99.5, 0.5})) << command << " keeps the raw position";
  }
  services.command = 3150;
  services.step = 2;
  // For this command the answer depends on its step, so the command number alone does not settle
  // it.
  EXPECT_TRUE(CommandTakesRawPoint(3150, 2));
  EXPECT_FALSE(CommandTakesRawPoint(3150, 1));

  DrawActivePointMarker(*doc.design.marker, nullptr, {10, 20});
  struct Case {
    int command;
    bool relative;
    Point expected;
  };
  // The single typed value 7 goes to y for 5100 and to x for 5150. Relative adds the marker's
  // coordinate on that axis, 20 + 7 = 27 or 10 + 7 = 17, while the other axis stays 0 in both
  // modes. The click at (55, 55) plays no part.
  const Case cases[] = {
      {5100, false, {0, 7}}, {5100, true, {0, 27}}, {5150, false, {7, 0}}, {5150, true, {17, 0}}};
  services.step = 0;
  services.dimensionValue = 7;
  for (const Case& c : cases) {
    services.command = c.command;
    services.dimensionRelative = c.relative;
    Point p{55, 55};
    EXPECT_EQ(ActivePointCommand(doc.design, p, kSnapKeyboard), 1);
    EXPECT_TRUE(Near(p, c.expected)) << c.command << " " << c.relative;
  }
  services.command = 5050;
  Point typed{3, 4};
  // The service holds a pointer to the typed point, so that point must live through the call; a
  // null pointer plays the part of Cancel.
  services.coordinateAnswer = &typed;
  Point p{55, 55};
  EXPECT_EQ(ActivePointCommand(doc.design, p, kSnapKeyboard), 1);
  EXPECT_TRUE(Near(p, typed));
  services.coordinateAnswer = nullptr;
  EXPECT_EQ(ActivePointCommand(doc.design, p, kSnapKeyboard), 0) << "Cancel gives no point";
}

TEST_F(SnapTest, EnteredPointsForEachSystem) {
  DrawActivePointMarker(*doc.design.marker, nullptr, {10, 20});
  Element* reference = doc.Line(0, 0, 10, 10);  // 45 degrees
  struct Case {
    const char* name;
    int system;
    int field1;
    int field2;
    const Element* ref;
    double a;
    double b;
    int expected;
    Point result;
  };
  const double r2 = std::sqrt(2.0) / 2;
  // Relative fields start from the marker at (10, 20): a magnitude of 2 at 0 degrees gives (12,
  // 20). A relative angle is added to the reference line's 45 degrees, so length 1 at 0 ends at
  // (0.707, 0.707). With an x distance of 2 at 45 degrees, y is 2 * tan 45 = 2; at 90 degrees the
  // ray never reaches x = 2, so there is no point, and a y distance at 0 degrees fails for the
  // same reason.
  const Case cases[] = {
      {"XY absolute", kCoordXY, kField1Absolute, kField2Absolute, nullptr, 3, 4, 1, {3, 4}},
      {"XY relative", kCoordXY, kField1Relative, kField2Relative, nullptr, 3, 4, 1, {13, 24}},
      {"XY mixed", kCoordXY, kField1Absolute, kField2Relative, nullptr, 3, 4, 1, {3, 24}},
      {"Mag-angle absolute", kCoordMagAngle, kField1Absolute, kField2Absolute, nullptr, 2, 90, 1, {0, 2}},
      {"Mag-angle from the active point", kCoordMagAngle, kField1Relative, kField2Absolute, nullptr, 2, 0, 1,
       {12, 20}},
      {"Mag-angle relative to a line", kCoordMagAngle, kField1Absolute, kField2Relative, reference, 1, 0, 1,
       {r2, r2}},
      {"X dist-angle", kCoordXDistAngle, kField1Absolute, kField2Absolute, nullptr, 2, 45, 1, {2, 2}},
      {"Y dist-angle", kCoordYDistAngle, kField1Absolute, kField2Absolute, nullptr, 2, 45, 1, {2, 2}},
      {"X dist at 90 degrees has no point", kCoordXDistAngle, kField1Absolute, kField2Absolute, nullptr, 2, 90,
       0, {}},
      {"Y dist at 0 degrees has no point", kCoordYDistAngle, kField1Absolute, kField2Absolute, nullptr, 2, 0, 0,
       {}},
  };
  for (const Case& c : cases) {
    // Absolute or relative is read from the shared entry state, while the values and the system
    // are passed as arguments.
    Snaps().coord.field1 = c.field1;
    Snaps().coord.field2 = c.field2;
    Point p{-1, -1};
    EXPECT_EQ(ComputeEnteredPoint(doc.design, p, c.ref, c.a, c.b, c.system), c.expected) << c.name;
    if (c.expected == 1) {

      EXPECT_TRUE(Near(p, c.result, 1e-6)) << c.name << ": " << p.x << ", " << p.y;

    }
  }
  // The row with a relative angle had its line supplied, so no row had to start a pick for one.
  EXPECT_TRUE(services.commands.empty());
}

TEST_F(SnapTest, RelativeAngleWithoutLinePicksAReferenceLine) {
  DrawActivePointMarker(*doc.design.marker, nullptr, {10, 20});
  doc.Line(0, 0, 100, 100);
  // The typed values must be in the shared state too, because the later click on the line brings
  // only a position and the mode, and the point is finished from what is stored here.
  CoordinateEntryState& st = Snaps().coord;
  st.system = kCoordMagAngle;
  st.field1 = kField1Relative;
  st.field2 = kField2Relative;
  st.value1 = 2;
  st.value2 = 45;  // 45 degrees more than the line's 45
  Point p{};
  // Without a reference line the call gives no point but starts the mode that picks one.
  EXPECT_EQ(ComputeEnteredPoint(doc.design, p, nullptr, 2, 45, kCoordMagAngle), 0);
  EXPECT_EQ(services.commands, std::vector<int>{kSnapAngleReference});
  services.commands.clear();
  p = {50.3, 49.8};
  // The line lies at 45 degrees and the typed 45 is added to it, so the point is 2 straight up
  // from the marker: (10, 20) becomes (10, 22). Search mode is then started again.
  EXPECT_EQ(ActivePointCommand(doc.design, p, kSnapAngleReference), 1);
  EXPECT_TRUE(Near(p, {10, 22}, 1e-6)) << p.x << ", " << p.y;
  EXPECT_EQ(services.commands, std::vector<int>{kSnapSearch});
  p = {300, 300};
  EXPECT_EQ(ActivePointCommand(doc.design, p, kSnapAngleReference), 0);
  EXPECT_EQ(services.beeps, 1);
  EXPECT_TRUE(services.errors.empty()) << "a miss beeps without a message";
}

TEST(CoordinateLabelTest, LabelsFollowSystemAndModes) {
  struct Case {
    int system;
    int field1;
    int field2;
    const char* label1;
    const char* label2;
  };
  // The first label follows the system and the second is an angle in every system but XY; a
  // leading d marks a relative field, each field on its own, as in "M" beside "dA".
  const Case cases[] = {
      {kCoordXY, kField1Absolute, kField2Absolute, "X", "Y"},
      {kCoordXY, kField1Relative, kField2Relative, "dX", "dY"},
      {kCoordMagAngle, kField1Absolute, kField2Relative, "M", "dA"},
      {kCoordXDistAngle, kField1Relative, kField2Absolute, "dX", "A"},
      {kCoordYDistAngle, kField1Absolute, kField2Absolute, "Y", "A"},
  };
  for (const Case& c : cases) {
    // The labels are worked out from the state passed in, so a local one is enough and the shared
    // entry state is left alone.
    CoordinateEntryState st;
    st.system = c.system;
    st.field1 = c.field1;
    st.field2 = c.field2;
    EXPECT_STREQ(CoordinateFieldLabel(1, st), c.label1);
    EXPECT_STREQ(CoordinateFieldLabel(2, st), c.label2);
  }
}

}  // namespace
}  // namespace korv::testing
