#include "tapetools/tape/essi_parser.h"

#include <gtest/gtest.h>

#include "platform/text/c_locale.h"
#include "tapetools/tests/tape/tape_test_helpers.h"

namespace korv {
namespace {

using testing::Describe;
using testing::LoadTape;
using testing::Tape;

TEST(EssiParserTest, TapesBecomeEntities) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> entities;
  } cases[] = {
      {"rapid, pierce and cut",
       {"5", "+1000+500", "6", "7", "+2000+0", "8"},
       {"line (0,0)-(100,50) rgb 0,127,0 style 2 width 1 kerf 0", "pierce (100,50) rgb 255,0,0",
        "line (100,50)-(300,50) rgb 0,0,0 style 0 width 2 kerf 0"}},
      {"missing dy", {"+100"}, {"line (0,0)-(10,0) rgb 0,127,0 style 3 width 1 kerf 0"}},
      {"arc directions",
       {"82", "+0+100+0+50+", "+0+100+0+50-", "+0+100+0+50"},
       {"arc (0,0)-(0,10) c (0,5) dir 0 rgb 0,127,0 style 3 width 1 kerf 0",
        "arc (0,10)-(0,20) c (0,15) dir 1 rgb 0,127,0 style 3 width 1 kerf 0",
        "arc (0,20)-(0,30) c (0,25) dir 1 rgb 0,127,0 style 3 width 1 kerf 0"}},
      {"inch mode", {"70", "+10+0", "71", "+10+0"},
       {"line (0,0)-(2.54,0) rgb 0,127,0 style 3 width 1 kerf 0",
        "line (2.54,0)-(3.54,0) rgb 0,127,0 style 3 width 1 kerf 0"}},
      {"absolute repeats are drawn with zero length", {"81", "+1000+0", "+1000+0", "82", "+ 10 0 - 5 0"},
       {"line (0,0)-(100,0) rgb 0,127,0 style 3 width 1 kerf 0",
        "line (100,0)-(100,0) rgb 0,127,0 style 3 width 1 kerf 0",
        "line (100,0)-(110,-5) rgb 0,127,0 style 3 width 1 kerf 0"}},
      {"absolute arc centre", {"81", "+100+100+100+0+"},
       {"arc (0,0)-(10,10) c (10,0) dir 0 rgb 0,127,0 style 3 width 1 kerf 0"}},
      {"an incremental arc centre", {"82", "+100+0", "+100+100+0+100+"},
       {"line (0,0)-(10,0) rgb 0,127,0 style 3 width 1 kerf 0",
        "arc (10,0)-(20,10) c (10,10) dir 0 rgb 0,127,0 style 3 width 1 kerf 0"}},
      // Its centre only true from its start: the mode says absolute, and
      // the arc is drawn through both ends.
      {"an absolute arc's centre is absolute", {"81", "+1000+0", "+2000+1000+1000+0+"},
       {"line (0,0)-(100,0) rgb 0,127,0 style 3 width 1 kerf 0",
        "arc (100,0)-(200,100) c (150,50) dir 0 rgb 0,127,0 style 3 width 1 kerf 0"}},
      {"90 and 91 as 81 and 82", {"90", "+1000+0", "+2000+0", "91", "+100+0"},
       {"line (0,0)-(100,0) rgb 0,127,0 style 3 width 1 kerf 0",
        "line (100,0)-(200,0) rgb 0,127,0 style 3 width 1 kerf 0",
        "line (200,0)-(210,0) rgb 0,127,0 style 3 width 1 kerf 0"}},
      {"the fifth number's sign is the direction", {"+0+100+0+50+1"},
       {"arc (0,0)-(0,10) c (0,5) dir 0 rgb 0,127,0 style 3 width 1 kerf 0"}},
      {"lines that are no move are passed over", {"+100", "+1+2+3", "+10X+0", "+1+2+3+4+5+6", "+100"},
       {"line (0,0)-(10,0) rgb 0,127,0 style 3 width 1 kerf 0",
        "line (10,0)-(20,0) rgb 0,127,0 style 3 width 1 kerf 0"}},
      {"codes must match exactly", {"07", "7.0", " 7 ", "+100"},
       {"pierce (0,0) rgb 255,0,0", "line (0,0)-(10,0) rgb 0,0,0 style 0 width 2 kerf 0"}},
      {"program number skipped", {"3", "+1234", "P5", "4", "+100"},
       {"line (0,0)-(10,0) rgb 0,127,0 style 3 width 1 kerf 0"}},
      {"mark on then tool off draws red", {"13", "8", "+100"},
       {"line (0,0)-(10,0) rgb 255,0,0 style 2 width 1 kerf 0"}},
      {"marking pierce and kerf codes", {"9", "29", "+100", "30", "+100", "38", "10", "+100"},
       {"pierce (0,0) rgb 0,0,0", "line (0,0)-(10,0) rgb 191,191,191 style 3 width 1 kerf 1",
        "line (10,0)-(20,0) rgb 191,191,191 style 3 width 1 kerf 3",
        "line (20,0)-(30,0) rgb 0,127,0 style 3 width 1 kerf 2"}},
      {"53 and 54 switch the tool like 7 and 8", {"53", "+100", "54", "+100", "110", "+100", "111", "+100"},
       {"pierce (0,0) rgb 255,0,0", "line (0,0)-(10,0) rgb 0,0,0 style 0 width 2 kerf 0",
        "line (10,0)-(20,0) rgb 0,127,0 style 2 width 1 kerf 0",
        "line (20,0)-(30,0) rgb 191,191,191 style 2 width 1 kerf 0",
        "line (30,0)-(40,0) rgb 0,127,0 style 2 width 1 kerf 0"}},
      {"5 and 6 end a cut as they end any move: the move after 5 is a rapid",
       {"7", "+100", "5", "+100", "6", "+100", "8", "5", "+100", "6"},
       {"pierce (0,0) rgb 255,0,0", "line (0,0)-(10,0) rgb 0,0,0 style 0 width 2 kerf 0",
        "line (10,0)-(20,0) rgb 0,0,0 style 2 width 1 kerf 0", "line (20,0)-(30,0) rgb 0,0,0 style 3 width 1 kerf 0",
        "line (30,0)-(40,0) rgb 0,127,0 style 2 width 1 kerf 0"}},
      {"53 then 5 and 6", {"53", "5", "+100", "6", "+100", "54"},
       {"pierce (0,0) rgb 255,0,0", "line (0,0)-(10,0) rgb 0,0,0 style 2 width 1 kerf 0",
        "line (10,0)-(20,0) rgb 0,0,0 style 3 width 1 kerf 0"}},
  };
  for (const Case& c : cases) {
    auto loaded = LoadTape(Tape(c.lines));
    EXPECT_EQ(loaded.dialect, kDialectEssi) << c.name;
    EXPECT_EQ(Describe(loaded.entities), c.entities) << c.name;
  }
}

