#include "platform/text/c_locale.h"

#include <gtest/gtest.h>

#include <clocale>

namespace korv {
namespace {

// Any installed locale with a decimal comma; the tests still run without one.
class DecimalCommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
      if (setlocale(LC_ALL, name)) return;
    }
  }
  void TearDown() override { setlocale(LC_ALL, "C"); }
};

TEST_F(DecimalCommaLocale, FormatsWithADecimalPoint) {
  EXPECT_EQ(FormatC("%.3f", 12.5), "12.500");
  EXPECT_EQ(FormatC("X%gY%g", -0.25, 100.0), "X-0.25Y100");
}

// A value that rounds to nothing has no sign; one that rounds to more keeps
// its own.
TEST_F(DecimalCommaLocale, FixedDecimalsNeverShowANegativeZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {-0.001, 2, "0.00"}, {-0.0, 2, "0.00"},   {-0.004, 2, "0.00"},    {-0.005001, 2, "-0.01"},
      {-0.4, 0, "0"},      {-45.59, 2, "-45.59"}, {0.001, 3, "0.001"}, {-0.00004, 4, "0.0000"},
      {12.345, 1, "12.3"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFixedC(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
}

TEST_F(DecimalCommaLocale, ParsesWithADecimalPoint) {
  EXPECT_EQ(ParseDoubleC(" 2.75 "), 2.75);
  EXPECT_FALSE(ParseDoubleC("2,75").has_value());
  EXPECT_FALSE(ParseDoubleC("").has_value());
  EXPECT_EQ(ParseLongC("-42"), -42);
  EXPECT_FALSE(ParseLongC("4x").has_value());
  size_t used = 0;
  EXPECT_EQ(StrToDoubleC("1.5X2", &used), 1.5);
  EXPECT_EQ(used, 3u);
  EXPECT_EQ(AtoiC("17abc"), 17);
}

// An int setting or field of 2^31 and more reads as the nearest int, never
// as the low 32 bits of the number.
TEST(AtoiIntC, HoldsWhatNoIntHoldsAtTheNearestLimit) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {" 42x", 42},         {"-42", -42},
      {"2147483647", 2147483647}, {"2147483648", 2147483647}, {"4294967297", 2147483647},
      {"-2147483648", -2147483647 - 1}, {"-2147483649", -2147483647 - 1},
      {"99999999999999999999999", 2147483647}, {"1.7e38", 1}, {"nan", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(AtoiIntC(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace korv
