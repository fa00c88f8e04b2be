#include <gtest/gtest.h>

#include "dnc/core/dnc_text.h"

namespace korv {
namespace {

TEST(DncTextTest, TakeInputLine) {
  struct Case {
    std::string input, line, rest;
    bool taken;
  } cases[] = {
      {"AB\r\nCD\r", "AB", "\nCD\r", true},
      {"AB\n\r", "AB", "", true},
      {"AB", "", "AB", false},
      {"\r", "", "", true},
  };
  for (Case c : cases) {
    std::string line = "old";
    std::string input = c.input;
    EXPECT_EQ(TakeInputLine(line, input), c.taken) << c.input;
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(input, c.rest);
  }
}

TEST(DncTextTest, PadLeftAndNumbers) {
  EXPECT_EQ(PadLeft("7", 3, '0'), "007");
  EXPECT_EQ(PadLeft("12345", 3, '0'), "345");
  EXPECT_EQ(NumberText(5), " 5");
  EXPECT_EQ(NumberText(-1), "-1");
  std::string text = "A\nB\n";
  StripLineFeeds(text);
  EXPECT_EQ(text, "AB");
}

}  // namespace
}  // namespace korv