// The arcs whose ends lie at unequal distances from their centre are
// named in one message after the tape: how many, and the line of the
// first, counted in the file as it stands (header and comments too).
TEST(EssiParserTest, ArcsDrawnThroughBothEndsAreNamedOnce) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> messages;
  } cases[] = {
      {"true arcs only", {"81", "+1000+0", "+2000+1000+1000+1000+", "82", "+0+0+100+0+"}, {}},
      {"one, 0.49 mm out of round", {"-HEADER", "* a comment", "82", "+1000+0", "+1000+0+504.9+0+"},
       {FormatC(kEssiArcDrawnThroughEndsFormat, 0.3, std::size_t{5})}},
      {"three", {"81", "+1000+0", "+2000+0+1504.9+0+", "* a comment", "+3000+0+2504.9+0+", "+4000+0+3504.9+0+"},
       {FormatC(kEssiArcsDrawnThroughEndsFormat, 3LL, 0.3, std::size_t{3})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto loaded = LoadTape(Tape(c.lines));
    EXPECT_EQ(loaded.dialect, kDialectEssi);
    EXPECT_EQ(loaded.messages, c.messages);
  }
}

TEST(EssiParserTest, ScanningHelpers) {
  EXPECT_TRUE(IsEssiCodeLine(""));
  EXPECT_TRUE(IsEssiCodeLine("P12"));
  EXPECT_FALSE(IsEssiCodeLine("-5"));
  std::string line = "+100-20+3.5X-";
  std::string number;
  std::vector<std::string> numbers;
  for (int i = 0; i < 5; ++i) {
    GetNextSignedNumber(line, number);
    numbers.push_back(number);
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"+100", "-20", "+3.5X", "-", ""}));
}

}  // namespace
}  // namespace korv
