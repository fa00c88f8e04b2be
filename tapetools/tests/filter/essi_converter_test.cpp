#include "tapetools/filter/essi_converter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/testing/processor_time.h"
#include "platform/text/c_locale.h"
#include "tapetools/tape/tape_loader.h"
#include "tapetools/tests/filter/filter_test_helpers.h"

namespace korv {
namespace {

using testing::Lines;
using testing::RunFilterOn;

TEST(EssiConverterTest, WorkedExample) {
  std::string tape = Lines({"%", "N10 G90", "N20 G0 X100 Y50", "N30 M4", "N40 G1 X200",
                            "N50 G2 X250 Y100 I0 J50", "N60 M3", "N70 M2", "%"});
  EXPECT_EQ(RunFilterOn(ConvertWordAddressToEssi, tape, {}),
            Lines({"%", "81", "5", "+1000+500", "6", "7", "+2000+500", "+2500+1000+0+500-", "8", "63", "%", "/"}));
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
      {"last G decides the code", {"G41 G1 X10 Y0", "G1 X10 Y0 G41"}, {"+100+0", "+100+0", "29"}},
      {"M alone and N alone", {"M", "N5"}, {"0"}},
      {"lower case", {"g1x5y5"}, {"+50+50"}},
      {"dwell keeps F", {"G4 F2.6", "G4", "F1.4 G04"}, {"41+3", "41+3", "41+1"}},
      {"numeric start writes nothing", {"100", "X5 Y5"}, {"5", "+50+50", "6"}},
      {"arcs", {"G3 X-1 Y-0.04 I0.5 J-2.56"}, {"-10+0+5-26+"}},
      {"fractional motion G writes no motion", {"G1.5 X5"}, {}},
      {"G codes", {"G40", "G42", "G70", "G71", "G97", "G98", "G17", "G4.5"}, {"38", "30", "70", "71", "97", "98"}},
      {"M codes around a move",
       {"M21 M8 X1", "M10 M71 G1 X2", "M73", "M20", "M7", "M9", "M70", "M72", "M4.5", "M99"},
       {"110", "5", "+10+0", "6", "114", "+20+0", "114", "8", "111", "111", "12", "12"}},
      {"M and G code in one block", {"M4 G41 X5"}, {"7", "5", "+50+0", "6", "29"}},
      {"program number", {"P12"}, {"3", "0012", "4"}, {"-P4"}},
      {"program number with M", {"N1 P7.6 M3"}, {"3", "8", "4", "8"}, {}},
      {"program number plain", {"P12.5"}, {"3", "12.5", "4"}, {"-P0"}},
      {"program number padded negative", {"P-3"}, {"3", "-003", "4"}, {"-P3X"}},
      {"program number longer than the padding", {"P123456"}, {"3", "123456", "4"}, {"-P4"}},
      {"word without value", {"X"}, {"5", "+0+0", "6"}},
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
  EXPECT_EQ(converted, Lines({"%", "+10+0", "%", "/"}));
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
       {"N1(PARTA)", "100", "%1", "+10+0", "%", "M30", "%", "END", "/"}},
      {{"N1 (PART A)", "%", "G1 X1", "%", "M30"}, {"-AY", "-BY", "-CY", "-DY", "-SY"}, {"+10+0", "/"}},
      {{"H", "%", "G1 X1", "%", "%", "F"}, {"-CY"}, {"H", "%", "+10+0", "%", "F", "/"}},
      {{"H", "%", "G1 X1", "%", "%", "F"}, {"-DY"}, {"H", "%", "+10+0", "%", "/"}},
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

// One move of a word-address program, as it means it: a line, or an arc
// about its centre (I and J from the arc's start in either mode).
struct PlannedMove {
  bool arc = false;
  double sx = 0, sy = 0, ex = 0, ey = 0, cx = 0, cy = 0;
  bool clockwise = false;
};

std::string PlannedText(const PlannedMove& m) {
  return m.arc ? FormatC("arc (%.4f,%.4f)-(%.4f,%.4f) c (%.4f,%.4f) %s", m.sx, m.sy, m.ex, m.ey, m.cx, m.cy,
                         m.clockwise ? "cw" : "ccw")
               : FormatC("line (%.4f,%.4f)-(%.4f,%.4f)", m.sx, m.sy, m.ex, m.ey);
}

struct GeneratedProgram {
  std::vector<std::string> lines;
  std::vector<PlannedMove> moves;
};

// A program of cuts in absolute or incremental words, on a grid of tenths
// of a millimetre: a rapid to each cut, then lines, arcs both ways (their
// ends on their circles to the tenth) and full circles. An absolute program
// ends with a half circle that tells how the tape gives its centres: one
// whose ends lie at unequal distances from its I and J taken as a point.
// A tape whose arcs all are full circles, or too short for the ends'
// distances to differ, cannot tell (the import names such arcs).
GeneratedProgram Generate(std::mt19937& random, bool incremental) {
  auto tenths = [&random](int from, int to) {
    return static_cast<double>(from + static_cast<int>(random() % static_cast<unsigned>(to - from + 1))) / 10;
  };
  GeneratedProgram p;
  p.lines = {"%", incremental ? "G91" : "G90"};
  double x = 0, y = 0;
  auto words = [&](double ex, double ey) {
    return incremental ? FormatC("X%.1f Y%.1f", ex - x, ey - y) : FormatC("X%.1f Y%.1f", ex, ey);
  };
  const int cuts = 1 + static_cast<int>(random() % 3);
  for (int cut = 0; cut < cuts; ++cut) {
    const double tx = tenths(0, 20000), ty = tenths(0, 10000);
    p.lines.push_back("G0 " + words(tx, ty));
    p.moves.push_back({false, x, y, tx, ty});
    x = tx;
    y = ty;
    p.lines.push_back("M4");
    const int count = 1 + static_cast<int>(random() % 6);
    for (int n = 0; n < count; ++n) {
      const int kind = static_cast<int>(random() % 4);
      if (kind == 0) {
        const double ex = x + tenths(-5000, 5000), ey = y + tenths(-5000, 5000);
        p.lines.push_back("G1 " + words(ex, ey));
        p.moves.push_back({false, x, y, ex, ey});
        x = ex;
        y = ey;
        continue;
      }
      double i = 0, j = 0;
      while (std::hypot(i, j) < 1) {
        i = tenths(-3000, 3000);
        j = tenths(-3000, 3000);
      }
      const double cx = x + i, cy = y + j, r = std::hypot(i, j);
      double ex = x, ey = y;
      if (kind != 3) {
        const double angle = static_cast<double>(random() % 3600) * std::acos(-1.0) / 1800;
        ex = std::round((cx + r * std::cos(angle)) * 10) / 10;
        ey = std::round((cy + r * std::sin(angle)) * 10) / 10;
        if (std::hypot(ex - x, ey - y) < 0.5) continue;
      }
      const bool clockwise = kind == 1 || (kind == 3 && random() % 2 == 0);
      p.lines.push_back(FormatC("%s %s I%.1f J%.1f", clockwise ? "G2" : "G3", words(ex, ey).c_str(), i, j));
      p.moves.push_back({true, x, y, ex, ey, cx, cy, clockwise});
      x = ex;
      y = ey;
    }
    if (!incremental && cut == cuts - 1) {
      double i = 0, j = 0;
      while (std::hypot(i, j) < 50 ||
             std::fabs(std::hypot(i - x, j - y) - std::hypot(i - x - 2 * i, j - y - 2 * j)) < 1) {
        i = tenths(-3000, 3000);
        j = tenths(-3000, 3000);
      }
      const double ex = x + 2 * i, ey = y + 2 * j;
      p.lines.push_back(FormatC("G3 %s I%.1f J%.1f", words(ex, ey).c_str(), i, j));
      p.moves.push_back({true, x, y, ex, ey, x + i, y + j, false});
      x = ex;
      y = ey;
    }
    p.lines.push_back("M3");
  }
  p.lines.push_back("%");
  return p;
}

// The viewer's reading of the filter's ESSI, move by move, is the
// word-address program's: in absolute output too, whose centres the
// filter writes from the arcs' starts.
TEST(EssiConverterTest, TheViewerReadsTheConvertedProgramAsTheWordAddressProgramMeansIt) {
  std::mt19937 random(20261216);
  for (int n = 0; n < 300; ++n) {
    const bool incremental = n % 2 == 1;
    const GeneratedProgram program = Generate(random, incremental);
    const std::string essi = RunFilterOn(ConvertWordAddressToEssi, Lines(program.lines), {});
    TapeEntityList entities;
    TapeDisplaySwitches switches;
    ASSERT_EQ(LoadTapeText(essi, entities, switches), kDialectEssi);
    std::vector<std::string> read;
    for (const auto& entity : entities) {
      if (const auto* line = dynamic_cast<const CLine*>(entity.get())) {
        read.push_back(PlannedText({false, line->LStart.X, line->LStart.Y, line->LEnd.X, line->LEnd.Y}));
      } else if (const auto* arc = dynamic_cast<const CArc*>(entity.get())) {
        read.push_back(PlannedText({true, arc->AStart.X, arc->AStart.Y, arc->AEnd.X, arc->AEnd.Y, arc->ACentre.X,
                                    arc->ACentre.Y, arc->ADirection == 1}));
      }
    }
    std::vector<std::string> meant;
    for (const PlannedMove& m : program.moves) meant.push_back(PlannedText(m));
    ASSERT_EQ(read, meant) << (incremental ? "incremental" : "absolute") << " program " << n << ":\n"
                           << Lines(program.lines) << "its ESSI:\n" << essi;
  }
}

}  // namespace
}  // namespace korv
