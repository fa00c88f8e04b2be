// Circle statements (with the direction each files), fillets, profiles and
// PLOT. Tangent forms are checked on the circle made: it touches what it
// must, on the side the signs say.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/geom/line_construct.h"
#include "common/profile/profile_area.h"
#include "design/exchange/dxf_importer.h"
#include "design/tests/macro/macro_fixture.h"

namespace korv::testing {
namespace {

// One macro and what it should leave: entity is the name to describe afterwards, and expect is
// either that description or the text of the error box. Failing cases leave entity empty because
// nothing is looked up.
struct CircleCase {
  const char* name;
  const char* lines;
  const char* entity;
  const char* expect;
};

// The sign of R gives the direction, so R-10 files radius 10 with dir -1, and R0 files dir 0. D
// moves a circle to the left of its travel: D2 takes a counterclockwise R10 in to 8, but a
// clockwise one out to 12.
TEST(MacroCircles, StatementsMakeCirclesWithTheirDirectionOrFail) {
  // Two points 8 apart with R5 put the centre sqrt(25 - 16) = 3 off the chord, on the left for a
  // positive R and on the right for a negative one. The fillet of LX and LY works alike: R5 lies
  // left of both lines at (-5, 5), R-5 right of both at (5, -5).
  const CircleCase cases[] = {
      {"counterclockwise", "C1=X0,Y0,R10", "C1", "CIRCLE 0.000 0.000 10.000 dir 1"},
      {"clockwise", "C2=X0,Y0,R-10", "C2", "CIRCLE 0.000 0.000 10.000 dir -1"},
      {"radius 0", "C2=X1,Y1,R0", "C2", "CIRCLE 1.000 1.000 0.000 dir 0"},
      {"in an origin", "O1=X10,Y0,A90\nC1=X5,Y0,R1,O1", "C1", "CIRCLE 10.000 5.000 1.000 dir 1"},
      {"polar", "C1=M10,A90,R-2", "C1", "CIRCLE 0.000 10.000 2.000 dir -1"},
      {"polar in an origin", "O1=X10,Y0,A90\nC1=M10,A0,R2,O1", "C1", "CIRCLE 10.000 10.000 2.000 dir 1"},
      {"about a point", "P1=X3,Y4\nC1=P1,R-5", "C1", "CIRCLE 3.000 4.000 5.000 dir -1"},
      {"concentric inwards", "C1=X0,Y0,R10\nC3=C1,D2", "C3", "CIRCLE 0.000 0.000 8.000 dir 1"},
      {"concentric of a clockwise circle", "C2=X0,Y0,R-10\nC4=C2,D2", "C4", "CIRCLE 0.000 0.000 12.000 dir -1"},
      {"concentric of a reversed reference", "C1=X0,Y0,R10\nC4=-C1,D2", "C4", "CIRCLE 0.000 0.000 12.000 dir -1"},
      {"concentric below radius 0", "C1=X0,Y0,R1\nC3=C1,D2", "", "Construction not possible in line 3 of macro"},
      {"about a point, touching near side", "P1=X20,Y0\nC1=X0,Y0,R5\nC2=P1,C1", "C2",
       "CIRCLE 20.000 0.000 15.000 dir -1"},
      {"about a point, touching far side", "P1=X20,Y0\nC1=X0,Y0,R5\nC2=P1,C1,I2", "C2",
       "CIRCLE 20.000 0.000 25.000 dir 1"},
      {"three points to the left", "P1=X0,Y0\nP2=X10,Y0\nP3=X5,Y5\nC5=P1,P2,P3", "C5",
       "CIRCLE 5.000 0.000 5.000 dir 1"},
      {"three points to the right", "P1=X0,Y0\nP2=X10,Y0\nP3=X5,Y-5\nC5=P1,P2,P3", "C5",
       "CIRCLE 5.000 0.000 5.000 dir -1"},
      {"three points on a line", "P1=X0,Y0\nP2=X10,Y0\nP3=X20,Y0\nC5=P1,P2,P3", "",
       "Construction not possible in line 5 of macro"},
      {"two points, centre to the left", "P1=X0,Y0\nP2=X8,Y0\nC1=P1,P2,R5", "C1", "CIRCLE 4.000 3.000 5.000 dir 1"},
      {"two points, centre to the right", "P1=X0,Y0\nP2=X8,Y0\nC1=P1,P2,R-5", "C1",
       "CIRCLE 4.000 -3.000 5.000 dir -1"},
      {"two points too far apart", "P1=X0,Y0\nP2=X20,Y0\nC1=P1,P2,R5", "", "Construction not possible in line 4 of macro"},
      {"fillet of two lines", "L1=LX,Y0\nL2=LY,X0\nC6=L1,L2,R5", "C6", "CIRCLE -5.000 5.000 5.000 dir 1"},
      {"fillet the other way round", "L1=LX,Y0\nL2=LY,X0\nC6=L1,L2,R-5", "C6", "CIRCLE 5.000 -5.000 5.000 dir -1"},
      {"fillet of parallel lines", "L1=LX,Y0\nL2=LX,Y7\nC6=L1,L2,R5", "", "No intersection in line 4 of macro"},
      {"point first, touching beyond the foot", "P1=X0,Y5\nL1=LX,Y0\nC1=P1,L1,R5", "C1",
       "CIRCLE 5.000 5.000 5.000 dir 1"},
      {"line first, touching before the foot", "P1=X0,Y5\nL1=LX,Y0\nC1=L1,P1,R5", "C1",
       "CIRCLE -5.000 5.000 5.000 dir 1"},
      {"undefined circle", "C3=C1,D2", "", "Undefined entity in line 2 of macro"},
      {"a circle replaces one of its name", "C1=X0,Y0,R1\nC1=X0,Y0,R2", "C1", "CIRCLE 0.000 0.000 2.000 dir 1"},
  };
  for (const CircleCase& c : cases) {
    // A fresh run for each case keeps entities and boxes of one macro out of the next.
    MacroRun run;
    const int result = run.Statements(CrLf(c.lines));
    const std::string expect = c.expect;
    // The words " of macro" tell the two kinds of expectation apart: they stand in the error texts
    // and in none of the descriptions.
    if (expect.find(" of macro") != std::string::npos) {
      EXPECT_EQ(result, 0) << c.name;
      EXPECT_EQ(run.LastBox(), expect) << c.name;
    } else {
      // The last box is printed with a mismatch, since it names the reason a macro stopped.
      EXPECT_EQ(result, 1) << c.name << ": " << run.LastBox();
      EXPECT_EQ(run.Describe(c.entity), expect) << c.name;
    }
  }
}

// Distance between two points, used below both for tangency and for comparing positions.
double Gap(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Circles tangent to circles and lines: touching (centre distance the sum
// or difference of the radii, or distance to the line the radius) and, for
// each case, on the side its signs select.
TEST(MacroCircles, TangentCirclesTouchOnTheChosenSide) {
  // Radius is given without its sign, because a statement such as R-2 uses the sign to choose
  // among solutions and still files radius 2.
  struct Case {
    const char* name;
    const char* lines;
    double radius;
    // Which side of the chosen centre the circle lies: a check on the centre.
    bool (*side)(const Point& centre);
  };
  // Swapping the operands or the sign of R picks another solution. In the first two cases the
  // point (20, 0) and the circle at the origin are symmetric about the x axis, so the two orders
  // give mirrored centres, one above and one below it. Cases whose side function returns true are
  // checked for tangency and radius alone.
  const Case cases[] = {
      {"point and circle, point first", "P1=X20,Y0\nC1=X0,Y0,R5\nC9=P1,C1,R8", 8,
       [](const Point& c) { return c.y > 0; }},
      {"point and circle, circle first", "P1=X20,Y0\nC1=X0,Y0,R5\nC9=C1,P1,R8", 8,
       [](const Point& c) { return c.y < 0; }},
      {"line and circle crossing", "L1=LX,Y0\nC1=X0,Y0,R5\nC9=L1,C1,R2", 2,
       [](const Point& c) { return c.x > 0; }},
      {"line and circle crossing, other sign", "L1=LX,Y0\nC1=X0,Y0,R5\nC9=L1,C1,R-2", 2,
       [](const Point& c) { return c.x < 0; }},
      {"circle and line crossing", "L1=LX,Y0\nC1=X0,Y0,R5\nC9=C1,L1,R2", 2,
       [](const Point& c) { return c.x < 0 && c.y > 0; }},
      {"line missing the circle", "L1=LX,Y0\nC1=X0,Y20,R5\nC9=L1,C1,R10", 10,
       [](const Point& c) { return c.y > 0; }},
      {"two crossing circles", "C1=X0,Y0,R10\nC2=X12,Y0,R10\nC9=C1,C2,R3", 3,
       [](const Point&) { return true; }},
      {"two circles apart", "C1=X0,Y0,R5\nC2=X30,Y0,R5\nC9=C1,C2,R20", 20,
       [](const Point& c) { return c.y < 0; }},
      {"two circles apart, negative radius", "C1=X0,Y0,R5\nC2=X30,Y0,R5\nC9=C1,C2,R-20", 20,
       [](const Point& c) { return c.y > 0; }},
      {"one circle inside the other", "C1=X0,Y0,R20\nC2=X10,Y0,R3\nC9=C1,C2,R4", 4,
       [](const Point&) { return true; }},
  };
  for (const Case& c : cases) {
    MacroRun run;
    // ASSERT ends the whole test, not just this case, as the lines below read the circle that the
    // macro should have filed.
    ASSERT_EQ(run.Statements(CrLf(c.lines)), 1) << c.name << ": " << run.LastBox();
    // The tested circle is C9 in all cases, which keeps it clear of the numbers 1 and 2 that the
    // loop below looks up as its partners.
    const MacroCircleHolder* made = run.macro->Tables().circles.Find(9);
    ASSERT_NE(made, nullptr) << c.name;
    const CircleData& m = made->element->circle;
    EXPECT_NEAR(m.radius, c.radius, 1e-6) << c.name;
    // Tangency alone would also accept the mirrored solutions; this check pins the one that the
    // signs and the order select.
    EXPECT_TRUE(c.side(m.centre)) << c.name << " centre " << m.centre.x << " " << m.centre.y;
    // Touches every circle and line of the statement.
    for (int n = 1; n <= 2; ++n) {
      // Numbers the statement did not define come back as null and are skipped, so one loop serves
      // point, line and circle partners.
      if (const MacroCircleHolder* other = run.macro->Tables().circles.Find(n)) {
        const CircleData& o = other->element->circle;
        const double d = Gap(m.centre, o.centre);
        // Circles touch from outside at the sum of the radii and from inside at their difference,
        // and the smaller miss counts. For radii 5 and 20, a centre at (15, -20) is 25 from the
        // origin, which is 5 + 20, so the outside term is 0.
        const double touch = std::min(std::fabs(d - (o.radius + m.radius)), std::fabs(d - std::fabs(o.radius - m.radius)));
        EXPECT_NEAR(touch, 0.0, 1e-6) << c.name << " circle " << n;
      }
      if (const MacroElementHolder* line = run.macro->Tables().lines.Find(n)) {
        // The sign of LineSide tells the side of the line, which does not matter for touching, so
        // its size is compared with the radius.
        EXPECT_NEAR(std::fabs(LineSide(m.centre, line->element->line)), m.radius, 1e-6) << c.name;
      }
      if (const MacroElementHolder* point = run.macro->Tables().points.Find(n)) {
        // A point has no radius of its own: the circle must pass through it.
        EXPECT_NEAR(Gap(point->element->point.position, m.centre), m.radius, 1e-6) << c.name;
      }
    }
  }
}

Point Pt(double x, double y) { return {x, y}; }

// A 10 by 10 square walked counterclockwise from point 1 at the origin.
const char kSquare[] =
    "P1=X0,Y0\nP2=X10,Y10\nL1=LX,Y0\nL2=LY,X10\nL3=-LX,Y10\nL4=-LY,X0\n";

// A list runs from its first point along the items to its last point. Ending where it began closes
// the profile and leaves flags 1, ending elsewhere leaves flags 3, and an empty list leaves 0.
TEST(MacroProfiles, ListsBuildClosedAndOpenProfiles) {
  {
    MacroRun run;
    ASSERT_EQ(run.Statements(CrLf(std::string(kSquare) + "PF1=P1,L1,L2,L3,L4,P1")), 1) << run.LastBox();
    // The count is of the four lines; the two mentions of P1 fix the start and the end but add no
    // elements.
    EXPECT_EQ(run.Describe("PF1"), "PROFILE count 4 flags 1");
    const Element* profile = run.macro->Tables().profiles.Find(1)->element;
    // The area is worked out anew here and compared with the stored one on the next line, so both
    // must be 10 * 10.
    EXPECT_NEAR(GetProfileArea(profile), 100.0, 1e-9);
    EXPECT_NEAR(profile->profile.area, 100.0, 1e-9);
  }
  {
    MacroRun run;
    // P2 at (10, 10) lies on L2, so the open profile runs along L1 to the corner (10, 0) and then
    // up L2 to P2.
    ASSERT_EQ(run.Statements(CrLf(std::string(kSquare) + "PF1=P1,L1,L2,P2")), 1) << run.LastBox();
    EXPECT_EQ(run.Describe("PF1"), "PROFILE count 2 flags 3");
    const Element* last = run.macro->Tables().profiles.Find(1)->element->profile.last;
    // Elements hold where they end, so the end of an open profile is the destination of its last
    // element.
    EXPECT_NEAR(Gap(last->pfElem.destination, Pt(10, 10)), 0.0, 1e-9);
  }
  {
    // A fillet radius between two lines rounds that corner and is filed as
    // circle 0.
    MacroRun run;
    // R2 rounds the corner (10, 0). The centre lies 2 inside both lines, at (8, 2), and the arc
    // runs counterclockwise like the square.
    ASSERT_EQ(run.Statements(CrLf(std::string(kSquare) + "PF1=P1,L1,R2,L2,L3,L4,P1")), 1) << run.LastBox();
    // Four lines and the fillet arc make five elements.
    EXPECT_EQ(run.Describe("PF1"), "PROFILE count 5 flags 1");
    // (The profile may hide the geometry under it, as the user's option says.)
    EXPECT_EQ(run.Describe("C0").rfind("CIRCLE 8.000 2.000 2.000 dir 1", 0), 0u) << run.Describe("C0");
    const Element* profile = run.macro->Tables().profiles.Find(1)->element;
    // Rounding removes the 2 by 2 corner square and gives back a quarter circle of radius 2: 100 -
    // 4 + pi, about 99.14.
    EXPECT_NEAR(GetProfileArea(profile), 100.0 - 4.0 + 3.141592654, 1e-6);
  }
  {
    // An empty list files an empty profile.
    MacroRun run;
    ASSERT_EQ(run.Statements(CrLf("PF4")), 1);
    EXPECT_EQ(run.Describe("PF4"), "PROFILE count 0 flags 0");
  }
}

TEST(MacroProfiles, CirclesRunTheWayTheirReferenceSays) {
  // A slot: two lines joined by half circles at each end.
  const std::string slot =
      "P1=X0,Y-5\nL1=LX,Y-5\nC1=X10,Y0,R5\nL2=-LX,Y5\nC2=X0,Y0,R5\n";
  MacroRun run;
  // The walk goes from (0, -5) along L1 to (10, -5), round C1 to (10, 5), back along L2 to (0, 5)
  // and round C2 to the start. The lines are tangent to both circles, so each change of element
  // happens at a touching point.
  ASSERT_EQ(run.Statements(CrLf(slot + "PF1=P1,L1,C1,L2,C2,P1")), 1) << run.LastBox();
  const Element* profile = run.macro->Tables().profiles.Find(1)->element;
  EXPECT_EQ(profile->profile.count, 4);
  // The 10 by 10 middle and two half circles of radius 5 give 100 + 78.54. An arc run the other
  // way would bend into the slot through (5, 0) or (-5, 0) and change the sum.
  EXPECT_NEAR(GetProfileArea(profile), 10.0 * 10.0 + 3.141592654 * 25.0, 1e-4);
  for (const Element* e = profile->profile.first; e != nullptr; e = e->next) {
    // The base element tells arcs from lines; the direction is checked for the arcs alone.
    if (e->pfElem.base->kind == kCircleKind) {
      EXPECT_EQ(e->pfElem.direction, 1);
    }
  }
}

TEST(MacroProfiles, AFailingListLeavesNoProfile) {
  const struct {
    const char* name;
    const char* list;
    const char* box;
  } cases[] = {
      {"a point inside the list", "PF2=P1,L1,P2,L2", "Syntax error in line 8 of macro"},
      {"an undefined line", "PF2=P1,L1,L9,P1", "Undefined entity in line 8 of macro"},
      {"parallel lines", "PF2=P1,L1,L3,P1", "No intersection in line 8 of macro"},
      {"a fillet of parallel lines", "PF2=P1,L1,R2,L3,P1", "No intersection in line 8 of macro"},
      {"anything but items", "PF2=P1,L1,X2", "Syntax error in line 8 of macro"},
      {"a line never ended", "PF2=P1,L1", "Construction not possible in line 8 of macro"},
      {"lines never closed", "PF2=P1,L1,L2,L3,L4", "Construction not possible in line 8 of macro"},
      {"lines without points", "PF2=L1,L2,L3,L4", "Construction not possible in line 8 of macro"},
      {"a point alone", "PF2=P1", "Construction not possible in line 8 of macro"},
      {"a radius alone", "PF2=R2", "Construction not possible in line 8 of macro"},
  };
  for (const auto& c : cases) {
    MacroRun run;
    EXPECT_EQ(run.Statements(CrLf(std::string(kSquare) + c.list)), 0) << c.name;
    EXPECT_EQ(run.LastBox(), c.box) << c.name;
    // Looking through the design itself, not the name table, shows that no half-built profile is
    // left linked in it.
    EXPECT_EQ(run.CountKind(kProfileKind), 0) << c.name;
    // What the earlier statements made stays: the failure takes back the list, not the four lines
    // of the square.
    EXPECT_EQ(run.CountKind(kLineKind), 4) << c.name;
  }
}

// A list of one circle is the whole circle, closed; it starts where the
// circle comes nearest the list's first point, else at its rightmost point,
// and runs the way its reference says. A circle that no point or line
// closes among other items makes no profile.
TEST(MacroProfiles, AListOfOneCircleIsTheWholeCircle) {
  const double pi = 3.141592654;
  const struct {
    const char* name;
    const char* list;
    Point start;
    int direction;
  } cases[] = {
      {"a circle", "PF1=C1", {70, 50}, 1},
      {"a circle reversed", "PF1=-C1", {70, 50}, -1},
      {"a circle from a point", "PF1=P1,C1", {50, 30}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MacroRun run;
    // P1 lies straight below the centre, so the nearest point of the circle is (50, 30). Without a
    // point the start is the rightmost one, (70, 50).
    ASSERT_EQ(run.Statements(CrLf(std::string("P1=X50,Y0\nC1=X50,Y50,R20\n") + c.list)), 1) << run.LastBox();
    EXPECT_EQ(run.Describe("PF1"), "PROFILE count 1 flags 1");
    const Element* profile = run.macro->Tables().profiles.Find(1)->element;
    const ProfileData& p = profile->profile;
    EXPECT_NEAR(Gap(p.startPoint, c.start), 0.0, 1e-9);
    // The single element goes all the way round, so it ends where the profile starts.
    EXPECT_NEAR(Gap(p.first->pfElem.destination, c.start), 0.0, 1e-9);
    EXPECT_EQ(p.first->pfElem.direction, c.direction);
    // The size alone is compared, since the reversed circle runs clockwise and the sign of an area
    // may follow the direction. The value is pi * 20 * 20, about 1256.64.
    EXPECT_NEAR(std::fabs(p.area), pi * 400.0, 1e-3);
    EXPECT_NEAR(p.perimeter, 2 * pi * 20.0, 1e-3);
    // Zoom All takes in the circle, not the origin.
    EXPECT_NEAR(Gap(p.lowerLeft, Pt(30, 30)), 0.0, 1e-9);
    // The box is the centre plus and minus the radius, 50 - 20 = 30 and 50 + 20 = 70 on both axes.
    EXPECT_NEAR(Gap(p.upperRight, Pt(70, 70)), 0.0, 1e-9);
  }
  // These circles do cross, as their centres are 20 apart and the radii are 20 and 10. The list
  // still fails, because nothing in it says where to start and end.
  MacroRun two;
  EXPECT_EQ(two.Statements(CrLf("C1=X50,Y50,R20\nC2=X70,Y50,R10\nPF1=C1,C2")), 0);
  EXPECT_EQ(two.LastBox(), "Construction not possible in line 4 of macro");
  EXPECT_EQ(two.CountKind(kProfileKind), 0);
  MacroRun none;
  EXPECT_EQ(none.Statements(CrLf("C1=X50,Y50,R0\nPF1=C1")), 0);
  EXPECT_EQ(none.LastBox(), "Construction not possible in line 3 of macro");
}

// File/Export writes the circle's profile as the circle it is.
TEST(MacroProfiles, AOneCircleProfileExportsAsACircle) {
  MacroRun run;
  ASSERT_EQ(run.Statements(CrLf("C1=X50,Y50,R20\nPF1=C1")), 1) << run.LastBox();
  TempDir dir;
  TextFile file;
  ASSERT_EQ(OpenTextFileHost(file, dir.path() / "circle.dxf", kOpenCreate), FileCause::None);
  DxfImporter writer(&file, nullptr);
  ASSERT_EQ(writer.ExportDxf(run.design), 1);
  CloseTextFile(file);
  // The design holds both C1 and the profile over it, yet one CIRCLE is expected. Groups 10, 20
  // and 30 carry the centre and 40 the radius; CrLf also adds the line end after EOF.
  EXPECT_EQ(ReadFileBytes(dir.path() / "circle.dxf"),
            CrLf("0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n50.000000\n20\n50.000000\n30\n0.000000\n"
                 "40\n20.000000\n0\nENDSEC\n0\nEOF"));
}

TEST(MacroPlot, OffHidesOnShowsAndProfilesAreShownByName) {
  MacroRun run;
  // P9 and PF1 are made with plotting off and P8 after it is on again. PLOTPF1 needs no blank, as
  // the lexer removes blanks before it splits a line.
  ASSERT_EQ(run.Statements(CrLf(std::string(kSquare) +
                                "PLOT OFF\nP9=X1,Y1\nPF1=P1,L1,L2,L3,L4,P1\nPLOT ON\nP8=X2,Y2\nPLOTPF1")),
            1)
      << run.LastBox();
  EXPECT_EQ(run.Describe("P9"), "POINT 1.000 1.000 hidden");
  EXPECT_EQ(run.Describe("P8"), "POINT 2.000 2.000");
  // No " hidden" at the end: PF1 was made with plotting off, and naming it in the last statement
  // is what shows it.
  EXPECT_EQ(run.Describe("PF1"), "PROFILE count 4 flags 1");
  // The flag outlives the run and holds the state set by PLOT ON.
  EXPECT_EQ(run.macro->PlotFlag(), 1);

  // A PLOT that names nothing, something other than a profile, or two states at once is a syntax
  // error; a profile that was not filed is an undefined entity.
  const struct {
    const char* lines;
    const char* box;
  } errors[] = {
      {"PLOT", "Syntax error in line 2 of macro"},
      {"PLOT X1", "Syntax error in line 2 of macro"},
      {"PLOT,ON,OFF", "Syntax error in line 2 of macro"},
      {"PLOT PF3", "Undefined entity in line 2 of macro"},
  };
  for (const auto& e : errors) {
    MacroRun failing;
    EXPECT_EQ(failing.Statements(CrLf(e.lines)), 0) << e.lines;
    EXPECT_EQ(failing.LastBox(), e.box) << e.lines;
  }
}

}  // namespace
}  // namespace korv::testing
