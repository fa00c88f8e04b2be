#include <gtest/gtest.h>

#include "tapetools/tests/tape/tape_test_helpers.h"

namespace korv {
namespace {

using testing::Describe;
using testing::LoadTape;
using testing::Tape;

struct Case {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> entities;
};

void Check(const char* dialect, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    auto loaded = LoadTape(Tape(c.lines));
    EXPECT_EQ(loaded.dialect, dialect) << c.name;
    EXPECT_EQ(Describe(loaded.entities), c.entities) << c.name;
    EXPECT_TRUE(loaded.messages.empty()) << c.name;
  }
}

TEST(BystronicParserTest, BlocksRunAtTheNextNWord) {
  Check(kDialectBystronic,
        {
            {"pierce, rapid and cut",
             {"(G29)", "N10 G0 X10 Y0 M4", "N20 G1 X20 Y0", "N30"},
             {"pierce (0,0) rgb 255,0,0", "line (0,0)-(10,0) rgb 0,0,0 style 2 width 1 kerf 0",
              "line (10,0)-(20,0) rgb 0,0,0 style 0 width 2 kerf 0"}},
            {"words after the last N are not drawn",
             {"(G29)", "N10 G0 X10 Y0 M4", "N20 G1 X20 Y0"},
             {"pierce (0,0) rgb 255,0,0", "line (0,0)-(10,0) rgb 0,0,0 style 2 width 1 kerf 0"}},
            {"shift line and offset",
             {"N10 G29 X100", "N20 G4 M19", "N30 G1 X10 Y0", "N40"},
             {"line (0,0)-(100,0) rgb 255,0,0 style 2 width 1 kerf 0",
              "line (100,0)-(110,0) rgb 0,127,0 style 0 width 2 kerf 0"}},
            {"a skipped N forgets the block",
             {"(G29)", "N10 G1 X10 M4", "/N20 G1 X50", "N30", "N40"},
             {"line (0,0)-(50,0) rgb 0,127,0 style 0 width 2 kerf 0"}},
            {"alternate draws blue, marking grey, blue pierce",
             {"(G29)", "N1 M4 M12 M14", "N2 G1 X10 Y0", "N3 M13", "N4 M10 X20", "N5 M5 M15", "N6 M4 G0 X30",
              "N7"},
             {"pierce (0,0) rgb 0,0,255", "line (0,0)-(10,0) rgb 0,0,255 style 0 width 2 kerf 0",
              "line (10,0)-(20,0) rgb 191,191,191 style 0 width 2 kerf 0",
              "pierce (20,0) rgb 255,0,0", "line (20,0)-(30,0) rgb 0,0,0 style 2 width 1 kerf 0"}},
            {"arcs, kerf and G92",
             {"(G29)", "N1 G41", "N2 G2 X10 Y10 I10 J0", "N3 G42", "N4 G3 X0 Y0 I0 J10", "N5 G92 X5 Y5",
              "N6 G40", "N7 G1 X6", "N8"},
             {"arc (0,0)-(10,10) c (10,0) dir 1 rgb 0,127,0 style 0 width 2 kerf 1",
              "arc (10,10)-(0,0) c (0,10) dir 0 rgb 0,127,0 style 0 width 2 kerf 3",
              "line (5,5)-(6,5) rgb 0,127,0 style 0 width 2 kerf 2"}},
            {"G91 makes the words increments until G90",
             {"(G29)", "N1 G91", "N2 G0 X10 Y5", "N3 G1 X10", "N4 G3 Y10 J5", "N5 G90 G1 X0", "N6 Y0", "N7"},
             {"line (0,0)-(10,5) rgb 0,127,0 style 2 width 1 kerf 0",
              "line (10,5)-(20,5) rgb 0,127,0 style 0 width 2 kerf 0",
              "arc (20,5)-(20,15) c (20,10) dir 0 rgb 0,127,0 style 0 width 2 kerf 0",
              "line (20,15)-(0,15) rgb 0,127,0 style 0 width 2 kerf 0",
              "line (0,15)-(0,0) rgb 0,127,0 style 0 width 2 kerf 0"}},
            {"the shift of a reclamp moves incremental blocks too",
             {"(G29)", "N1 G29 X100", "N2 G91", "N3 G1 X10", "N4 G4 M19", "N5 G1 X10", "N6"},
             {"line (0,0)-(10,0) rgb 0,127,0 style 0 width 2 kerf 0",
              "line (10,0)-(110,0) rgb 255,0,0 style 2 width 1 kerf 0",
              "line (110,0)-(120,0) rgb 0,127,0 style 0 width 2 kerf 0"}},
            {"lower case draws nothing", {"(G29)", "n10 g1 x5", "n20"}, {}},
            {"an arc back to its start is a whole circle",
             {"(G29)", "N1 G0 X10 Y0", "N2 G3 X10 Y0 I0 J0", "N3 G1", "N4"},
             {"line (0,0)-(10,0) rgb 0,127,0 style 2 width 1 kerf 0",
              "arc (10,0)-(10,0) c (0,0) dir 0 rgb 0,127,0 style 0 width 2 kerf 0"}},
        });
}

TEST(BystronicParserTest, UnknownGCodeShowsAMessagePerNWord) {
  auto loaded = LoadTape(Tape({"(G29)", "N1 G5", "N2", "N3 G-7", "N4 G2.5 X5"}));
  EXPECT_EQ(loaded.messages, (std::vector<std::string>{"UnKnown G-Code: 5", "UnKnown G-Code: 5",
                                                       "UnKnown G-Code:-7"}));
}

TEST(FarleyParserTest, EveryLineIsABlock) {
  Check(kDialectFarley,
        {
            {"moves need G0 or G1",
             {"G59", "X10 Y10", "G1"},
             {"line (0,0)-(10,10) rgb 0,127,0 style 0 width 2 kerf 0"}},
            {"incremental and absolute",
             {"G59", "G91 G1 X5 Y0", "G1 X5 Y0", "G90 G1 X5 Y0"},
             {"line (0,0)-(5,0) rgb 0,127,0 style 0 width 2 kerf 0",
              "line (5,0)-(10,0) rgb 0,127,0 style 0 width 2 kerf 0",
              "line (10,0)-(5,0) rgb 0,127,0 style 0 width 2 kerf 0"}},
            {"tool codes, kerf and arcs",
             {"G59", "G0 X10", "M77 G41", "G2 X20 Y0 I15 J0 M79", "G42 G91 G3 X0 Y10 I0 J5", "M70 G1 X1"},
             {"line (0,0)-(10,0) rgb 0,127,0 style 2 width 1 kerf 0", "pierce (10,0) rgb 255,0,0",
              "arc (10,0)-(20,0) c (15,0) dir 1 rgb 0,0,0 style 0 width 2 kerf 1",
              "arc (20,0)-(20,10) c (20,5) dir 0 rgb 0,127,0 style 0 width 2 kerf 3",
              "line (20,10)-(21,10) rgb 0,127,0 style 0 width 2 kerf 3"}},
            {"line and arc on one line, line first",
             {"G59", "G1 G3 X10 Y0 I5 J0"},
             {"line (0,0)-(10,0) rgb 0,127,0 style 0 width 2 kerf 0",
              "arc (10,0)-(10,0) c (5,0) dir 0 rgb 0,127,0 style 0 width 2 kerf 0"}},
            {"lower case draws nothing", {"G59", "g1x5"}, {}},
            {"the X of a dwell is no place",
             {"G59", "G90", "G0 X10 Y5", "G04 X1.0", "G1 Y8"},
             {"line (0,0)-(10,5) rgb 0,127,0 style 2 width 1 kerf 0",
              "line (10,5)-(10,8) rgb 0,127,0 style 0 width 2 kerf 0"}},
        });
}

TEST(NumParserTest, StraightMovesAreModal) {
  Check(kDialectNum,
        {
            {"a rapid stays a rapid, a cut a cut",
             {"G71", "G0 X10 Y0", "X20 Y0", "G1 X30", "Y10", "G0 X0", "Y0"},
             {"line (0,0)-(10,0) rgb 0,127,0 style 2 width 1 kerf 0",
              "line (10,0)-(20,0) rgb 0,127,0 style 2 width 1 kerf 0",
              "line (20,0)-(30,0) rgb 0,127,0 style 0 width 2 kerf 0",
              "line (30,0)-(30,10) rgb 0,127,0 style 0 width 2 kerf 0",
              "line (30,10)-(0,10) rgb 0,127,0 style 2 width 1 kerf 0",
              "line (0,10)-(0,0) rgb 0,127,0 style 2 width 1 kerf 0"}},
            {"after an arc a line is a cut",
             {"G71", "G0 X10", "G2 X20 Y0 I15 J0", "X30"},
             {"line (0,0)-(10,0) rgb 0,127,0 style 2 width 1 kerf 0",
              "arc (10,0)-(20,0) c (15,0) dir 1 rgb 0,127,0 style 0 width 2 kerf 0",
              "line (20,0)-(30,0) rgb 0,127,0 style 0 width 2 kerf 0"}},
            {"tool codes M70 and M71",
             {"G21", "M70", "G1 X5 M71", "X6"},
             {"pierce (0,0) rgb 255,0,0", "line (0,0)-(5,0) rgb 0,0,0 style 0 width 2 kerf 0",
              "line (5,0)-(6,0) rgb 0,127,0 style 0 width 2 kerf 0"}},
            {"an arc after a cut is only an arc",
             {"G21", "G1 X10", "G2 X20 Y0 I15 J0"},
             {"line (0,0)-(10,0) rgb 0,127,0 style 0 width 2 kerf 0",
              "arc (10,0)-(20,0) c (15,0) dir 1 rgb 0,127,0 style 0 width 2 kerf 0"}},
            {"Farley tool codes mean nothing", {"G71", "M77", "X5"}, {}},
            {"DigiSaf switches the torch off with M70 too: no pierce there",
             {"G21", "N10M21", "N20G4F1.00M70", "N30G1X5", "N40M70", "N50M20", "N60G0X10", "N70M21",
              "N80G4F1.00M70", "N90G1X20", "N100M70"},
             // (The blocks without a motion code repeat the modal move,
             // drawn with no length.)
             {"pierce (0,0) rgb 255,0,0", "line (0,0)-(5,0) rgb 0,0,0 style 0 width 2 kerf 0",
              "line (5,0)-(5,0) rgb 0,0,0 style 0 width 2 kerf 0", "line (5,0)-(5,0) rgb 0,127,0 style 0 width 2 kerf 0",
              "line (5,0)-(10,0) rgb 0,127,0 style 2 width 1 kerf 0",
              "line (10,0)-(10,0) rgb 0,127,0 style 2 width 1 kerf 0", "pierce (10,0) rgb 255,0,0",
              "line (10,0)-(10,0) rgb 0,0,0 style 2 width 1 kerf 0",
              "line (10,0)-(20,0) rgb 0,0,0 style 0 width 2 kerf 0",
              "line (20,0)-(20,0) rgb 0,0,0 style 0 width 2 kerf 0"}},
            {"DigiSaf marks from M71 to M70, and the torch is lit by the next M70",
             {"G21", "N10G0X10", "N20M71", "N30G1X20", "N40M70", "N50G0X30", "N60M21", "N70G4F1.00M70",
              "N80G1X40", "N90M70", "N100G0X50"},
             {"line (0,0)-(10,0) rgb 0,127,0 style 2 width 1 kerf 0",
              "line (10,0)-(10,0) rgb 0,127,0 style 2 width 1 kerf 0",
              "line (10,0)-(20,0) rgb 0,127,0 style 0 width 2 kerf 0",
              "line (20,0)-(20,0) rgb 0,127,0 style 0 width 2 kerf 0",
              "line (20,0)-(30,0) rgb 0,127,0 style 2 width 1 kerf 0",
              "line (30,0)-(30,0) rgb 0,127,0 style 2 width 1 kerf 0", "pierce (30,0) rgb 255,0,0",
              "line (30,0)-(30,0) rgb 0,0,0 style 2 width 1 kerf 0",
              "line (30,0)-(40,0) rgb 0,0,0 style 0 width 2 kerf 0",
              "line (40,0)-(40,0) rgb 0,0,0 style 0 width 2 kerf 0",
              "line (40,0)-(50,0) rgb 0,127,0 style 2 width 1 kerf 0"}},
            {"the pre-pierce of both controls: M70 on, M71 off, M70 on",
             {"G21", "M17", "M70G4F1.00", "M71", "M16", "G4F0.50", "M17", "M70G4F1.00", "G1X5", "M71"},
             {"pierce (0,0) rgb 255,0,0", "pierce (0,0) rgb 255,0,0",
              "line (0,0)-(5,0) rgb 0,0,0 style 0 width 2 kerf 0", "line (5,0)-(5,0) rgb 0,0,0 style 0 width 2 kerf 0"}},
        });
}

}  // namespace
}  // namespace korv
