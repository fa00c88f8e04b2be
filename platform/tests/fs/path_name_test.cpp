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
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSafePathName(c.name), c.name_ok) << c.name;
    EXPECT_EQ(IsSafePathPattern(c.name), c.pattern_ok) << c.name;
  }
}

}  // namespace
}  // namespace korv
