#include "platform/text/tape_dialect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korv {
namespace {

// The dialect a tape's lines decide, read from its first line.
TapeDialectKind Decide(const std::vector<std::string>& tape) {
  TapeDialectDetector detector;
  for (const std::string& line : tape) {
    if (const TapeDialectKind kind = detector.Next(line); kind != TapeDialectKind::None) return kind;
  }
  return TapeDialectKind::None;
}

TEST(TapeDialectTest, TheFirstLineThatDecidesDecides) {
  using K = TapeDialectKind;
  struct Case {
    const char* what;
    std::vector<std::string> tape;
    TapeDialectKind kind;
  };
  const std::vector<Case> cases = {
      {"a move", {"7", "+1000+0"}, K::Essi},
      {"a program number", {"P100", "53"}, K::Essi},
      {"three numbers", {"+1+2+3"}, K::Essi},
      {"blanks mean nothing", {"  + 100"}, K::Essi},
      {"codes alone", {"9", "3", "4", "%"}, K::None},
      {"a lower-case p", {"p12"}, K::None},
      {"the header line is no move", {"-P1234 PLATE7 . RGT", "***  3000, 1500, 1", "P1234"}, K::Essi},
      {"a header and nothing more", {"-100+200"}, K::None},
      {"comments before the header", {"* made by hand", "-100+200", "-100+0"}, K::Essi},
      {"a header only first", {"7", "-100+200"}, K::Essi},
      {"word address first", {"N1 G71", "+100+0"}, K::NumWordAddress},
      {"G 2 9 once its blanks are gone", {"G 2 9 X10"}, K::BystronicWordAddress},
      {"G59", {"N5 G59"}, K::FarleyWordAddress},
      {"G21", {"(G21)"}, K::NumWordAddress},
      {"word address deciding nothing, then ESSI", {"G1 X10", "+100+0"}, K::Essi},
      {"a comment that would decide", {"*G29", "+100"}, K::Essi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Decide(c.tape), c.kind);
  }
}

}  // namespace
}  // namespace korv
