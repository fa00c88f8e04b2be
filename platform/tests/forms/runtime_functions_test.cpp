// The runtime functions as tables: what the form programs write into files,
// log lines and messages depends on every one of these texts.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/clock/clock.h"
#include "platform/forms/runtime/date_time.h"
#include "platform/forms/runtime/number_text.h"
#include "platform/forms/runtime/runtime_errors.h"

namespace korv {
namespace {

// A number without a text of its own falls back to the general one, as 12345 shows, and 0 stands
// for no error.
TEST(RuntimeErrors, NumbersAndTexts) {
  struct Case {
    int number;
    const char* text;
  };
  const Case cases[] = {
      {53, "File not found"},        {55, "File already open"},     {57, "Device I/O error"},
      {67, "Too many files"},        {70, "Permission denied"},     {6, "Overflow"},
      {68, "Device unavailable"},    {76, "Path not found"},        {380, "Invalid property value"},
      {30009, "Invalid Row value"},  {8002, "Invalid port number"}, {10061, "Connection is forcefully rejected"},
      {10060, "Connection timed out"}, {32755, "Cancel was selected."},
      {12345, "Application-defined or object-defined error"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorText(c.number), c.text) << c.number;
  EXPECT_EQ(RuntimeError::Of(53).description, "File not found");
  EXPECT_TRUE(RuntimeError::Of(0).ok());
}

// Several host errors may share one number: EACCES and EROFS both give 70, and EINVAL gives the
// same 57 as EIO.
TEST(RuntimeErrors, HostFailuresMapToRuntimeNumbers) {
  struct Case {
    int err;
    int number;
  };
  const Case cases[] = {{ENOENT, 53}, {ENOTDIR, 76}, {EACCES, 70}, {EROFS, 70}, {EMFILE, 67},
                        {ENOSPC, 61}, {ENXIO, 68},   {EIO, 57},    {EINVAL, 57}};
  for (const Case& c : cases) EXPECT_EQ(ErrorFromErrno(c.err), c.number) << c.err;
}

// Str puts a blank where a minus sign would stand, ShortDecimal does not, and both drop the zero
// before the point. ShortDecimal keeps seven significant digits, so 12.345678 becomes 12.34568,
// and it already writes 1E+07 where Str still writes out 10000000.
TEST(NumberText, StrKeepsItsLeadingBlank) {
  struct Case {
    double value;
    const char* str;
    const char* shortDecimal;
  };
  const Case cases[] = {
      {5, " 5", "5"},           {-5, "-5", "-5"},          {0, " 0", "0"},
      {0.5, " .5", ".5"},       {-0.75, "-.75", "-.75"},   {2.5, " 2.5", "2.5"},
      {1e7, " 10000000", "1E+07"}, {0.00001, " 1E-05", "1E-05"}, {1234567, " 1234567", "1234567"},
      {7.85, " 7.85", "7.85"},  {1e20, " 1E+20", "1E+20"}, {12.345678, " 12.345678", "12.34568"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Str(c.value), c.str);
    EXPECT_EQ(ShortDecimal(c.value), c.shortDecimal);
  }
  EXPECT_EQ(CStr(5), "5");
  EXPECT_EQ(StrSingle(0.5), " .5");
  EXPECT_EQ(StrSingle(-2), "-2");
}

// Halves go away from zero here: 2.5 under "000" gives 003, while RoundHalfEven gives 2. The
// double nearest 2.675 lies just below it and must still give 2.68, so rounding the exact binary
// value would fail. A negative value that rounds to zero loses its sign.
TEST(NumberText, PictureFormats) {
  struct Case {
    double value;
    const char* picture;
    const char* text;
  };
  const Case cases[] = {
      {120.5, "0.00", "120.50"}, {-3.25, "0.00", "-3.25"}, {0, "0.00", "0.00"},     {2.675, "0.00", "2.68"},
      {0.004, "0.00", "0.00"},   {-0.004, "0.00", "0.00"}, {50, "0.00", "50.00"},   {7, "000", "007"},
      {1234, "000", "1234"},     {2.5, "000", "003"},      {99.995, "0.00", "100.00"}, {3, "00", "03"},
      {1.5, "#0.0#", "1.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.value, c.picture), c.text) << c.value << " " << c.picture;
}

// A tie goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. CInt and CLng check their
// range and return no value when it is exceeded: 3e9 is too large for 32 bits.
TEST(NumberText, WholeNumbersHalveToEven) {
  struct Case {
    double value;
    double rounded;
  };
  const Case cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {2.51, 3}};
  for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
  EXPECT_EQ(CInt(32767.4).value(), 32767);
  EXPECT_FALSE(CInt(32767.5).has_value());  // rounds to 32768: overflow
  EXPECT_EQ(CInt(-32768).value(), -32768);
  EXPECT_FALSE(CLng(3e9).has_value());
  EXPECT_EQ(CLng(-2.5).value(), -2);
}

// Val understands exponents with E or D and the prefixes &H, &O and a bare & for octal, while
// LeadingDecimal stops at the first letter: "1e3" is 1000 to one and 1 to the other. Four hex
// digits are read as a signed 16-bit number, so &HFFFF is -1, but &h10000 is 65536. An exponent
// without digits is ignored, and "inf" must not count as a number.
TEST(NumberText, LeadingNumbers) {
  struct Case {
    const char* text;
    double val;
    double decimal;
  };
  const Case cases[] = {
      {"10mm", 10, 10},   {"  2.5mm, 3", 2.5, 2.5}, {"-.5", -0.5, -0.5}, {"mm", 0, 0},   {"", 0, 0},
      {"1e3", 1000, 1},   {"1D2", 100, 1},          {"&H1F", 31, 0},     {"&HFFFF", -1, 0}, {"&h10000", 65536, 0},
      {"&O17", 15, 0},    {"&17", 15, 0},           {"\t42x", 42, 42},   {"+7", 7, 7},   {"1e", 1, 1},
      {"inf", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Val(c.text), c.val);
    EXPECT_EQ(LeadingDecimal(c.text), c.decimal);
  }
}

TEST(DateTime, TextsOfTheWallClock) {
  // Held in an optional so that the test can end the stepped clock before its own scope ends.
  std::optional<TestClock> clock(std::in_place, LocalDateTime{2010, 8, 17, 18, 0, 57, 250});
  LocalDateTime t = Now();
  EXPECT_EQ(JobStamp(t), "100817180057");
  EXPECT_EQ(FormatDateTime(t, "yyyy-mm-dd"), "2010-08-17");
  EXPECT_EQ(FormatDateTime(t, "hh:mm:ss"), "18:00:57");
  EXPECT_EQ(FormatDateTime(t, "dd/mm/yy hh:mm"), "17/08/10 18:00");
  EXPECT_EQ(ShortDate(t), "17/08/2010");
  EXPECT_EQ(GeneralDate(t), "17/08/2010 18:00:57");
  // The milliseconds count as a fraction: 64800 seconds for 18 hours, plus 57.25.
  EXPECT_DOUBLE_EQ(SecondsSinceMidnight(), 18 * 3600 + 57.25);

  // Stepping over midnight and a month end.
  clock->SetLocal({2010, 8, 31, 23, 59, 59, 0});
  // Two seconds after 23:59:59 is 00:00:01 on the first of September, so the date and the seconds
  // since midnight both have to roll over.
  clock->Advance(2000);
  EXPECT_EQ(JobStamp(Now()), "100901000001");
  EXPECT_DOUBLE_EQ(SecondsSinceMidnight(), 1.0);
  clock->SetLocal({2000, 2, 28, 12, 0, 0, 0});
  // 2000 is a leap year although it ends a century, so a day after 28 February is the 29th.
  clock->Advance(24 * 3600 * 1000);
  EXPECT_EQ(ShortDate(Now()), "29/02/2000");
  // With the test clock destroyed, Now() reads the real time again; the year check would fail if
  // the stepped date in 2000 were still in force.
  clock.reset();
  EXPECT_FALSE(ClockIsStepped());
  EXPECT_GE(Now().year, 2020);
}

}  // namespace
}  // namespace korv
