#include "platform/fs/path_name.h"

#include <gtest/gtest.h>

#include <string>

namespace korv {
namespace {

TEST(PathName, OnlyNamesThatStayInTheirFolderPass) {
  struct Case {
    std::string name;
    bool name_ok;
    bool pattern_ok;
  };
  const Case cases[] = {
      {"part1.des", true, true},
      {"JOB 7", true, true},
      {"a,b=c[1]", true, true},  // characters of other formats are their callers' concern
      {"\xE9t\xE9.cmp", true, true},
      {std::string(255, 'a'), true, true},
      {std::string(256, 'a'), false, false},
      {"", false, false},
      {".", false, false},
      {"..", false, false},
      {"a..b", false, false},
      {" . ", false, false},  // the system would drop it to nothing
      {"  ", false, false},
      {"..\\x", false, false},
      {"...", false, false},
      // A blank at either end or a dot last: the system drops the trailing
      // ones, and a file would be written under another name.
      {"ab.des.", false, false},
      {"ab.des ", false, false},
      {" ab.des", false, false},
      {"ab.des. .", false, false},
      {"*.", false, false},
      {"a b.des", true, true},
      {".profile", true, true},
      {"a\\b", false, false},
      {"a/b", false, false},
      {"c:x", false, false},
      {"a\tb", false, false},
      {std::string("a\0b", 3), false, false},
      {"a\x7F" "b", false, false},
      {"a\"b", false, false},
      {"a<b", false, false},
      {"a>b", false, false},
      {"a|b", false, false},
      {"*.cmp", false, true},
      {"ab?.des", false, true},
      // Device names, in any case, with or without an extension, also as a
      // pattern; a name that only begins like one is a name.
      {"CON", false, false},
      {"con.udl", false, false},
      {"Prn.TAP", false, false},
      {"aux", false, false},
      {"NUL.tar.gz", false, false},
      {"nul .txt", false, false},
      {"COM1", false, false},
      {"com9.udl", false, false},
      {"LPT1.tap", false, false},
      {"lpt9", false, false},
      {"con.*", false, false},
      {"con*.des", false, true},
      {"COM0", true, true},
      {"COM10", true, true},
      {"LPT", true, true},
      {"CONSOLE.TAP", true, true},
      {"NULL", true, true},
      {"ACON", true, true},
      {"X.CON", true, true},
      {"AUX1", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSafePathName(c.name), c.name_ok) << c.name;
    EXPECT_EQ(IsSafePathPattern(c.name), c.pattern_ok) << c.name;
  }
}

}  // namespace
}  // namespace korv
