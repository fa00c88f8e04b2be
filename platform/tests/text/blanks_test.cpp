#include "platform/text/blanks.h"

#include <gtest/gtest.h>

#include <string>

namespace korv {
namespace {

TEST(BlanksTest, TrimsOnlyTheBlanksItIsGiven) {
  struct Case {
    std::string text;
    std::string_view blanks;
    std::string leading;
    std::string trailing;
    std::string both;
  };
  const Case cases[] = {
      {"  ab ", kSpaces, "ab ", "  ab", "ab"},
      {"a b", kSpaces, "a b", "a b", "a b"},
      // A tab is data in a space-padded field.
      {"\tx\t ", kSpaces, "\tx\t ", "\tx\t", "\tx\t"},
      {"\tx\t ", kSpacesAndTabs, "x\t ", "\tx", "x"},
      // A line end is a blank only where the reader says so.
      {" KEY=1\r\n", kSpacesAndTabs, "KEY=1\r\n", " KEY=1\r\n", "KEY=1\r\n"},
      {" KEY=1\r\n", kWhiteSpace, "KEY=1\r\n", " KEY=1", "KEY=1"},
      {"   ", kSpaces, "", "", ""},
      {"", kWhiteSpace, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ(TrimLeadingBlanks(c.text, c.blanks), c.leading);
    EXPECT_EQ(TrimTrailingBlanks(c.text, c.blanks), c.trailing);
    EXPECT_EQ(TrimBlanks(c.text, c.blanks), c.both);
  }
}

TEST(BlanksTest, TheTrimmedTextIsAViewIntoTheGivenOne) {
  const std::string field = "  NAME  ";
  const std::string_view name = TrimBlanks(field);
  EXPECT_EQ(name.data(), field.data() + 2);
}

}  // namespace
}  // namespace korv
