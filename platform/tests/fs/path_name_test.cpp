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
      // A dot first: a hidden file no list shows. A blank before a dot is
      // a name Windows keeps as it is.
      {"trail .des", true, true},
      {"a .b", true, true},
      {"a. b", true, true},
      {".profile", false, false},
      {".hidden.des", false, false},
      {".*", false, false},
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
      {"COM0", false, false},
      {"lpt0.tap", false, false},
      {"CONIN$", false, false},
      {"conout$.txt", false, false},
      // The ports numbered by a superscript, as code-page bytes and as UTF-8.
      {"COM\xB9", false, false},
      {"com\xB2.des", false, false},
      {"LPT\xB3", false, false},
      {"COM\xC2\xB9", false, false},
      {"lpt\xC2\xB2.nst", false, false},
      {"LPT\xC2\xB3.x", false, false},
      {"COM\xB9\xB9", true, true},
      {"COM\xC2\xB4", true, true},
      {"COM\xBC", true, true},
      {"CONIN", true, true},
      {"CONOUT$1", true, true},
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
