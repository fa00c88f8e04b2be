#include "tapetools/filter/essi_converter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/testing/processor_time.h"
#include "platform/text/c_locale.h"
#include "tapetools/tape/tape_loader.h"
#include "tapetools/tests/filter/filter_test_helpers.h"
#include "tapetools/tests/filter/word_address_programs.h"

namespace korv {
namespace {

using testing::GeneratedProgram;
using testing::GenerateWordAddressProgram;
using testing::kWordAddressModes;
using testing::WordAddressMode;
using testing::WordAddressModeName;
using testing::kProgramShapes;
using testing::Lines;
using testing::PlannedMove;
using testing::ProgramShape;
using testing::ProgramShapeName;
using testing::RunFilterOn;

TEST(EssiConverterTest, WorkedExample) {
  std::string tape = Lines({"%", "N10 G90", "N20 G0 X100 Y50", "N30 M4", "N40 G1 X200",
                            "N50 G2 X250 Y100 I0 J50", "N60 M3", "N70 M2", "%"});
  EXPECT_EQ(RunFilterOn(ConvertWordAddressToEssi, tape, {}),
            Lines({"%", "81", "5", "+1000+500", "6", "7", "+2000+500", "+2500+1000+2000+1000-", "8", "63", "%", "/"}));
}

TEST(EssiConverterTest, BlocksTranslate) {
  struct Case {
    const char* name;
    std::vector<std::string> body;
    std::vector<std::string> out;
    std::vector<std::string> args = {};
  } cases[] = {
      {"incremental drops the previous Y", {"G91", "G1 X10 Y5", "X10"}, {"82", "+100+50", "+100+0"}},
      {"absolute keeps the previous Y", {"G90", "G1 X10 Y5", "X10"}, {"81", "+100+50", "+100+50"}},
      {"G90 in the block of an incremental move", {"G91", "G1 X10 Y5 G90", "X20"},
       {"82", "+100+50", "81", "+200+50"}},
      {"last G decides the code", {"G41 G1 X10 Y0", "G1 X10 Y0 G41"}, {"81", "+100+0", "+100+0", "29"}},
      {"M alone and N alone", {"M", "N5"}, {"0"}},
      {"lower case", {"g1x5y5"}, {"81", "+50+50"}},
      {"dwell keeps F", {"G4 F2.6", "G4", "F1.4 G04"}, {"41+3", "41+3", "41+1"}},
      {"numeric start writes nothing", {"100", "X5 Y5"}, {"81", "5", "+50+50", "6"}},
      {"arcs", {"G3 X-1 Y-0.04 I0.5 J-2.56"}, {"81", "-10+0+5-26+"}},
      // A block's mode word is written after its move: the arc is read
      // in the mode before it, the next one after 81, its centre absolute.
      {"an arc's centre as the tape's mode reads it", {"G91", "G2 X10 Y0 I5 J0 G90", "G2 X30 Y0 I10 J0"},
       {"82", "+100+0+50+0-", "81", "+300+0+200+0-"}},
      {"fractional motion G writes no motion", {"G1.5 X5"}, {}},
      // Without a mode word the program is absolute, and its ESSI says so
      // once, before its first move; a later mode word is written as ever.
      {"no mode word", {"M4", "G0 X100 Y50", "G1 X200", "G1 Y100", "G91", "X10"},
       {"7", "81", "5", "+1000+500", "6", "+2000+500", "+2000+1000", "82", "+100+0"}},
      // A G90 that is not its block's last G word writes no code of its
      // own: the 81 comes before the move all the same.
      {"G90 before the motion G of its block", {"G90 G1 X10 Y5", "X20"}, {"81", "+100+50", "+200+50"}},
      {"G codes", {"G40", "G42", "G70", "G71", "G97", "G98", "G17", "G4.5"}, {"38", "30", "70", "71", "97", "98"}},
      {"M codes around a move",
       {"M21 M8 X1", "M10 M71 G1 X2", "M73", "M20", "M7", "M9", "M70", "M72", "M4.5", "M99"},
       {"110", "81", "5", "+10+0", "6", "114", "+20+0", "114", "8", "111", "111", "12", "12"}},
      {"M and G code in one block", {"M4 G41 X5"}, {"7", "81", "5", "+50+0", "6", "29"}},
      {"program number", {"P12"}, {"3", "0012", "4"}, {"-P4"}},
      {"program number with M", {"N1 P7.6 M3"}, {"3", "8", "4", "8"}, {}},
      {"program number plain", {"P12.5"}, {"3", "12.5", "4"}, {"-P0"}},
      {"program number padded negative", {"P-3"}, {"3", "-003", "4"}, {"-P3X"}},
      {"program number longer than the padding", {"P123456"}, {"3", "123456", "4"}, {"-P4"}},
      {"word without value", {"X"}, {"81", "5", "+0+0", "6"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> in = {"%"};
    in.insert(in.end(), c.body.begin(), c.body.end());
    std::vector<std::string> out = {"%"};
    out.insert(out.end(), c.out.begin(), c.out.end());
    out.push_back("/");
    EXPECT_EQ(RunFilterOn(ConvertWordAddressToEssi, Lines(in), c.args), Lines(out)) << c.name;
  }
}

// A block of any length: one line of many words costs no more processor
// time than the same words over many short lines, and comes out as one
// block.
TEST(EssiConverterTest, ALineOfManyWordsConvertsInTimeGrowingWithItsLength) {
  constexpr int kWords = 400000;
  std::string oneLine = "%\r\nG01";
  std::string manyLines = oneLine;
  for (int i = 0; i < kWords; ++i) {
    oneLine += " X1";
    manyLines += i % 10 == 9 ? " X1\r\n" : " X1";
  }
  oneLine += "\r\n%\r\n";
  manyLines += "\r\n%\r\n";
  const double start = testing::ProcessorSeconds();
  RunFilterOn(ConvertWordAddressToEssi, manyLines, {});
  const double middle = testing::ProcessorSeconds();
  const std::string converted = RunFilterOn(ConvertWordAddressToEssi, oneLine, {});
  const double end = testing::ProcessorSeconds();
  EXPECT_EQ(converted, Lines({"%", "81", "+10+0", "%", "/"}));
  EXPECT_LT(end - middle, 4 * (middle - start) + 0.2)
      << "one line " << end - middle << " s, many lines " << middle - start << " s";
}

TEST(EssiConverterTest, HeaderFooterAndComments) {
  struct Case {
    std::vector<std::string> in;
    std::vector<std::string> args;
    std::vector<std::string> out;
  } cases[] = {
      {{}, {}, {"/"}},
      {{"*ONLY", "*COMMENTS"}, {}, {"/"}},
      {{"N1 (PART A)", "100", "% 1", "*X5", "G1 X1", "%", "M30 ", "%", "END"}, {},
       {"N1(PARTA)", "100", "%1", "81", "+10+0", "%", "M30", "%", "END", "/"}},
      {{"N1 (PART A)", "%", "G1 X1", "%", "M30"}, {"-AY", "-BY", "-CY", "-DY", "-SY"}, {"81", "+10+0", "/"}},
      {{"H", "%", "G1 X1", "%", "%", "F"}, {"-CY"}, {"H", "%", "81", "+10+0", "%", "F", "/"}},
      {{"H", "%", "G1 X1", "%", "%", "F"}, {"-DY"}, {"H", "%", "81", "+10+0", "%", "/"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunFilterOn(ConvertWordAddressToEssi, Lines(c.in), c.args), Lines(c.out))
        << ::testing::PrintToString(c.in);
  }
}

TEST(EssiConverterTest, FormatsValuesAndProgramNumbers) {
  struct Value {
    double mm;
    const char* text;
  } values[] = {{12.34, "+123"}, {0, "+0"}, {-5.06, "-51"}, {-0.04, "+0"}, {0.05, "+1"},
                {-0.05, "-1"},   {1e6, "+10000000"}, {2.5e-9, "+0"}};
  for (const Value& v : values) EXPECT_EQ(FormatEssiValue(v.mm), v.text) << v.mm;

  struct Program {
    double p;
    const char* option;
    const char* text;
  } programs[] = {{12, "4", "0012"},  {12, "", "12"},     {12.6, "", "13"},   {12.5, "0", "12.5"},
                  {12.4, "3.6", "0012"}, {-7, "3", "-007"}, {12, "-2", "12"},  {12, "abc", "12"}};
  for (const Program& p : programs) {
    EXPECT_EQ(FormatProgramNumber(p.p, p.option), p.text) << p.p << " " << p.option;
  }
  // A runaway digit count is held at 255 digits.
  EXPECT_EQ(FormatProgramNumber(5, "9999999999"), std::string(254, '0') + "5");
}

std::string PlannedText(const PlannedMove& m) {
  return m.arc ? FormatC("arc (%.4f,%.4f)-(%.4f,%.4f) c (%.4f,%.4f) %s", m.sx, m.sy, m.ex, m.ey, m.cx, m.cy,
                         m.clockwise ? "cw" : "ccw")
               : FormatC("line (%.4f,%.4f)-(%.4f,%.4f)", m.sx, m.sy, m.ex, m.ey);
}

// An arc out of round as a reader is to make it: through both ends at the
// mean of their distances from the centre meant, its centre on the side
// of the chord that centre lies on.
std::string ThroughEndsText(double sx, double sy, double ex, double ey, double radius, double side, bool clockwise) {
  return FormatC("arc (%.4f,%.4f)-(%.4f,%.4f) through both ends r %.4f side %d %s", sx, sy, ex, ey, radius,
                 side > 0 ? 1 : -1, clockwise ? "cw" : "ccw");
}

double Side(double sx, double sy, double ex, double ey, double cx, double cy) {
  return (ex - sx) * (cy - sy) - (ey - sy) * (cx - sx);
}

std::string MeantText(const PlannedMove& m) {
  if (!m.outOfRound) return PlannedText(m);
  const double radius = (std::hypot(m.sx - m.cx, m.sy - m.cy) + std::hypot(m.ex - m.cx, m.ey - m.cy)) / 2;
  return ThroughEndsText(m.sx, m.sy, m.ex, m.ey, radius, Side(m.sx, m.sy, m.ex, m.ey, m.cx, m.cy), m.clockwise);
}

// What the viewer drew of a tape, its lines and arcs as the program's
// moves; an arc the program has out of round as made through both ends.
std::vector<std::string> ViewerMoves(const std::string& essi, const std::vector<PlannedMove>& meant,
                                     std::vector<std::string>& messages) {
  TapeEntityList entities;
  TapeDisplaySwitches switches;
  EXPECT_EQ(LoadTapeText(essi, entities, switches, [&messages](const std::string& m) { messages.push_back(m); }),
            kDialectEssi);
  std::vector<std::string> read;
  for (const auto& entity : entities) {
    if (const auto* line = dynamic_cast<const CLine*>(entity.get())) {
      read.push_back(PlannedText({false, line->LStart.X, line->LStart.Y, line->LEnd.X, line->LEnd.Y}));
    } else if (const auto* arc = dynamic_cast<const CArc*>(entity.get())) {
      const CPoint s = arc->AStart, e = arc->AEnd, c = arc->ACentre;
      const bool throughEnds = read.size() < meant.size() && meant[read.size()].outOfRound;
      const double rs = std::hypot(s.X - c.X, s.Y - c.Y), re = std::hypot(e.X - c.X, e.Y - c.Y);
      if (throughEnds && std::fabs(rs - re) < 1e-6) {
        read.push_back(ThroughEndsText(s.X, s.Y, e.X, e.Y, rs, Side(s.X, s.Y, e.X, e.Y, c.X, c.Y), arc->ADirection == 1));
      } else {
        read.push_back(PlannedText({true, s.X, s.Y, e.X, e.Y, c.X, c.Y, arc->ADirection == 1}));
      }
    }
  }
  return read;
}

// The viewer's reading of the filter's ESSI, move by move, is the
// word-address program's, absolute, incremental and without a mode word
// (absolute), over programs of holes only,
// arcs only, a circle alone, and arcs out of round with holes after them:
// an arc out of round is drawn through both ends and named, and moves no
// other.
TEST(EssiConverterTest, TheViewerReadsTheConvertedProgramAsTheWordAddressProgramMeansIt) {
  std::mt19937 random(20261216);
  for (const ProgramShape shape : kProgramShapes) {
    for (int n = 0; n < 40; ++n) {
      const WordAddressMode mode = kWordAddressModes[n % std::size(kWordAddressModes)];
      const GeneratedProgram program = GenerateWordAddressProgram(random, mode, shape);
      const std::string essi = RunFilterOn(ConvertWordAddressToEssi, Lines(program.lines), {});
      std::vector<std::string> messages;
      const std::vector<std::string> read = ViewerMoves(essi, program.moves, messages);
      std::vector<std::string> meant;
      for (const PlannedMove& m : program.moves) meant.push_back(MeantText(m));
      ASSERT_EQ(read, meant) << ProgramShapeName(shape) << ", " << WordAddressModeName(mode)
                             << " program " << n << ":\n"
                             << Lines(program.lines) << "its ESSI:\n"
                             << essi;
      ASSERT_EQ(messages.size(), program.outOfRound > 0 ? 1u : 0u) << essi;
      if (program.outOfRound > 0) {
        EXPECT_NE(messages[0].find(program.outOfRound == 1 ? "1 arc drawn through both ends"
                                                           : FormatC("%d arcs drawn", program.outOfRound)),
                  std::string::npos)
            << messages[0];
      }
    }
  }
}

// A plate of 200 x 100 mm with two holes of 30 mm, converted in absolute
// mode: the holes are drawn in place, with no word.
TEST(EssiConverterTest, TheHolesOfAnAbsoluteProgramAreDrawnInPlace) {
  const std::vector<std::string> plate = {"%",         "G90",        "G0 X0 Y0",  "M4",  "G1 X200 Y0",
                                          "X200 Y100", "X0 Y100",    "X0 Y0",     "M3",  "G0 X35 Y50",
                                          "M4",        "G2 X35 Y50 I15 J0",        "M3",  "G0 X135 Y50",
                                          "M4",        "G2 X135 Y50 I15 J0",       "M3",  "%"};
  const std::string essi = RunFilterOn(ConvertWordAddressToEssi, Lines(plate), {});
  std::vector<std::string> messages;
  std::vector<std::string> holes;
  for (const std::string& move : ViewerMoves(essi, {}, messages)) {
    if (move.rfind("arc", 0) == 0) holes.push_back(move);
  }
  EXPECT_EQ(holes, (std::vector<std::string>{
                       PlannedText({true, 35, 50, 35, 50, 50, 50, true}),
                       PlannedText({true, 135, 50, 135, 50, 150, 50, true}),
                   }))
      << essi;
  EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace korv
