#include "tapetools/filter/filter_options.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

TEST(FilterOptionsTest, ArgumentsBecomeLetterOptions) {
  std::vector<std::string> ignored;
  FilterOptions o = ParseFilterArguments(
      {"-I/tapes/x-Tab.tap", "-O/sys/out.p01", "-TWordAddress", "-AY", "-Ay", "-ic:\\a.tap", "-P4",
       "-Q7", "-I/second.tap", "-S", "stray", "-", "-B my tape"},
      &ignored);
  EXPECT_EQ(o.Get('I'), "/tapes/x-Tab.tap");  // "-T" inside a path stays in the path
  EXPECT_EQ(o.Get('O'), "/sys/out.p01");
  EXPECT_EQ(o.Get('T'), "WordAddress");
  EXPECT_EQ(o.Get('A'), "Y");                 // the first one for a letter wins
  EXPECT_EQ(o.Get('P'), "4");
  EXPECT_EQ(o.Get('S'), "");
  EXPECT_EQ(o.Get('B'), " my tape");          // an argument may hold blanks
  EXPECT_EQ(ignored, (std::vector<std::string>{"-ic:\\a.tap", "stray", "-"}));

  EXPECT_TRUE(o.IsOn('A'));
  for (const char* notOn : {"y", "YES", "Y ", "1", ""}) {
    FilterOptions p;
    p.Get('C') = notOn;
    EXPECT_FALSE(p.IsOn('C')) << notOn;
  }
}

TEST(FilterOptionsTest, OptionsTextLeavesOutFilesAndType) {
  FilterOptions o = ParseFilterArguments({"-Ia", "-Ob", "-TWORDADDRESS"});
  EXPECT_EQ(FilterOptionsText(o), "(Default)");
  o = ParseFilterArguments({"-Q7", "-Ia", "-AY", "-Ob", "-TX"});
  EXPECT_EQ(FilterOptionsText(o), " -AY -Q7");
}

}  // namespace
}  // namespace korv
