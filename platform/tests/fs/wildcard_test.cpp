#include "platform/fs/wildcard.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

TEST(MatchesWildcard, FollowsTheSystemsPatternRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.*", "PART1.DES", true},   {"*.*", "README", true},      {"*.*", ".", true},
      {"*", "a.b.c", true},         {"*.des", "part1.DES", true}, {"*.DES", "part1.des", true},
      {"*.des", "part1.desx", false}, {"*.des", "part1.de", false}, {"*.des", "des", false},
      {"p?rt*.cmp", "PART12.CMP", true}, {"p?rt*.cmp", "prt1.cmp", false},
      {"a??.txt", "a.txt", true},   {"a??.txt", "ab.txt", true},  {"a??.txt", "abc.txt", true},
      {"a??.txt", "abcd.txt", false}, {"a?c", "abc", true},       {"a?c", "ac", false},
      {"???", "ab", true},          {"???", "abcd", false},
      {"x.*", "x", true},           {"x.*", "X.TAP", true},       {"x.*", "xy", false},
      {"*.", "README", true},       {"*.", "a.b", false},
      {"A.CMP", "a.cmp", true},     {"A.CMP", "a.cmpx", false},   {"*b*", "ABC", true},
      // A letter outside ASCII is matched byte for byte, as a file name is: a
      // host names its files in UTF-8, whose bytes are no letters of a code page.
      {"*.tap", "job\xb0.TAP", true}, {"pl\xe4*.des", "PL\xC4TTE.DES", false}, {"pl\xe4*.des", "PL\xe4TTE.DES", true},
      {"\xe9?", "\xc8x", false},     {"b\xC3\xBC*", "B\xC3\xBCGEL", true}, {"\xC3\x9A*", "\xC3\x8Atre", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}

}  // namespace
}  // namespace korv
