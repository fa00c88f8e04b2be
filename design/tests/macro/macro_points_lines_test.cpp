// Point, line and origin statements, statement to element or error, and
// the grammar's errors.
#include <gtest/gtest.h>

#include <string>

#include "common/geom/line_construct.h"
#include "design/tests/macro/macro_fixture.h"

namespace korv::testing {
namespace {

struct StatementCase {
  const char* name;
  std::string lines;  // the statements, "\n" between them
  // Left empty in the rows that expect an error, since RunCases reads it only when the statements
  // should succeed.
  const char* entity;  // what to look at ("P2", "L1")
  const char* expect;  // its description, or the error box's text
};

// Each row gets its own MacroRun, so rows can reuse P1 or L1 without meeting an element left by
// the row before.
void RunCases(const std::vector<StatementCase>& cases) {
  for (const StatementCase& c : cases) {
    MacroRun run;
    const int result = run.Statements(CrLf(c.lines));
    const std::string expect = c.expect;
    // The expected text itself picks the branch: one holding " of macro" is an error box and wants
    // result 0, and the rest are descriptions and want 1. A new error row must therefore keep
    // these words, or it is checked as a success.
    if (expect.find(" of macro") != std::string::npos) {
      EXPECT_EQ(result, 0) << c.name;
      // The whole text is compared, so the kind of error and the line it names must both be right.
      EXPECT_EQ(run.LastBox(), expect) << c.name;
    } else {
      // The last box goes into the message, so a statement refused against expectation shows its
      // reason.
      EXPECT_EQ(result, 1) << c.name << ": " << run.LastBox();
      EXPECT_EQ(run.Describe(c.entity), expect) << c.name;
    }
  }
}

// Three rules decide the picked points. An origin turns, then shifts: X10,Y0 in X100,Y0,A90
// becomes 0,10 and then 100,10. A line meets a circle in its own direction, and the last crossing
// is the default: LX through R10 gives X 10, I2 gives -10, and -LX swaps them. Two circles give
// the point left of the way from the first centre to the second: 5, 8.660, with I2 giving the one
// on the right.
TEST(MacroPoints, StatementsMakePointsOrFail) {
  // The rows on names and sizes pin the limits from both sides. P2.7 is cut to P2, P99999 is
  // accepted and P100000 is not. X1000000 passes and X2000000 is refused. A value of 10^300 is
  // still a number and fails as a construction, while 10^300*10^300 overflows and fails as syntax.
  RunCases({
      {"coordinates", "P1=X10,Y20", "P1", "POINT 10.000 20.000"},
      {"coordinates as expressions", "P1=X(2*5),Y(40/2)", "P1", "POINT 10.000 20.000"},
      {"missing Y", "P1=X10", "", "Syntax error in line 2 of macro"},
      {"a slash ends the token", "P1=X10,Y40/2", "", "Syntax error in line 2 of macro"},
      {"Y before X", "P1=Y10,X1", "", "Syntax error in line 2 of macro"},
      {"extra argument", "P1=X10,Y20,Y3", "", "Syntax error in line 2 of macro"},
      {"in an origin", "O1=X100,Y0,A90\nP2=X10,Y0,O1", "P2", "POINT 100.000 10.000"},
      {"undefined origin", "P2=X10,Y0,O1", "", "Undefined entity in line 2 of macro"},
      {"polar", "P1=M10,A90", "P1", "POINT 0.000 10.000"},
      {"polar from a point", "O1=X100,Y0,A90\nP2=X10,Y0,O1\nP3=M10,A90,P2", "P3", "POINT 100.000 20.000"},
      {"two lines", "L1=LX,Y5\nL2=LY,X3\nP1=L1,L2", "P1", "POINT 3.000 5.000"},
      {"parallel lines", "L1=LX,Y5\nL2=LX,Y7\nP1=L1,L2", "", "Parallel lines in line 4 of macro"},
      {"line and circle: met last", "L1=LX,Y0\nC1=X0,Y0,R10\nP4=L1,C1", "P4", "POINT 10.000 0.000"},
      {"line and circle: I2 met first", "L1=LX,Y0\nC1=X0,Y0,R10\nP5=L1,C1,I2", "P5", "POINT -10.000 0.000"},
      {"reversed line: met last", "L1=-LX,Y0\nC1=X0,Y0,R10\nP4=L1,C1", "P4", "POINT -10.000 0.000"},
      {"line misses circle", "L1=LX,Y20\nC1=X0,Y0,R10\nP4=L1,C1", "", "No intersection in line 4 of macro"},
      {"I2 twice", "L1=LX,Y0\nC1=X0,Y0,R10\nP5=L1,C1,I2,I2", "", "Syntax error in line 4 of macro"},
      {"I2 where none belongs", "P5=X1,Y1,I2", "", "Syntax error in line 2 of macro"},
      {"centre", "C1=X3,Y4,R2\nP1=C1", "P1", "POINT 3.000 4.000"},
      {"two circles: left", "C1=X0,Y0,R10\nC2=X10,Y0,R10\nP1=C1,C2", "P1", "POINT 5.000 8.660"},
      {"two circles: I2 right", "C1=X0,Y0,R10\nC2=X10,Y0,R10\nP1=C1,C2,I2", "P1", "POINT 5.000 -8.660"},
      {"concentric", "C1=X0,Y0,R10\nC2=X0,Y0,R5\nP6=C1,C2", "", "Concentric circles in line 4 of macro"},
      {"circles apart", "C1=X0,Y0,R1\nC2=X10,Y0,R1\nP6=C1,C2", "", "No intersection in line 4 of macro"},
      {"minus on the name files under the number", "-P7=X1,Y1", "P7", "POINT 1.000 1.000"},
      {"name from an expression", "P(1+1)=X1,Y2", "P2", "POINT 1.000 2.000"},
      {"fractional name", "P2.7=X1,Y2", "P2", "POINT 1.000 2.000"},
      {"largest name", "P99999=X1,Y2", "P99999", "POINT 1.000 2.000"},
      {"name too large", "P100000=X1,Y2", "", "Undefined entity in line 2 of macro"},
      {"huge name", "P99999999999=X1,Y1", "", "Undefined entity in line 2 of macro"},
      {"name beyond any number", "P(10^300)=X1,Y1", "", "Undefined entity in line 2 of macro"},
      {"reference too large", "P1=X1,Y1\nP2=M1,A0,P100001", "", "Undefined entity in line 3 of macro"},
      {"undefined variable", "P1=X#1,Y1", "", "Undefined entity in line 2 of macro"},
      {"refused expression", "P1=X(1+),Y1", "", "Syntax error in line 2 of macro"},
      {"unrecognised I token", "P1=X1,IZ", "", "Unrecognised character in line 2 of macro"},
      {"brace error", "P1=X(1)*(2),Y1", "", "Braces error in line 2 of macro"},
      {"ignored keyword lines", "CLS,SET,X(((\nAXES\nP1=X1,Y1", "P1", "POINT 1.000 1.000"},
      {"a point replaces one of its name", "P1=X1,Y1\nP1=X2,Y2", "P1", "POINT 2.000 2.000"},
      {"hidden after PLOT OFF", "PLOT OFF\nP9=X1,Y1", "P9", "POINT 1.000 1.000 hidden"},
      // Geometry beyond any plate is refused at its line, however it came.
      {"a coordinate of 10^300", "P1=X(10^300),Y1", "", "Construction not possible in line 2 of macro"},
      {"a point two kilometres away", "P1=X2000000,Y0", "", "Construction not possible in line 2 of macro"},
      {"a million millimetres is in range", "P1=X1000000,Y0", "P1", "POINT 1000000.000 0.000"},
      {"an overflowing expression", "P1=X(10^300*10^300),Y0", "", "Syntax error in line 2 of macro"},
      {"a line to a point far away", "L1=X0,Y0,X0,Y(10^9)", "", "Construction not possible in line 2 of macro"},
  });
}

// The lengths in the expected lines follow from the form. An axis line runs from -100 to 100, and
// a line given by point and angle is 100 long, so A90 from 1,1 ends at 1,101. An angle to a line
// adds to that line's direction: A90 on LY makes 180 degrees and ends at -99,1.
TEST(MacroLines, StatementsMakeLinesOrFail) {
  // D10 is measured to the left of the reference's direction. L1 runs towards +X, so its parallel
  // lies at Y 10; -L1 runs the other way, so its left is below, at Y -10, and the new line keeps
  // the reversed direction.
  RunCases({
      {"two points", "P1=X0,Y0\nP2=X10,Y0\nL1=P1,P2", "L1", "LINE 0.000 0.000 10.000 0.000"},
      {"coincident points", "P1=X0,Y0\nL5=P1,P1", "", "Construction not possible in line 3 of macro"},
      {"undefined point", "P1=X0,Y0\nL5=P1,P2", "", "Undefined entity in line 3 of macro"},
      {"coordinates", "L1=X1,Y2,X3,Y4", "L1", "LINE 1.000 2.000 3.000 4.000"},
      {"X axis", "L1=LX,Y5", "L1", "LINE -100.000 5.000 100.000 5.000"},
      {"X axis reversed", "L1=-LX,Y5", "L1", "LINE 100.000 5.000 -100.000 5.000"},
      {"Y axis", "L1=LY,X3", "L1", "LINE 3.000 -100.000 3.000 100.000"},
      {"Y axis reversed", "L1=-LY,X3", "L1", "LINE 3.000 100.000 3.000 -100.000"},
      {"parallel to the left", "L1=LX,Y0\nL2=L1,D10", "L2", "LINE -100.000 10.000 100.000 10.000"},
      {"parallel of the reversed reference", "L1=LX,Y0\nL3=-L1,D10", "L3", "LINE 100.000 -10.000 -100.000 -10.000"},
      {"point and angle", "P1=X1,Y1\nL1=P1,A90", "L1", "LINE 1.000 1.000 1.000 101.000"},
      {"angle to a line", "L2=LY,X0\nP1=X1,Y1\nL1=P1,A90,L2", "L1", "LINE 1.000 1.000 -99.000 1.000"},
      {"coordinates and angle", "L1=X1,Y1,A0", "L1", "LINE 1.000 1.000 101.000 1.000"},
      {"in an origin", "O1=X10,Y0,A90\nL1=X0,Y0,A0,O1", "L1", "LINE 10.000 0.000 10.000 100.000"},
      {"a line replaces one of its name", "L5=LX,Y0\nL5=LX,Y1", "L5", "LINE -100.000 1.000 100.000 1.000"},
      {"undefined line", "L2=L1,D10", "", "Undefined entity in line 2 of macro"},
      {"wrong kind of reference", "P1=X1,Y1\nL2=P1,D10", "", "Syntax error in line 3 of macro"},
      {"origin", "O3=X1,Y2,A30\nP1=X0,Y0,O3", "P1", "POINT 1.000 2.000"},
      {"origin lacking its angle", "O3=X1,Y2", "", "Syntax error in line 2 of macro"},
  });
}

// Tangent lines are checked on the geometry made: the line touches the
// circle, and the circle lies on the side its direction says (a line runs
// the same way as the circle at the touching point: a counterclockwise
// circle lies to its left).
struct TangentCase {
  const char* name;
  // The line under test must be L1, because the loop looks up line number 1.
  const char* lines;
  // A tangent to two circles touches both, so such statements stand in two rows, one for each
  // circle.
  int circle;     // the circle it must touch
  // Multiplied by the radius, this gives the signed distance expected from the line to the centre.
  double side;    // +1: circle left of the line, -1: right
};

// Two circles of the same direction lie on the same side of the line, which makes the outer
// tangent. With R5 and R-8 they lie on opposite sides, so the line passes between them.
TEST(MacroLines, TangentsTouchOnTheSideTheDirectionsSay) {
  // A minus on the reference turns the circle's direction just as a negative radius does: -C1 with
  // R10 and C1 with R-10 both expect side -1.
  const TangentCase cases[] = {
      {"point to counterclockwise circle", "P1=X0,Y0\nC1=X20,Y0,R10\nL1=P1,C1", 1, 1},
      {"point to reversed reference", "P1=X0,Y0\nC1=X20,Y0,R10\nL1=P1,-C1", 1, -1},
      {"point to clockwise circle", "P1=X0,Y0\nC1=X20,Y0,R-10\nL1=P1,C1", 1, -1},
      {"circle to point", "P1=X0,Y0\nC1=X20,Y0,R10\nL1=C1,P1", 1, 1},
      {"circle to point, clockwise", "P1=X0,Y0\nC1=X20,Y0,R-10\nL1=C1,P1", 1, -1},
      {"circle at an angle", "C1=X5,Y5,R3\nL1=C1,A30", 1, 1},
      {"reversed circle at an angle", "C1=X5,Y5,R3\nL1=-C1,A30", 1, -1},
      {"circle at an angle to a line", "L2=LY,X0\nC1=X5,Y5,R3\nL1=C1,A10,L2", 1, 1},
      {"outer tangent, first circle", "C1=X0,Y0,R5\nC2=X30,Y0,R8\nL1=C1,C2", 1, 1},
      {"outer tangent, second circle", "C1=X0,Y0,R5\nC2=X30,Y0,R8\nL1=C1,C2", 2, 1},
      {"inner tangent, first circle", "C1=X0,Y0,R5\nC2=X30,Y0,R-8\nL1=C1,C2", 1, 1},
      {"inner tangent, second circle", "C1=X0,Y0,R5\nC2=X30,Y0,R-8\nL1=C1,C2", 2, -1},
  };
  for (const TangentCase& c : cases) {
    MacroRun run;
    // This has to be an ASSERT: the lookups below dereference elements that exist only when the
    // statements succeeded.
    ASSERT_EQ(run.Statements(CrLf(c.lines)), 1) << c.name << ": " << run.LastBox();
    const Element* line = run.macro->Tables().lines.Find(1)->element;
    const Element* circle = run.macro->Tables().circles.Find(c.circle)->element;
    const double side = LineSide(circle->circle.centre, line->line);
    // One comparison checks both touching and side. For R10 the centre must lie at +10 or -10; a
    // line that misses or cuts the circle gives another distance, and one on the wrong side gives
    // the other sign.
    EXPECT_NEAR(side, c.side * circle->circle.radius, 1e-6) << c.name;
  }
  // The line through the point runs from the point; from a circle it runs
  // to the point.
  MacroRun run;
  ASSERT_EQ(run.Statements(CrLf("P1=X0,Y0\nC1=X20,Y0,R10\nL1=P1,C1\nL2=C1,P1")), 1);
  EXPECT_EQ(run.Describe("L1").substr(0, 16), "LINE 0.000 0.000");
  const LineData& back = run.macro->Tables().lines.Find(2)->element->line;
  EXPECT_NEAR(back.end.x, 0.0, 1e-9);
  EXPECT_NEAR(back.end.y, 0.0, 1e-9);
  // At an angle: the new line's direction is the angle.
  MacroRun angled;
  // L2 and L3 differ only in the sign of the radius, so they show its effect alone.
  ASSERT_EQ(angled.Statements(CrLf("C1=X5,Y5,R3\nL1=C1,A30\nL2=X0,Y0,R-2,A45\nL3=X0,Y0,R2,A45")), 1);
  // The shortened value of pi puts the expected angle off by less than 1e-10, well inside the
  // tolerance.
  EXPECT_NEAR(std::atan2(angled.macro->Tables().lines.Find(1)->element->line.sin,
                         angled.macro->Tables().lines.Find(1)->element->line.cos),
              30.0 * 3.141592654 / 180.0, 1e-9);
  // A circle given by centre and radius: its direction is the radius' sign,
  // and it never enters the design.
  EXPECT_NEAR(LineSide({0, 0}, angled.macro->Tables().lines.Find(2)->element->line), -2.0, 1e-6);
  EXPECT_NEAR(LineSide({0, 0}, angled.macro->Tables().lines.Find(3)->element->line), 2.0, 1e-6);
  // Three circles were used but only C1 was a statement of its own, so a count above 1 means a
  // circle from L2 or L3 was stored.
  EXPECT_EQ(angled.CountKind(kCircleKind), 1);
}

// The third statement fails because its two points coincide. P1 and L1 before it stay, and P3
// after it is never made, which the point count of 1 shows.
TEST(MacroErrors, AFailingStatementLeavesEarlierElementsAndNoneOfItsOwn) {
  MacroRun run;
  EXPECT_EQ(run.Statements(CrLf("P1=X0,Y0\nL1=LX,Y0\nL2=P1,P1\nP3=X1,Y1")), 0);
  EXPECT_EQ(run.LastBox(), "Construction not possible in line 4 of macro");
  EXPECT_EQ(run.CountKind(kPointKind), 1);
  EXPECT_EQ(run.CountKind(kLineKind), 1);
  // Exactly one box, and an ASSERT because the next checks index it.
  ASSERT_EQ(run.boxes.boxes.size(), 1u);
  EXPECT_EQ(run.boxes.boxes[0].caption, "GTL Error");
  EXPECT_EQ(run.boxes.boxes[0].style, MB_OK | MB_ICONEXCLAMATION);
  // The design counts as modified although the run returned 0, since the earlier elements remain
  // in it.
  EXPECT_EQ(run.design.modified, 1);
}

}  // namespace
}  // namespace korv::testing
