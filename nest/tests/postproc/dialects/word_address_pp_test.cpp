// The word-address classes: block forms by cut mode, modal G words, block
// numbers, process, kerf, stop and reclamp codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "nest/tests/postproc/dialects/dialect_fixture.h"

namespace korv {
namespace {

using testing::DialectTest;
using Lines = std::vector<std::string>;
using Steps = std::function<void(NestPostProcessor&)>;

using WordAddressTest = DialectTest;

void Cut(NestPostProcessor& p) { p.tool.outputMode = kModeCutting; }

TEST_F(WordAddressTest, MovesByCutModeAndClass) {
  struct Case {
    const char* name;
    int kind;
    int cutMode;
    Steps steps;
    Lines lines;
  };
  const Case cases[] = {
      {"absolute cuts leave out the unchanged word", kNum1060Kind, 1,
       [](NestPostProcessor& p) {
         Cut(p);
         p.LineTo(100, 0);
         p.LineTo(150, 0);
         p.LineTo(150, 20.004);
       },
       {"G1X100.00", "X150.00", "Y20.00"}},
      {"a rapid writes both words", kNum1060Kind, 2,
       [](NestPostProcessor& p) {
         p.LineTo(12.347, 0);
         p.LineTo(20, 0);
       },
       {"G0X12.35Y0.00", "G0X7.65Y0.00"}},
      {"incremental cuts", kNum1060Kind, 2,
       [](NestPostProcessor& p) {
         Cut(p);
         p.LineTo(10, 0);
         p.LineTo(10, -5);
         p.LineTo(10.004, -5);
       },
       {"G1X10.00", "Y-5.00"}},
      {"a frozen height cuts with G0", kNum1060Kind, 1,
       [](NestPostProcessor& p) {
         Cut(p);
         p.tool.heightControl = 1;
         p.LineTo(10, 0);
         p.tool.heightControl = 0;
         p.LineTo(20, 0);
       },
       {"G0X10.00Y0.00", "G1X20.00"}},
      {"arcs by direction", kNum1060Kind, 2,
       [](NestPostProcessor& p) {
         Cut(p);
         p.ArcTo(20, 0, 10, 0, -1);
         p.ArcTo(0, 0, 10, 0, 0);
         p.LineTo(0, 5);
       },
       {"G2X20.00Y0.00I10.00J0.00", "G3X-20.00Y0.00I-10.00J0.00", "G1Y5.00"}},
      {"absolute arcs name end and centre", kNum1060Kind, 1,
       [](NestPostProcessor& p) {
         Cut(p);
         p.current = p.lastLineTo = {5, 5};
         p.ArcTo(25, 5, 15, 5, 1);
       },
       {"G3X25.00Y5.00I15.00J5.00"}},
      {"DigiSaf numbers every block", kDigiSafKind, 1,
       [](NestPostProcessor& p) {
         p.tool.blockNumber = 41;
         Cut(p);
         p.LineTo(1, 2);
         p.KerfRight();
         p.LineTo(3, 2);
         p.ProgramStop();
       },
       {"N41G1X1.00Y2.00", "N42G42", "N43G1X3.00", "N44M0"}},
      {"Laser numbers its moves and stops", kLaserKind, 1,
       [](NestPostProcessor& p) {
         p.LineTo(1, 2);
         p.ProgramStop();
       },
       {"N1G0X1.00Y2.00", "N2M1"}},
      {"Farley absolute: a change to 0 is written", kFarleyKind, 1,
       [](NestPostProcessor& p) {
         p.current = p.lastLineTo = {5, 5};
         p.LineTo(0, 8);
         Cut(p);
         p.LineTo(0, 0);
         p.LineTo(10, 0);
         p.ArcTo(20, 0, 15, 0, -1);
       },
       {"N10G00X0.00Y8.00", "G01Y0.00", "G01X10.00", "G02X20.00Y0.00I15.00J0.00"}},
      {"Farley incremental leaves out zero words", kFarleyKind, 2,
       [](NestPostProcessor& p) {
         p.LineTo(5, 0);
         Cut(p);
         p.LineTo(5, 7);
         p.ArcTo(15, 7, 10, 7, 1);
       },
       {"N10G00X5.00", "G01Y7.00", "G03X10.00I5.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pp = Make(c.kind, c.cutMode, "KerfStartMode=0\r\n");
    pp->current = pp->lastLineTo = pp->origin = pp->current;
    c.steps(*pp);
    EXPECT_EQ(Written(*pp), c.lines);
  }
}

TEST_F(WordAddressTest, AKerfChangeRepeatsTheNextGWord) {
  for (int kind : {kNum1060Kind, kDigiSafKind, kLaserKind}) {
    SCOPED_TRACE(kind);
    auto pp = Make(kind, 2, "KerfStartMode=0\r\n");
    Cut(*pp);
    pp->LineTo(1, 0);
    pp->LineTo(2, 0);
    pp->KerfLeft();
    pp->LineTo(3, 0);
    const Lines lines = Written(*pp);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[1].find("X1.00"), std::string::npos);
    EXPECT_EQ(lines[1].find('G'), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("G41"), std::string::npos);
    EXPECT_NE(lines[3].find("G1X1.00"), std::string::npos) << lines[3];
  }
}

TEST_F(WordAddressTest, ProcessCodesByClass) {
  struct Case {
    const char* name;
    int kind;
    std::string section;
    Lines lines;
  };
  const Case cases[] = {
      {"NUM1060", kNum1060Kind, "",
       {"M17", "M70G4F2.50", "G1X5.00", "M71", "G40", "M16", "G4F2.00"}},
      {"NUM1060 pre-pierces a plate at the thickness", kNum1060Kind, "AutoPrePierceThickness=10\r\nHeightOffDwell=1.5\r\n",
       {"M17", "M70G4F2.50", "M71", "M16", "G4F1.50", "M17", "M70G4F2.50", "G1X5.00", "M71", "G40", "M16",
        "G4F1.50"}},
      {"DigiSaf", kDigiSafKind, "",
       {"N4M21", "N5G4F2.50M70", "N6G1X5.00", "N7M70", "N8G40", "N9M20", "N10G4F2.00"}},
      {"Laser", kLaserKind, "", {"N4G1X5.00M4M14M12M5M15M13", "N5G40"}},
      {"Farley", kFarleyKind, "", {"M77", "G01X5.00", "M79", "G40"}},
      {"Farley plasma", kFarleyKind, "PlasmaOverride=1\r\n", {"M3", "M77", "G01X5.00", "M79M4", "G40"}},
  };
  ProgramConfiguration().system.LowPowerPiercing = true;
  ProgramConfiguration().system.LowPowerCutting = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pp = Make(c.kind, 1, "KerfStartMode=0\r\n" + c.section);
    pp->outsideWindow = 0;
    pp->KerfLeft();
    pp->KerfOff();
    const std::size_t before = Written(*pp).size();
    pp->LowPowerPierce();
    pp->LowPowerCut();
    pp->KerfLeft();
    pp->ProcessOn();
    pp->ProcessOn();
    Cut(*pp);
    pp->LineTo(5, 0);
    pp->ProcessOff();
    pp->ProcessOff();
    pp->KerfOff();
    Lines lines = Written(*pp);
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(before));
    // The kerf-left block before the process codes, the same in each.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("G41"), std::string::npos) << lines.front();
    lines.erase(lines.begin());
    EXPECT_EQ(lines, c.lines);
  }
}

TEST_F(WordAddressTest, MarkingLoopsStopsAndReclamps) {
  struct Case {
    const char* name;
    int kind;
    Steps steps;
    Lines lines;
  };
  const Case cases[] = {
      {"NUM1060 marks silently, loops only count", kNum1060Kind,
       [](NestPostProcessor& p) {
         p.LineOffset(1);
         p.LineOn();
         p.BeginLoop();
         p.EndLoop();
         p.LineTo(1, 0);
         p.LineOff();
       },
       {"G0X1.00Y0.00"}},
      {"DigiSaf line codes", kDigiSafKind,
       [](NestPostProcessor& p) {
         p.LineOn();
         p.LineOn();
         p.LineOff();
       },
       {"N1M71", "N2M70"}},
      {"Laser marking rides on the moves", kLaserKind,
       [](NestPostProcessor& p) {
         p.BeginLoop();
         p.LineOn();
         p.tool.outputMode = kModeMarking;
         p.LineTo(1, 0);
         p.LineOff();
         p.EndLoop();
       },
       {"N1", "N2G1X1.00M4M16M5", "G54L-1"}},
      {"Farley marking codes", kFarleyKind,
       [](NestPostProcessor& p) {
         p.LineOffset(1);
         p.LineOn();
         p.LineOff();
         p.LineOffset(0);
         p.BeginLoop();
         p.EndLoop();
         p.ProgramStop();
       },
       {"G04X1.0", "M09", "M10", "G04X1.0", "N10", "G54L-10", "M0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pp = Make(c.kind, 1, "KerfStartMode=0\r\n");
    c.steps(*pp);
    EXPECT_EQ(Written(*pp), c.lines);
  }

  struct Reclamp {
    int kind;
    Lines lines;
  };
  const Reclamp reclamps[] = {
      {kNum1060Kind, {"Reclamp", "G1X-1000.00Y10.00"}},
      {kDigiSafKind, {"N1Reclamp", "N2G1X-1000.00Y10.00"}},
      {kLaserKind, {"N1G4M19", "N2G1X-1000.00Y10.00"}},
      {kFarleyKind, {"G01X1000.00Y10.00"}},
  };
  for (const Reclamp& r : reclamps) {
    SCOPED_TRACE(r.kind);
    auto pp = Make(r.kind, 1, "KerfStartMode=0\r\nPlateClampIncX=2000\r\n");
    ASSERT_EQ(pp->Reclamp(), 1);
    Cut(*pp);
    pp->LineTo(1000, 10);
    EXPECT_EQ(Written(*pp), r.lines);
  }

  // A place one clamp travel on from the last one: the classes that write
  // the clamp's coordinates leave out what the control already holds, and
  // Farley, whose places are the plate's, moves the control there.
  const Reclamp repeats[] = {
      {kNum1060Kind, {"G1X500.00Y10.00", "Reclamp", "G1Y20.00"}},
      {kDigiSafKind, {"N1G1X500.00Y10.00", "N2Reclamp", "N3G1Y20.00"}},
      {kLaserKind, {"N1G1X500.00Y10.00", "N2G4M19", "N3G1Y20.00"}},
      {kFarleyKind, {"G01X500.00Y10.00", "G01X2500.00", "G01Y20.00"}},
  };
  for (const Reclamp& r : repeats) {
    SCOPED_TRACE(r.kind);
    auto pp = Make(r.kind, 1, "KerfStartMode=0\r\nPlateClampIncX=2000\r\n");
    Cut(*pp);
    pp->LineTo(500, 10);
    ASSERT_EQ(pp->Reclamp(), 1);
    pp->LineTo(2500, 10);
    pp->LineTo(2500, 20);
    EXPECT_EQ(Written(*pp), r.lines);
  }
}

TEST_F(WordAddressTest, StartCodesFollowTheCutMode) {
  struct Case {
    int kind;
    int cutMode;
    const char* start;
  };
  const Case cases[] = {
      {kNum1060Kind, 1, "%@ProgID@,G71G90,F@FeedRate@"},
      {kNum1060Kind, 2, "%@ProgID@,G71G91,F@FeedRate@"},
      {kDigiSafKind, 2, "%@ProgID@,N@BlockNo@G29X@PlateX@Y@PlateY@,N@BlockNo@G71G91F@FeedRate@"},
      {kFarleyKind, 1, "G59P10333,(O@ProgID@,G71,G90G50X0Y0,G39AV0,F@FeedRate@"},
      {kFarleyKind, 2, "G59P10333,(O@ProgID@,G71,G91G50X0Y0,G39AV0,F@FeedRate@"},
      {kLaserKind, 2, "%,N@BlockNo@,G29X@PlateX@Y@PlateY@P@ProgID@H1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    EXPECT_EQ(Make(c.kind, c.cutMode)->settings.startCode, c.start);
  }
  EXPECT_EQ(Make(kNum1060Kind, 2, "StartCode=G90\r\n")->settings.startCode, "G90") << "a configured code stands";
}

TEST_F(WordAddressTest, AnUnknownCutModeAbandonsTheRunAtTheFirstMove) {
  for (int kind : {kNum1060Kind, kDigiSafKind, kLaserKind, kFarleyKind}) {
    SCOPED_TRACE(kind);
    ui.ForgetTold();
    const std::string entry = "Cell2," + std::to_string(kind) + ",3";
    auto pp = Make(kind, 3, "[PostProcessors]\r\nPostProc1=" + entry + "\r\n");
    pp->KerfOff();
    EXPECT_THROW(pp->LineTo(10, 0), PostProcessAbort);
    EXPECT_THROW(pp->ArcTo(10, 0, 5, 0, 1), PostProcessAbort);
    const std::string told = "Unknown Cut Mode 3: the cut mode is the third field of setting PostProc1 in section "
                             "[PostProcessors] of " + Config().string() + ", which reads \"PostProc1=" + entry +
                             "\". It is 1 (absolute) or 2 (incremental), as in PostProc1=Cell2," +
                             std::to_string(kind) + ",1.\nAbandoning Post Processing";
    EXPECT_EQ(ui.Told(), (std::vector<std::string>{told, told}));
  }
  auto pp = Make(kNum1060Kind, 1);
  pp->tool.outputMode = kModeNone;
  EXPECT_THROW(pp->LineTo(10, 0), PostProcessAbort) << "no straight block outside the three modes";
}

}  // namespace
}  // namespace korv

namespace korv {
namespace {

using ChordTest = testing::DialectTest;

// Arcs of a radius beyond MaxRadius go out as chords, in every class.
TEST_F(ChordTest, LargeArcsAreWrittenAsStraightBlocks) {
  struct Case {
    int kind;
    int cutMode;
    const char* arcWord;
  };
  const Case cases[] = {{kBurnyKind, 0, nullptr}, {kNce500Kind, 0, nullptr}, {kNum1060Kind, 1, "G3"},
                        {kDigiSafKind, 2, "G3"}, {kLaserKind, 1, "G3"}, {kFarleyKind, 2, "G03"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto pp = Make(c.kind, c.cutMode, "MaxRadius=5\r\nChordHeight=0.5\r\nKerfStartMode=0\r\n");
    pp->tool.outputMode = kModeCutting;
    pp->current = pp->lastLineTo = {10, 0};
    pp->ArcTo(0, 10, 0, 0, 1);
    const std::vector<std::string> lines = Written(*pp);
    // 2 acos(9.5 / 10) is 0.635 rad: two chord points on a quarter, then the end.
    EXPECT_EQ(lines.size(), 3u);
    for (const std::string& line : lines) {
      if (c.arcWord == nullptr) {
        // A Burny straight block is two signed numbers; an arc has five signs.
        EXPECT_EQ(std::count_if(line.begin(), line.end(), [](char ch) { return ch == '+' || ch == '-'; }), 2) << line;
      } else {
        EXPECT_EQ(line.find(c.arcWord), std::string::npos) << line;
      }
    }
    EXPECT_NEAR(pp->current.x, 0, 0.01);
    EXPECT_NEAR(pp->current.y, 10, 0.01);
  }
}

}  // namespace
}  // namespace korv
