// The one reading of a stored nesting option, which the system manager and
// the nesting program both use: the texts a hand-edited or an older
// nestuser.ini may hold, read as a switch and as a number.
#include "tables/nest_option_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace korv {
namespace {

using namespace korv::tables;

constexpr NestOptionKey kSwitch{"Switch", "0", NestOptionType::kSwitch};
constexpr NestOptionKey kNumber{"Number", "50", NestOptionType::kNumber};

TEST(NestOptionValue, EachStoredTextReadsAsOneSwitchAndOneNumber) {
  struct Case {
    std::string stored;
    double asSwitch;
    double asNumber;
  };
  const Case cases[] = {
      // What the two families write.
      {"0", 0, 0}, {"1", 1, 1}, {"50", 1, 50}, {"12.5", 1, 12.5}, {".5", 1, 0.5},
      {"1E+07", 1, 1e7}, {"1E-05", 1, 1e-5},
      // Empty: "Key=" is present and reads as no number.
      {"", 0, 0},
      // Blanks before the number (a quoted value keeps them).
      {" 5", 1, 5}, {"\t7", 1, 7}, {"  .25", 1, 0.25},
      // Signs: a negative switch is on, a negative number is 0.
      {"-1", 1, 0}, {"+3", 1, 3}, {"-0.5", 1, 0}, {"+.5", 1, 0.5}, {"-0", 0, 0}, {"- 5", 0, 0},
      // Decimals: a non-zero fraction is on; the point is the only separator.
      {"0.5", 1, 0.5}, {"0.001", 1, 0.001}, {"5.", 1, 5}, {"000.000", 0, 0}, {"1,5", 1, 1},
      // Exponents, with and without digits after them.
      {"1e2", 1, 100}, {"2.5E-1", 1, 0.25}, {"2e", 1, 2}, {"3e+", 1, 3}, {"0e5", 0, 0}, {"1e-400", 1, 0},
      // Garbage after a number is left; a text without one is 0.
      {"12abc", 1, 12}, {"10mm", 1, 10}, {"1 2", 1, 1}, {"abc", 0, 0}, {".", 0, 0}, {"-", 0, 0}, {"e5", 0, 0},
      // The C runtime's other spellings are no number here.
      {"0x10", 0, 0}, {"inf", 0, 0}, {"nan", 0, 0}, {"infinity", 0, 0},
      // Long numbers.
      {"99999999999999999999", 1, 1e20}, {"0000000000000000000001", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("stored \"" + c.stored + "\"");
    EXPECT_EQ(ReadNestOption(kSwitch, c.stored), c.asSwitch);
    EXPECT_EQ(ReadNestOption(kNumber, c.stored), c.asNumber);
  }
}

TEST(NestOptionValue, ANumberTooLargeForADoubleIsInfinite) {
  EXPECT_TRUE(std::isinf(ReadNestOption(kNumber, "1e400")));
  EXPECT_EQ(ReadNestOption(kNumber, "-1e400"), 0);
  EXPECT_EQ(ReadNestOption(kSwitch, "1e400"), 1);
}

}  // namespace
}  // namespace korv
