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

TEST(AnsiCase, ComparesAndSortsWithoutRegardToCase) {
  // The byte order of the upper-cased texts, and the order of a sorted list
  // (punctuation, digits, letters, the code page's upper half), which part
  // where a punctuation mark lies above the letters in bytes or a digit
  // above a punctuation mark.
  struct Case {
    const char* a;
    const char* b;
    int noCaseOrder;
    int listOrder;
  } cases[] = {
      {"Nest.INI", "nest.ini", 0, 0},
      {"Pl\xC4tte", "pl\xE4TTE", 0, 0},  // Ä and ä are one letter
      {"\x8Aroub", "\x9Aroub", 0, 0},
      {"abc", "abd", -1, -1},
      {"ab", "ABC", -1, -1},
      {"job", "JOB1", -1, -1},
      {"b", "A", 1, 1},
      {"_", "a", 1, -1},      // underscore above "A" in bytes, before letters in a list
      {"~x", "a", 1, -1},
      {"[..]", "1", 1, -1},   // brackets before digits in a list
      {"9", "a", -1, -1},
      {"\xE9t\xE9", "zz", 1, 1},  // the code page's upper half after the letters
      {"\xD7", "\xF7", -1, -1},  // × and ÷ are not letters
      {"", "", 0, 0},
  };
  auto sign = [](int order) { return (order > 0) - (order < 0); };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(EqualsNoCase(c.a, c.b), c.noCaseOrder == 0);
    EXPECT_EQ(sign(CompareNoCase(c.a, c.b)), c.noCaseOrder);
    EXPECT_EQ(sign(CompareNoCase(c.b, c.a)), -c.noCaseOrder);
    EXPECT_EQ(sign(CompareListOrder(c.a, c.b)), c.listOrder);
    EXPECT_EQ(sign(CompareListOrder(c.b, c.a)), -c.listOrder);
  }
}

TEST(AnsiCase, AsciiCaseChangesOnlyPlainLetters) {
  EXPECT_EQ(UpperAscii("c:\\korv\\pl\xE4tte.tap"), "C:\\KORV\\PL\xE4TTE.TAP");
  EXPECT_EQ(LowerAscii("PL\xC4TTE_[Z]"), "pl\xC4tte_[z]");
  EXPECT_EQ(UpperAsciiChar('\xFF'), '\xFF');
  EXPECT_EQ(LowerAsciiChar('Q'), 'q');
  // A name in UTF-8 keeps every byte of its letters outside ASCII.
  EXPECT_EQ(LowerAscii("C:\\NEST\\B\xC3\xBCGEL\\\xC3\x98RESUND.NST"), "c:\\nest\\b\xC3\xBCgel\\\xC3\x98resund.nst");
  EXPECT_EQ(UpperAscii("b\xC3\xBCgel"), "B\xC3\xBCGEL");
}

TEST(AnsiCase, NamesAreEqualButForTheCaseOfAsciiLetters) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"Nest.INI", "nest.ini", true},
      {"B\xC3\xBCgel", "b\xC3\xBCGEL", true},
      {"\xC3\x9Atre", "\xC3\x8Atre", false},  // U and E with accents in UTF-8: the code page's rule took them for one
      {"Pl\xC4tte", "pl\xE4TTE", false},        // the code page's A and a with diaeresis are two names
      {"ab", "abc", false},
      {"", "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EqualsAsciiNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(EqualsAsciiNoCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

}  // namespace
}  // namespace korv
