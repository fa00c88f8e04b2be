#include <gtest/gtest.h>

#include "tapetools/tests/filter/filter_test_helpers.h"

namespace korv {
namespace {

using testing::Lines;
using testing::RunFilterOn;

const std::string kTape = Lines({"", "*HEADER", "O1234", "%0001", "N10 G1 X5", "", "*BODY", "N20\tM3 X 1",
                                 "%", "M30 END", "%", "TAIL"});

TEST(WordAddressStripperTest, EachSwitchDropsItsPart) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> lines;
  } cases[] = {
      {{}, {"", "*HEADER", "O1234", "%0001", "N10 G1 X5", "", "*BODY", "N20\tM3 X 1", "%", "M30 END", "%", "TAIL"}},
      {{"-AY"}, {"%0001", "N10 G1 X5", "", "*BODY", "N20\tM3 X 1", "%", "M30 END", "%", "TAIL"}},
      {{"-BY"}, {"", "*HEADER", "O1234", "N10 G1 X5", "", "*BODY", "N20\tM3 X 1", "%", "M30 END", "%", "TAIL"}},
      // The third "%" line is a footer line: -C keeps it, -D drops it.
      {{"-CY"}, {"", "*HEADER", "O1234", "%0001", "N10 G1 X5", "", "*BODY", "N20\tM3 X 1", "M30 END", "%", "TAIL"}},
      {{"-DY"}, {"", "*HEADER", "O1234", "%0001", "N10 G1 X5", "", "*BODY", "N20\tM3 X 1", "%"}},
      {{"-SY"}, {"", "*HEADER", "O1234", "%0001", "N10G1X5", "", "*BODY", "N20\tM3X1", "%", "M30 END", "%", "TAIL"}},
      {{"-AY", "-BY", "-CY", "-DY"}, {"N10 G1 X5", "", "*BODY", "N20\tM3 X 1"}},
      {{"-Ay", "-BYES", "-S1"}, {"", "*HEADER", "O1234", "%0001", "N10 G1 X5", "", "*BODY", "N20\tM3 X 1", "%", "M30 END", "%", "TAIL"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunFilterOn(StripWordAddress, kTape, c.args), Lines(c.lines)) << ::testing::PrintToString(c.args);
  }
}

TEST(WordAddressStripperTest, TapeWithoutPercentIsAllHeader) {
  std::string tape = "N1 G1\r\nN2 G0\n N3";  // mixed line ends, last line without one
  EXPECT_EQ(RunFilterOn(StripWordAddress, tape, {"-SY"}), Lines({"N1 G1", "N2 G0", " N3"}));
  EXPECT_EQ(RunFilterOn(StripWordAddress, tape, {"-AY"}), "");
  EXPECT_EQ(RunFilterOn(StripWordAddress, "", {}), "");
}

TEST(WordAddressStripperTest, ReportsItsNameVersionFilesAndOptions) {
  std::string log;
  RunFilterOn(StripWordAddress, "", {"-I/in.tap", "-O/out.p01", "-TWORDADDRESS", "-AY", "-Q7"}, &log);
  EXPECT_EQ(log,
            "Filter Type: Word Address, Header/Footer Stripper\n"
            "Version: 1.00 4-December-1996\n"
            "Input File: /in.tap\n"
            "Output File: /out.p01\n"
            "Options: -AY -Q7\n");
  RunFilterOn(StripWordAddress, "", {"-I/in.tap", "-O/out.p01", "-TWORDADDRESS"}, &log);
  EXPECT_NE(log.find("Options: (Default)\n"), std::string::npos);
}

}  // namespace
}  // namespace korv
