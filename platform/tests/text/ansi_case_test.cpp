#include "platform/text/ansi_case.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

TEST(AnsiCase, FoldsAsciiAndAccentedLettersOnly) {
  // Lower-case text, its upper case: letters of the code page fold, the
  // signs among them (division, multiplication) and everything else stay.
  EXPECT_EQ(UpperAnsi("abc xyz 09_[`{"), "ABC XYZ 09_[`{");
  EXPECT_EQ(UpperAnsi("\xE0\xE9\xFE\xF7\x9A\x9C\x9E\xFF"), "\xC0\xC9\xDE\xF7\x8A\x8C\x8E\x9F");
  EXPECT_EQ(LowerAnsi("\xC0\xC9\xDE\xD7\x8A\x8C\x8E\x9F"), "\xE0\xE9\xFE\xD7\x9A\x9C\x9E\xFF");
  EXPECT_EQ(UpperAnsi("\xDF\xB5\x80"), "\xDF\xB5\x80");  // sharp s, micro sign, euro have no pair
  EXPECT_EQ(UpperAnsiChar('q'), 'Q');
  EXPECT_EQ(LowerAnsiChar('\xC4'), '\xE4');
}

TEST(AnsiCase, ComparesWithoutRegardToCase) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"Nest.INI", "nest.ini", 0},
      {"Pl\xC4tte", "pl\xE4TTE", 0},  // Ä and ä are one letter
      {"\x8Aroub", "\x9Aroub", 0},
      {"abc", "abd", -1},
      {"ab", "ABC", -1},
      {"b", "A", 1},
      {"_", "a", 1},  // letters compare upper-cased, so "A" sorts below "_"
      {"\xD7", "\xF7", -1},  // × and ÷ are not letters
      {"", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(EqualsNoCase(c.a, c.b), c.order == 0);
    const int order = CompareNoCase(c.a, c.b);
    EXPECT_EQ((order > 0) - (order < 0), c.order);
    const int reverse = CompareNoCase(c.b, c.a);
    EXPECT_EQ((reverse > 0) - (reverse < 0), -c.order);
  }
}

}  // namespace
}  // namespace korv
