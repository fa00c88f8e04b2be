#include "platform/text/cp1252.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

TEST(Cp1252, ConvertsBothWays) {
  struct Case {
    std::string cp1252;
    std::string utf8;
  } cases[] = {
      {"plain", "plain"},
      {"45\xB0", "45\xC2\xB0"},           // degree sign
      {"mm\xB2", "mm\xC2\xB2"},           // superscript two
      {"\x80 10", "\xE2\x82\xAC 10"},     // euro sign
      {"\x93q\x94", "\xE2\x80\x9Cq\xE2\x80\x9D"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
  }
}

TEST(Cp1252, EveryByteSurvivesARoundTrip) {
  for (int b = 1; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(one)), one) << b;
  }
}

TEST(Cp1252, UnmappableAndMalformedBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");  // a CJK character
  EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");        // cut sequence
  EXPECT_EQ(Utf8ToCp1252("\xFF" "b"), "?b");
}

TEST(Cp1252, TellsUtf8FromTheCodePage) {
  struct Case {
    const char* text;
    bool utf8;
  } cases[] = {
      {"", true},
      {"c:\\nest\\HANGERS.TAP", true},
      {"B\xC3\xBCgel\\\xC3\x98resund", true},  // two-byte letters
      {"\xE2\x82\xAC \xF0\x9F\x94\xA9", true},     // three and four bytes
      {"B\xFCgel", false},                           // Windows-1252 u with diaeresis
      {"\xD8resund", false},                         // a lead byte before no continuation
      {"\xC3", false},                               // cut short at the end
      {"\xBC", false},                               // a stray continuation
      {"\xC0\xAF", false},                          // "/" in two bytes: longer than needed
      {"\xED\xA0\x80", false},                     // a surrogate
      {"\xF4\x90\x80\x80", false},                // past U+10FFFF
      {"\xFF", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.utf8) << c.text;
}

}  // namespace
}  // namespace korv
