#include "platform/text/essi_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/text/c_locale.h"

namespace korv {
namespace {

std::string PointText(const EssiPoint& p) { return FormatC("(%g,%g)", p.x, p.y); }

// What a line gave, in a text: "move (0,0)-(10,0)", "arc (0,0)-(0,10) c
// (0,5) cw", "pierce (10,0)", "mark (10,0)", "<line>: passed over", or
// nothing for a line that gave nothing.
std::string Step(EssiReader& reader, const std::string& line) {
  switch (reader.Next(line)) {
    case EssiStep::Move: {
      const EssiMove& m = reader.Move();
      return m.arc ? "arc " + PointText(m.start) + "-" + PointText(m.end) + " c " + PointText(m.centre) +
                         (m.clockwise ? " cw" : " ccw")
                   : "move " + PointText(m.start) + "-" + PointText(m.end);
    }
    case EssiStep::Pierce:
      return "pierce " + PointText(reader.Position());
    case EssiStep::MarkPoint:
      return "mark " + PointText(reader.Position());
    case EssiStep::PassedOver:
      return line + ": passed over";
    case EssiStep::None:
      break;
  }
  return {};
}

// What the lines of a tape gave, the lines that gave nothing left out.
std::vector<std::string> ReadSteps(const std::vector<std::string>& tape) {
  EssiReader reader;
  std::vector<std::string> out;
  for (const std::string& line : tape) {
    if (std::string step = Step(reader, line); !step.empty()) out.push_back(step);
  }
  return out;
}

TEST(EssiReaderTest, MovesAsTheTapeWritesThem) {
  struct Case {
    const char* what;
    std::vector<std::string> tape;
    std::vector<std::string> read;
  };
  const std::vector<Case> cases = {
      {"incremental from the start", {"+1000+500", "+1000+0"}, {"move (0,0)-(100,50)", "move (100,50)-(200,50)"}},
      {"a missing y is 0, a sign alone too", {"+100", "+100+", "-+"},
       {"move (0,0)-(10,0)", "move (10,0)-(20,0)", "move (20,0)-(20,0)"}},
      {"81 and 90 absolute, 82 and 91 incremental",
       {"81", "+1000+0", "+2000+0", "82", "+1000+0", "90", "+0+0", "91", "+100+100"},
       {"move (0,0)-(100,0)", "move (100,0)-(200,0)", "move (200,0)-(300,0)", "move (300,0)-(0,0)",
        "move (0,0)-(10,10)"}},
      {"the fifth number's sign is the direction, its digits nothing",
       {"+0+100+0+50+", "+0+100+0+50-", "+0+100+0+50", "+0+100+0+50+7"},
       {"arc (0,0)-(0,10) c (0,5) ccw", "arc (0,10)-(0,20) c (0,15) cw", "arc (0,20)-(0,30) c (0,25) cw",
        "arc (0,30)-(0,40) c (0,35) ccw"}},
      // The mode alone says how a centre is given, whichever reading would
      // make a true arc: one that is none is made through both ends.
      {"an absolute arc's centre is absolute", {"81", "+2000+500", "+2500+1000+2000+1000-"},
       {"move (0,0)-(200,50)", "arc (200,50)-(250,100) c (200,100) cw"}},
      {"an incremental arc's centre is from its start", {"+2000+500", "+500+500+0+500-"},
       {"move (0,0)-(200,50)", "arc (200,50)-(250,100) c (200,100) cw"}},
      {"an absolute full circle is absolute", {"81", "+2000+500", "+2000+500+2000+1000-"},
       {"move (0,0)-(200,50)", "arc (200,50)-(200,50) c (200,100) cw"}},
      {"an incremental full circle is from its start", {"+2000+500", "+0+0+0+500-"},
       {"move (0,0)-(200,50)", "arc (200,50)-(200,50) c (200,100) cw"}},
      {"inch", {"70", "+10+0", "71", "+10+0"}, {"move (0,0)-(2.54,0)", "move (2.54,0)-(3.54,0)"}},
      {"decimal points, still tenths", {"+1000.5+.5", "-0.5+0."}, {"move (0,0)-(100.05,0.05)",
                                                                 "move (100.05,0.05)-(100,0.05)"}},
      {"blanks mean nothing", {" + 10 00 +0 ", "+1000 +0", "+0+0 ", "\t+1"},
       {"move (0,0)-(100,0)", "move (100,0)-(200,0)", "move (200,0)-(200,0)", "\t+1: passed over"}},
      {"what no move is",
       {"+1+2+3", "+1+2+3+4+5+6", "+1.2.3+0", "+1,5+2", "+10X+0", "+1e3+0", "+1000+0"},
       {"+1+2+3: passed over", "+1+2+3+4+5+6: passed over", "+1.2.3+0: passed over", "+1,5+2: passed over",
        "+10X+0: passed over", "+1e3+0: passed over", "move (0,0)-(100,0)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadSteps(c.tape), c.read);
  }
}

struct ArcReading {
  EssiPoint start, end, centre;
  bool clockwise = false;
  bool uneven = false;
};

// The arcs a tape gives.
std::vector<ArcReading> ReadArcs(const std::vector<std::string>& tape) {
  EssiReader reader;
  std::vector<ArcReading> arcs;
  for (const std::string& line : tape) {
    if (reader.Next(line) != EssiStep::Move || !reader.Move().arc) continue;
    const EssiMove& m = reader.Move();
    arcs.push_back({m.start, m.end, m.centre, m.clockwise, m.uneven});
  }
  return arcs;
}

double Radius(const EssiPoint& centre, const EssiPoint& p) { return std::hypot(p.x - centre.x, p.y - centre.y); }

// Tapes as other writers write them, absolute with absolute centres and
// figures in hundredths of a millimetre: a rapid to the part, a lead-in
// arc, the outline with arcs both ways, a lead-out arc. Each arc's two
// ends lie at its radius from the centre read.
TEST(EssiReaderTest, AbsoluteTapesWithAbsoluteCentresAreReadAsWritten) {
  const std::vector<std::string> leadIn = {"81", "5", "+0+8550.8", "6", "7", "+54.8+8474.8-25.2+8474.8-", "8"};
  std::vector<ArcReading> arcs = ReadArcs(leadIn);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_NEAR(arcs[0].centre.x, -2.52, 1e-9);
  EXPECT_NEAR(arcs[0].centre.y, 847.48, 1e-9);
  EXPECT_NEAR(Radius(arcs[0].centre, arcs[0].start), 8.0, 0.01);
  EXPECT_NEAR(Radius(arcs[0].centre, arcs[0].end), 8.0, 0.01);
  EXPECT_TRUE(arcs[0].clockwise);
  EXPECT_FALSE(arcs[0].uneven);

  // A part from (300, 200): a lead-in arc of radius 10, a corner of
  // radius 50 counter-clockwise, one of radius 25 clockwise, a lead-out
  // arc, and a hole of radius 30 about (587.73, 450).
  const std::vector<std::string> part = {
      "81",
      "5", "+2900+1900", "6", "7",
      "+3000+2000+3000+1900-",
      "+9000+2000",
      "+9500+2500+9000+2500+",
      "+9500+6000",
      "+9750+6250+9750+6000-",
      "+9750+7000",
      "+3000+7000",
      "+3000+2000",
      "+2900+1900+2900+2000+",
      "8",
      "5", "+6177.3+4500", "6", "7",
      "+6177.3+4500+5877.3+4500+",
      "8",
  };
  arcs = ReadArcs(part);
  ASSERT_EQ(arcs.size(), 5u);
  const EssiPoint centres[] = {{300, 190}, {900, 250}, {975, 600}, {290, 200}, {587.73, 450}};
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(arcs[i].centre.x, centres[i].x, 1e-9);
    EXPECT_NEAR(arcs[i].centre.y, centres[i].y, 1e-9);
    EXPECT_NEAR(Radius(arcs[i].centre, arcs[i].start), Radius(arcs[i].centre, arcs[i].end), 0.01);
    EXPECT_FALSE(arcs[i].uneven);
  }
  EXPECT_FALSE(arcs[1].clockwise);
  EXPECT_TRUE(arcs[2].clockwise);
}

// Each arc is read by the tape's mode alone: a full circle reads the same
// whatever arcs stand before or after it, and an arc out of round reads
// as its mode says, made through both ends, and changes no arc after it.
TEST(EssiReaderTest, NoArcChangesHowAnotherIsRead) {
  // A hole of radius 20 about (120, 100), after 81 and after 82, alone,
  // after an arc whose centre only the other reading makes true, and
  // after an arc 0.49 mm out of round.
  const std::vector<std::string> hole[] = {{"81", "5", "+1000+1000", "6", "7", "+1000+1000+1200+1000+", "8"},
                                           {"82", "5", "+1000+1000", "6", "7", "+0+0+200+0+", "8"}};
  const std::vector<std::string> before[] = {
      {},
      {"81", "5", "+2000+1000", "6", "7", "+2500+1500+0+500+", "8", "5", "+0+0", "6"},
      {"82", "5", "+2000+1000", "6", "7", "+500+500+2500+1000+", "8", "5", "-2500-1500", "6"},
      {"82", "5", "+2000+1000", "6", "7", "+500+500+0+504.9+", "8", "5", "-2500-1500", "6"},
      {"81", "5", "+2000+1000", "6", "7", "+2500+1500+2000+1504.9+", "8", "5", "+0+0", "6"},
  };
  for (const auto& circle : hole) {
    for (const auto& first : before) {
      SCOPED_TRACE(::testing::Message() << circle[0] << " after " << first.size() << " lines");
      std::vector<std::string> tape = first;
      tape.insert(tape.end(), circle.begin(), circle.end());
      // The same tape the other way round: the hole first.
      std::vector<std::string> after = circle;
      after.insert(after.end(), first.begin(), first.end());
      const std::vector<ArcReading> arcs = ReadArcs(tape);
      const std::vector<ArcReading> arcsAfter = ReadArcs(after);
      ASSERT_FALSE(arcs.empty());
      ASSERT_FALSE(arcsAfter.empty());
      for (const ArcReading& arc : {arcs.back(), arcsAfter.front()}) {
        EXPECT_NEAR(arc.centre.x, 120, 1e-9);
        EXPECT_NEAR(arc.centre.y, 100, 1e-9);
        EXPECT_NEAR(Radius(arc.centre, arc.start), 20, 1e-9);
        EXPECT_FALSE(arc.uneven);
      }
      // Each arc before is round only under the other reading, or 0.49 mm
      // out of round under its own.
      if (!first.empty()) {
        EXPECT_TRUE(arcs.front().uneven);
        EXPECT_TRUE(arcsAfter.back().uneven);
      }
    }
  }
}

// An arc whose ends lie at unequal distances from its centre is made
// through both ends at their mean distance, on the side of its chord the
// tape's centre lies on, and said to be uneven.
TEST(EssiReaderTest, AnArcOutOfRoundIsMadeThroughBothEnds) {
  struct Case {
    const char* what;
    std::vector<std::string> tape;
    EssiPoint centre;
    bool uneven;
  };
  const Case cases[] = {
      {"within the tolerance, as the tape gives it", {"81", "+1000+0", "+2000+0+1500+2.9+"}, {150, 0.29}, false},
      // Ends 0.3 and 0.6 from the centre: exactly the tolerance apart.
      {"at the tolerance, as the tape gives it", {"81", "+3+0", "+0+6+0+0+"}, {0, 0}, false},
      {"absolute, 0.49 mm out", {"81", "+1000+0", "+2000+0+1504.9+0+"}, {150, 0}, true},
      // Ends 50 and 67.08 from the centre given: made at 58.54.
      {"from the start, left of the chord", {"+1000+0", "+1000+0+400+300-"}, {150, 30.4475}, true},
      {"from the start, right of the chord", {"+1000+0", "+1000+0+400-300-"}, {150, -30.4475}, true},
      {"a centre on the chord: the half circle", {"81", "+1000+0", "+3000+0+1100+0+"}, {200, 0}, true},
      // Centres only the other reading makes true are not taken.
      {"an absolute arc whose centre is only true from its start", {"81", "+2000+500", "+2500+1000+0+500-"},
       {66.1052, 233.8948}, true},
      {"an incremental arc whose centre is only true as absolute", {"+2000+500", "+500+500+2000+1000-"},
       {357.6229, -57.6229}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<ArcReading> arcs = ReadArcs(c.tape);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0].uneven, c.uneven);
    EXPECT_NEAR(Radius(arcs[0].centre, arcs[0].start), Radius(arcs[0].centre, arcs[0].end), c.uneven ? 1e-9 : 0.3);
    EXPECT_NEAR(arcs[0].centre.x, c.centre.x, 1e-4);
    EXPECT_NEAR(arcs[0].centre.y, c.centre.y, 1e-4);
  }
}

// The flags of a tool state that are on, in a line.
std::string Flags(const EssiToolState& s) {
  std::string out;
  auto add = [&out](bool on, const char* name) {
    if (on) out += (out.empty() ? "" : " ") + std::string(name);
  };
  add(s.absolute, "absolute");
  add(s.inch, "inch");
  add(s.rapid, "rapid");
  add(s.cut, "cut");
  add(s.toolOn, "tool");
  add(s.mark, "mark");
  if (s.kerf != 0) out += (out.empty() ? "kerf " : " kerf ") + std::to_string(s.kerf);
  return out;
}

TEST(EssiReaderTest, CodesSetTheToolAsEveryReaderTakesThem) {
  struct Case {
    std::vector<std::string> before;
    const char* code;
    const char* flags;  // after the code
    const char* read;   // what the code gave
  };
  const Case cases[] = {
      {{"7", "13"}, "5", "rapid tool mark", ""},
      {{"7", "13"}, "6", "tool mark", ""},
      {{"5"}, "7", "cut tool", "pierce (0,0)"},
      {{"5"}, "53", "cut tool", "pierce (0,0)"},
      {{"7", "13"}, "8", "rapid mark", ""},
      {{"7", "13"}, "54", "rapid mark", ""},
      {{"+100"}, "9", "tool mark", "mark (10,0)"},
      {{}, "13", "tool mark", ""},
      {{}, "110", "tool mark", ""},
      {{"7", "13"}, "10", "cut", ""},
      {{"7", "13"}, "14", "cut", ""},
      {{"7", "13"}, "111", "cut", ""},
      {{}, "29", "kerf 1", ""},
      {{}, "38", "kerf 2", ""},
      {{}, "30", "kerf 3", ""},
      {{}, "70", "inch", ""},
      {{"70"}, "71", "", ""},
      {{}, "81", "absolute", ""},
      {{}, "90", "absolute", ""},
      {{"90"}, "82", "", ""},
      {{"81"}, "91", "", ""},
      // Codes it does not know, and codes written otherwise, change nothing.
      {{"7"}, "07", "cut tool", ""},
      {{"7"}, "39+425", "cut tool", ""},
      {{"7"}, "/", "cut tool", ""},
      {{"7"}, "99", "cut tool", ""},
      {{"7"}, " 8 ", "rapid", ""},
      {{"7"}, "7.0", "cut tool", "7.0: passed over"},
      {{"7"}, "7X", "cut tool", "7X: passed over"},
      {{"7"}, "39+4X", "cut tool", "39+4X: passed over"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EssiReader reader;
    for (const std::string& line : c.before) reader.Next(line);
    EXPECT_EQ(Step(reader, c.code), c.read);
    EXPECT_EQ(Flags(reader.State()), c.flags);
  }
}

// Between codes 3 and 4 stands a program's number or name, whatever it
// holds: no code and no move, 90 and +500+500 included.
TEST(EssiReaderTest, TheProgramNameIsNeverAMoveOrACode) {
  EXPECT_EQ(ReadSteps({"3", "90", "+500+500", "7", "C1_F1_M1", "4", "+1000+0", "3 ", "P5", " 4", "+1000+0"}),
            (std::vector<std::string>{"move (0,0)-(100,0)", "move (100,0)-(200,0)"}));
  EssiReader reader;
  for (const char* line : {"3", "81", "70", "4"}) reader.Next(line);
  EXPECT_EQ(Flags(reader.State()), "");
}

// Lines of letters are passed over in the program, and in the header
// above a frame; after the frame's closing "%" the machine's footer is
// not the reader's.
TEST(EssiReaderTest, TextIsPassedOverExceptInTheFooter) {
  EXPECT_EQ(ReadSteps({"O0042(PLATE12)", "%", "7", "TORCH CHANGE", "+10+0", "%", "M30", "+1X", "%END", "/"}),
            (std::vector<std::string>{"O0042(PLATE12): passed over", "pierce (0,0)", "TORCH CHANGE: passed over",
                                      "move (0,0)-(1,0)"}));
  EssiReader reader;
  EXPECT_EQ(reader.Next("TORCH"), EssiStep::PassedOver);
  EXPECT_EQ(reader.Kind(), EssiLine::Text);
  EXPECT_EQ(reader.Part(), TapeFramePart::Header);
  EXPECT_EQ(reader.Next("+1+2+3"), EssiStep::PassedOver);
  EXPECT_EQ(reader.Kind(), EssiLine::Move);
  // A line taken only for what it is moves nothing.
  EXPECT_EQ(reader.Skip("3"), EssiLine::Code);
  EXPECT_EQ(reader.Skip("+1000+0"), EssiLine::ProgramText);
  EXPECT_EQ(reader.Skip("4"), EssiLine::ProgramText);
  EXPECT_EQ(reader.Skip("+1000+0"), EssiLine::Move);
  EXPECT_EQ(PointText(reader.Position()), "(0,0)");
}

TEST(EssiReaderTest, NumbersAreSplitAtTheirSigns) {
  std::vector<std::string> parts;
  std::string_view line = "+100-20+3.5X-";
  while (!line.empty()) {
    const std::size_t length = EssiNumberLength(line);
    parts.emplace_back(line.substr(0, length));
    line.remove_prefix(length);
  }
  EXPECT_EQ(parts, (std::vector<std::string>{"+100", "-20", "+3.5X", "-"}));

  EssiNumbers numbers;
  EXPECT_FALSE(ScanEssiNumbers("", numbers));
  EXPECT_FALSE(ScanEssiNumbers("12+3", numbers));
  ASSERT_TRUE(ScanEssiNumbers("+0.0-500.0+0.0-250.0-", numbers));
  EXPECT_EQ(numbers.count, 5);
  EXPECT_DOUBLE_EQ(numbers.values[1], -500.0);
  EXPECT_TRUE(numbers.negative[4]);
  ASSERT_TRUE(ScanEssiNumbers("+1+2+3+4+5+6+7+8", numbers));
  EXPECT_EQ(numbers.count, kMaxEssiNumbers + 1) << "more than a move has";
  // A number longer than any plate is read all the same: what it means is
  // the reader's caller's to judge. Past the tape's limit it holds there.
  ASSERT_TRUE(ScanEssiNumbers("+12345678901-" + std::string(400, '9'), numbers));
  EXPECT_DOUBLE_EQ(numbers.values[0], 12345678901.0);
  EXPECT_DOUBLE_EQ(numbers.values[1], -1e12);
}

TEST(EssiReaderTest, WholeNumbersKeepTheirValuesToTheBit) {
  // A move without a point is worked out as it always was: the whole
  // number of tenths over ten. An arc's ends are the origin and twice its
  // centre, so that it is a true arc, read as the tape gives it.
  std::mt19937 random(20261213);
  for (int n = 0; n < 2000; ++n) {
    const int count = n % 2 == 0 ? 2 : 5;
    long whole[kMaxEssiNumbers] = {};
    for (int i = 0; i < count; ++i) {
      const long magnitude = static_cast<long>(random() % 1000000000);
      whole[i] = random() % 2 == 0 ? -magnitude : magnitude;
    }
    if (count == 5) {
      whole[0] = 2 * whole[2];
      whole[1] = 2 * whole[3];
    }
    std::string line;
    double expected[kMaxEssiNumbers] = {};
    for (int i = 0; i < count; ++i) {
      line += (whole[i] < 0 ? "-" : "+") + std::to_string(whole[i] < 0 ? -whole[i] : whole[i]);
      expected[i] = static_cast<double>(whole[i]) / 10.0;
    }
    EssiReader reader;
    reader.Next("81");
    ASSERT_EQ(reader.Next(line), EssiStep::Move) << line;
    const EssiMove& m = reader.Move();
    const double got[] = {m.end.x, m.end.y, m.centre.x, m.centre.y};
    for (int i = 0; i < count && i < 4; ++i) {
      EXPECT_EQ(std::memcmp(&got[i], &expected[i], sizeof(double)), 0) << line << " number " << i;
    }
  }
}

}  // namespace
}  // namespace korv
