/*
 * Pins how numbers are written into the tables and how typed text is cleaned and read back as a
 * number.
 */
#include "tables/table_text.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

using namespace korv::tables;

// The raw form keeps a space where a minus sign would stand: 0.5 gives " .5", while -0.75 gives
// "-.75" in both forms.
TEST(TableText, NumberTextsAsTheTablesWriteThem) {
  struct Case {
    double value;
    const char* trimmed;
    const char* raw;
  };
  const Case cases[] = {
      {0.5, ".5", " .5"},       {-0.75, "-.75", "-.75"}, {300, "300", " 300"},
      {2.5, "2.5", " 2.5"},     {0, "0", " 0"},          {7.85f, "7.85", " 7.85"},
      {1e7, "1E+07", " 1E+07"}, {1234567, "1234567", " 1234567"},
      {0.00001, "1E-05", " 1E-05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ShortDecimal(c.value), c.trimmed);
    EXPECT_EQ(ShortDecimalRaw(c.value), c.raw);
  }
}

TEST(TableText, CleaningAndLeadingNumbers) {
  EXPECT_EQ(AddLeadingZero(".5"), "0.5");
  // A negative text becomes "0", but one that is no number is left as it is.
  EXPECT_EQ(AddLeadingZero("-3"), "0");
  EXPECT_EQ(AddLeadingZero("10"), "10");
  EXPECT_EQ(AddLeadingZero("abc"), "abc");

  EXPECT_EQ(CleanInputText("  MS 1  "), "MS 1");
  // A tab ends the text, and what follows is dropped.
  EXPECT_EQ(CleanInputText("AB\tCD"), "AB");
  EXPECT_EQ(CleanInputText("Caf\xe9"), "Caf\xe9");

  struct Case {
    const char* text;
    double value;
  };
  // Reading stops at the first character that does not fit, and an exponent is not taken: "1e5"
  // gives 1.
  const Case cases[] = {{"10mm", 10}, {"  2.5mm, 3", 2.5}, {"-.5", -0.5}, {"mm", 0}, {"", 0}, {"1e5", 1}, {"inf", 0}};
  for (const Case& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace korv
